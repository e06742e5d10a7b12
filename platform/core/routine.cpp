#include "platform/core/routine.hpp"

#include <exception>

#include "platform/core/log.hpp"
#include "platform/core/routine_scheduler.hpp"
#include "platform/core/time.hpp"

namespace egg {

void Routine::promise_type::unhandled_exception() {
  // A child's goes on up the chain, as it would from the same code written inline.
  if (awaiting) {
    failure = std::current_exception();
    return;
  }
  // The game throws nothing of its own; anything that escapes is a platform fault worth a line.
  try {
    throw;
  } catch (const std::exception& e) {
    logLine(std::string("routine ended by an exception: ") + e.what());
  } catch (...) {
    logLine("routine ended by an unknown exception");
  }
}

std::coroutine_handle<> Routine::promise_type::FinalStep::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  if (!p.awaiting) return std::noop_coroutine();
  p.outermost->innermost = p.awaiting;
  return p.awaiting;
}

Routine::Handle Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
  promise_type& c = child.promise();
  c.awaiting = parent;
  c.outermost = parent.promise().outermost;
  c.outermost->innermost = child;
  return child;
}

void Routine::ChildAwaiter::await_resume() const {
  if (child && child.promise().failure) std::rethrow_exception(child.promise().failure);
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
  auto& p = *h.promise().outermost;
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
