#include "platform/core/routine.hpp"

#include <exception>

#include "platform/core/log.hpp"
#include "platform/core/routine_scheduler.hpp"
#include "platform/core/time.hpp"

namespace egg {

void Routine::promise_type::unhandled_exception() {
  // The game throws nothing of its own; anything that escapes is a platform fault worth a line.
  try {
    throw;
  } catch (const std::exception& e) {
    logLine(std::string("routine ended by an exception: ") + e.what());
  } catch (...) {
    logLine("routine ended by an unknown exception");
  }
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
  auto& p = h.promise();
  p.wait = kind;
  p.condition = std::move(condition);
  const Time& t = p.scheduler->time();
  p.registeredFrame = t.frame;
  if (kind == WaitKind::ScaledSeconds) p.wakeAt = t.time + amount;
  if (kind == WaitKind::RealSeconds) p.wakeAt = t.realTime + amount;
}

WaitAwaiter seconds(double s) { return WaitAwaiter{WaitKind::ScaledSeconds, s, {}}; }
WaitAwaiter realSeconds(double s) { return WaitAwaiter{WaitKind::RealSeconds, s, {}}; }
WaitAwaiter nextFrame() { return WaitAwaiter{WaitKind::NextFrame, 0, {}}; }
WaitAwaiter endOfFrame() { return WaitAwaiter{WaitKind::EndOfFrame, 0, {}}; }
WaitAwaiter until(std::function<bool()> condition) { return WaitAwaiter{WaitKind::Until, 0, std::move(condition)}; }

}  // namespace egg
