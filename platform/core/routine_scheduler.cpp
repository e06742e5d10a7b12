/*
 * Runs coroutines and delayed method calls on behalf of components. A routine's first step runs
 * inside start; later steps come from the two resume passes, which ask due about the wait recorded
 * on the routine's promise. Ending a routine or cancelling a repeat only marks it, and compact
 * later destroys the frame or drops the repeat, because steps and calls can change these lists
 * while a pass walks them. Emptied entries go to spare_ and serve the next start.
 */
#include "platform/core/routine_scheduler.hpp"

#include <algorithm>

#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"

namespace egg {

RoutineScheduler::~RoutineScheduler() { clear(); }

void RoutineScheduler::clear() {
  for (auto& e : entries_)
    if (e->handle) e->handle.destroy();
  entries_.clear();
  repeats_.clear();
}

// Both lists get room for n, since an entry moves from one to the other when its routine starts or
// ends.
void RoutineScheduler::reserve(size_t n) {
  entries_.reserve(n);
  spare_.reserve(n);
  while (entries_.size() + spare_.size() < n) spare_.push_back(std::make_unique<Entry>());
}

bool RoutineScheduler::start(Component& owner, Routine routine) {
  if (!routine) return false;
  auto h = routine.release();
  // Must precede the first step: a wait reads the clock through this pointer.
  h.promise().scheduler = this;
  std::unique_ptr<Entry> slot;
  if (spare_.empty()) {
    slot = std::make_unique<Entry>();
  } else {
    slot = std::move(spare_.back());
    spare_.pop_back();
  }
  *slot = Entry{&owner, owner.lifeView(), h};
  entries_.push_back(std::move(slot));
  // The reference outlasts growth of entries_ during the step, because the vector holds pointers
  // and the Entry itself stays put.
  Entry& e = *entries_.back();
  bool alive = resume(e);
  // Inside a pass the entry is left for the pass's own compact, as removing it here would shift
  // the indexes being walked.
  if (!alive && phaseDepth_ == 0) compact();
  return alive;
}

bool RoutineScheduler::resume(Entry& e) {
  if (e.ended || e.ownerLife.expired() || !e.handle) {
    e.ended = true;
    return false;
  }
  Entry* outer = running_;
  running_ = &e;
  e.onStack = true;
  auto& p = e.handle.promise();
  p.wait = WaitKind::None;
  // Inside a chain of awaited routines, the innermost is the one that waited.
  (p.innermost ? p.innermost : e.handle).resume();
  e.onStack = false;
  running_ = outer;
  if (e.handle.done()) e.ended = true;
  // Ended from inside its own step (its object was deactivated or destroyed): the frame can go now
  // that it has suspended.
  return !e.ended;
}

void RoutineScheduler::endAllOf(const Component* owner) {
  for (auto& e : entries_)
    if (e->owner == owner) e->ended = true;
  // A routine may end its own owner's routines, so with a step running the frames wait for a later
  // compact.
  if (phaseDepth_ == 0 && !running_) compact();
}

void RoutineScheduler::compact() {
  size_t kept = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = *entries_[i];
    // Every routine still on the stack, not just the innermost: its frame is in use.
    if (!e.onStack && (e.ended || e.ownerLife.expired())) {
      if (e.handle) e.handle.destroy();
      e = Entry{};
      spare_.push_back(std::move(entries_[i]));
    } else {
      if (kept != i) entries_[kept] = std::move(entries_[i]);
      ++kept;
    }
  }
  entries_.resize(kept);
  repeats_.erase(std::remove_if(repeats_.begin(), repeats_.end(),
                                [](const Repeat& r) { return r.cancelled || r.ownerLife.expired(); }),
                 repeats_.end());
}

bool RoutineScheduler::due(const Entry& e, bool endOfFramePhase) const {
  const auto& p = e.handle.promise();
  // The frame check below does not apply here: an end-of-frame wait begun this frame is due this
  // same frame.
  if (endOfFramePhase) return p.wait == WaitKind::EndOfFrame;
  // Even a zero wait takes a frame: begun in frame 10, it is first checked in frame 11.
  if (p.registeredFrame >= time_.frame) return false;
  switch (p.wait) {
    case WaitKind::NextFrame: return true;
    // The same allowance as the fixed step: three frames of 1/60 s are a wait of 0.05 s.
    case WaitKind::ScaledSeconds: return time_.time + 1e-9 >= p.wakeAt;
    case WaitKind::RealSeconds: return time_.realTime + 1e-9 >= p.wakeAt;
    case WaitKind::Until: return !p.condition || p.condition();
    default: return false;
  }
}

void RoutineScheduler::resumeFrameWaits() {
  ++phaseDepth_;
  const size_t n = entries_.size();  // routines started during this phase wait for the next frame
  for (size_t i = 0; i < n; ++i) {
    Entry& e = *entries_[i];
    // The life check comes before any use of owner, which may dangle once it has expired.
    if (e.ended || e.ownerLife.expired()) continue;
    // The wait is kept, not ended, and its clock runs on, so an overdue one resumes in the first
    // pass that finds the object active.
    if (!e.owner->gameObject().activeInHierarchy()) continue;
    if (due(e, false)) resume(e);
  }
  --phaseDepth_;
  compact();
}

void RoutineScheduler::resumeEndOfFrame() {
  ++phaseDepth_;
  const size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    Entry& e = *entries_[i];
    if (e.ended || e.ownerLife.expired()) continue;
    if (due(e, true)) resume(e);
  }
  --phaseDepth_;
  compact();
}

size_t RoutineScheduler::running() const {
  return std::count_if(entries_.begin(), entries_.end(),
                       [](const auto& e) { return !e->ended && !e->ownerLife.expired(); });
}

size_t RoutineScheduler::runningOf(const Component* owner) const {
  return std::count_if(entries_.begin(), entries_.end(),
                       [owner](const auto& e) { return e->owner == owner && !e->ended && !e->ownerLife.expired(); });
}

void RoutineScheduler::invoke(Component& owner, std::string method, double delay, double interval) {
  repeats_.push_back(Repeat{&owner, owner.lifeView(), std::make_shared<const std::string>(std::move(method)),
                            time_.time + delay, interval});
}

void RoutineScheduler::cancelInvokes(const Component* owner, const std::string* method) {
  // Only marks, so a repeated method can cancel itself during its own call. A null method matches
  // all of the owner's repeats.
  for (auto& r : repeats_)
    if (r.owner == owner && (!method || *r.method == *method)) r.cancelled = true;
}

bool RoutineScheduler::isInvoking(const Component* owner, const std::string* method) const {
  return std::any_of(repeats_.begin(), repeats_.end(), [&](const Repeat& r) {
    return r.owner == owner && !r.cancelled && !r.ownerLife.expired() && (!method || *r.method == *method);
  });
}

void RoutineScheduler::runTimedRepeats() {
  ++phaseDepth_;
  const size_t n = repeats_.size();
  for (size_t i = 0; i < n; ++i) {
    // A call may add repeats (reallocating the vector): re-read by index after every call.
    if (repeats_[i].cancelled || repeats_[i].ownerLife.expired()) continue;
    if (time_.time < repeats_[i].next) continue;
    Component* owner = repeats_[i].owner;
    const std::shared_ptr<const std::string> method = repeats_[i].method;
    // Settled before the call, so the method sees its one-off as no longer pending. A repeat
    // advances from its due time, not from now: due at 1.0 with interval 0.5 and run at 1.2, it is
    // next due at 1.5. One pass makes at most one call per repeat.
    if (repeats_[i].interval < 0)
      repeats_[i].cancelled = true;
    else
      repeats_[i].next += std::max(repeats_[i].interval, 1e-6);
    owner->callMethod(*method);
  }
  --phaseDepth_;
  compact();
}

}  // namespace egg
