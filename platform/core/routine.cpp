#include "platform/core/routine.hpp"

#include <exception>
#include <mutex>
#include <new>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/core/routine_scheduler.hpp"
#include "platform/core/time.hpp"

namespace egg {
namespace {

// Frames up to 4 KB in 64-byte classes. The address sanitizer gets every frame from the heap,
// so that it still sees a frame used after it ended.
constexpr std::size_t kClassBytes = 64;
constexpr std::size_t kClasses = 64;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

// Set once this thread's pool is gone (frames made or freed later, during exit, are left be).
thread_local bool poolGone = false;

// Frames are cut from chunks of 16 KB, whatever their class, the first taken with the pool: a
// routine met for the first time, or a new high of routines at once (doors closing together),
// takes its frame from what is left of the chunk instead of asking the heap. Chunks stay for the
// process's life, listed where the leak checker sees them.
constexpr std::size_t kChunkBytes = 16 * 1024;

void* newChunk(std::size_t bytes) {
  static std::mutex lock;
  static auto* chunks = [] {
    auto* list = new std::vector<void*>;
    list->reserve(64);
    return list;
  }();
  void* chunk = ::operator new(bytes);
  std::lock_guard<std::mutex> hold(lock);
  chunks->push_back(chunk);
  return chunk;
}

// Frames given back wait in a list per class, each holding the next.
struct FramePool {
  void* free[kClasses] = {};
  char* uncut = static_cast<char*>(newChunk(kChunkBytes));
  std::size_t left = kChunkBytes;
  ~FramePool() { poolGone = true; }
};

// Routines run on one thread; a pool per thread keeps that an assumption nobody has to check.
FramePool& framePool() {
  thread_local FramePool pool;
  return pool;
}

std::size_t classOf(std::size_t size) { return (size + kClassBytes - 1) / kClassBytes - 1; }

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  const std::size_t c = classOf(size);
  if (!kPooled || c >= kClasses) return ::operator new(size);
  const std::size_t bytes = (c + 1) * kClassBytes;
  if (poolGone) return newChunk(bytes);
  FramePool& pool = framePool();
  if (void* frame = pool.free[c]) {
    pool.free[c] = *static_cast<void**>(frame);
    return frame;
  }
  if (pool.left < bytes) {  // the rest of the chunk, less than a frame, stays unused
    pool.uncut = static_cast<char*>(newChunk(kChunkBytes));
    pool.left = kChunkBytes;
  }
  void* frame = pool.uncut;
  pool.uncut += bytes;
  pool.left -= bytes;
  return frame;
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t c = classOf(size);
  if (!kPooled || c >= kClasses) {
    ::operator delete(frame);
    return;
  }
  if (poolGone) return;  // part of a chunk, which stays
  FramePool& pool = framePool();
  *static_cast<void**>(frame) = pool.free[c];
  pool.free[c] = frame;
}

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
