#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace egg {

class RoutineScheduler;
class Component;

enum class WaitKind : uint8_t { None, ScaledSeconds, RealSeconds, NextFrame, EndOfFrame, Until };

// A resumable routine: a coroutine that yields waits. A routine method returns it unstarted;
// Component::startRoutine runs its first step inside the call and owns it from then on.
class Routine {
public:
  struct promise_type {
    RoutineScheduler* scheduler = nullptr;
    WaitKind wait = WaitKind::None;
    double wakeAt = 0;             // game or real clock, by wait kind
    uint64_t registeredFrame = 0;  // waits are first checked in the frame after they began
    std::function<bool()> condition;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  explicit operator bool() const { return static_cast<bool>(h_); }
  Handle release() { return std::exchange(h_, {}); }

private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

// Awaiters. Each records its wait on the promise; the scheduler decides when to resume.
struct WaitAwaiter {
  WaitKind kind;
  double amount = 0;
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

WaitAwaiter seconds(double s);
WaitAwaiter realSeconds(double s);
WaitAwaiter nextFrame();
WaitAwaiter endOfFrame();
WaitAwaiter until(std::function<bool()> condition);

}  // namespace egg
