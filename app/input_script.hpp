#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "platform/core/math.hpp"

namespace egg {

class Engine;

// The command line's scripted input, the same for the headless runner and the window: taps,
// clicks, drags and calls, each delivered in the first input phase whose clock has reached its
// time. The runner owns the clock; the script only keeps its place in each list.
class InputScript {
public:
  // The game's components must be registered: a --call naming no class, or no method callable by
  // name, throws std::runtime_error with the message for the player.
  explicit InputScript(const RunOptions& options);

  // Everything due at `clock`, in this order: taps press the game's tap (or, given a point, the
  // button there), clicks go through the UI's hit test and are refused where a real pointer could
  // not press (logged), a drag holds the UI's pointer, calls are made. False, with error(), when a
  // call does not find exactly one instance of its class; the calls after it wait.
  bool deliver(Engine& engine, double clock);
  const std::string& error() const { return error_; }

private:
  void deliverDrag(Engine& engine, double clock);

  std::vector<ScheduledCall> calls_;
  std::vector<ScheduledTap> taps_;
  std::vector<ScheduledClick> clicks_;
  std::vector<ScheduledDrag> drags_;
  size_t nextCall_ = 0, nextTap_ = 0, nextClick_ = 0, nextDrag_ = 0;
  // The drag whose pointer is held now: where it was pressed, how far it goes, and when.
  struct HeldDrag {
    vec2 from;
    double dx;
    double startedAt;
    double seconds;
  };
  std::optional<HeldDrag> held_;
  std::string error_;
};

}  // namespace egg
