#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/handle.hpp"
#include "platform/core/routine.hpp"

namespace egg {

struct Time;

// Owns every running routine and timed repeat of a scene. Routines belong to a component and
// end with its object; timed repeats call a method by name in scaled time until cancelled.
class RoutineScheduler {
public:
  explicit RoutineScheduler(const Time& time) : time_(time) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the first step now; returns false if the routine finished inside that step.
  bool start(Component& owner, Routine routine);
  void endAllOf(const Component* owner);
  size_t running() const;
  size_t runningOf(const Component* owner) const;

  // The frame phases that resume routines.
  void resumeFrameWaits();
  void resumeEndOfFrame();

  void invoke(Component& owner, std::string method, double delay, double interval);
  void cancelInvokes(const Component* owner, const std::string* method = nullptr);
  bool isInvoking(const Component* owner, const std::string* method = nullptr) const;
  void runTimedRepeats();

  void clear();
  // Room for n routines at once made up front, so reaching a new high of them later needs no heap.
  void reserve(size_t n);
  const Time& time() const { return time_; }

private:
  struct Entry {
    Component* owner;
    LifeView ownerLife;
    Routine::Handle handle;
    bool ended = false;
    bool onStack = false;  // resumed and not yet suspended (routines start routines)
  };
  struct Repeat {
    Component* owner;
    LifeView ownerLife;
    // Shared, so a call copies the name without the heap while the list may move under it.
    std::shared_ptr<const std::string> method;
    double next;
    double interval;  // < 0: once
    bool cancelled = false;
  };

  bool resume(Entry& e);  // false when the entry is done or was ended during its step
  void compact();
  bool due(const Entry& e, bool endOfFramePhase) const;

  const Time& time_;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<std::unique_ptr<Entry>> spare_;  // entries of ended routines, for the next start
  std::vector<Repeat> repeats_;
  Entry* running_ = nullptr;
  int phaseDepth_ = 0;
};

}  // namespace egg
