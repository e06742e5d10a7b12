#pragma once
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include "platform/core/coroutine_support.hpp"

namespace egg {

class RoutineScheduler;
class Component;

enum class WaitKind : uint8_t { None, ScaledSeconds, RealSeconds, NextFrame, EndOfFrame, Until };

// A resumable routine: a coroutine that yields waits. A routine method returns it unstarted;
// Component::startRoutine runs its first step inside the call and owns it from then on.
// A routine may also `co_await` another (unstarted) routine: the child runs its first step at
// once, its waits hold the whole chain, and the awaiting routine goes on when the child ends.
class Routine {
public:
  struct promise_type {
    using Handle = std::coroutine_handle<promise_type>;

    RoutineScheduler* scheduler = nullptr;
    // The wait in progress. A chain keeps it on its outermost routine, the one the scheduler owns,
    // so a wait inside a child is seen exactly as the same wait written inline.
    WaitKind wait = WaitKind::None;
    double wakeAt = 0;             // game or real clock, by wait kind
    uint64_t registeredFrame = 0;  // waits are first checked in the frame after they began
    std::function<bool()> condition;

    promise_type* outermost = this;
    Handle innermost;            // on the outermost: the routine its wait suspended (empty: itself)
    Handle awaiting;             // on a child: the routine to go on with when it ends
    std::exception_ptr failure;  // a child's, rethrown in the routine awaiting it

    struct FinalStep {
      bool await_ready() const noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle h) noexcept;
      void await_resume() const noexcept {}
    };

    // Frames come from a pool of blocks that ended routines give back, so routines started
    // again and again in play (a door opening, a spike going in and out) allocate nothing.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalStep final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = promise_type::Handle;

  // Waits on a child routine; the Routine being awaited keeps owning the child's frame, so the
  // child goes with the awaiting routine's frame if that is destroyed first.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    Handle await_suspend(Handle parent) noexcept;
    void await_resume() const;
  };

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

  // Only an unstarted routine, handed over: `co_await Child();` or `co_await std::move(r);`.
  ChildAwaiter operator co_await() && noexcept { return ChildAwaiter{h_}; }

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
