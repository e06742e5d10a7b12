/*
 * Feeds the command line's taps, clicks, drags and calls into the engine as the caller's clock
 * reaches them. Each list is sorted once and then walked by its own index, so an entry is handed
 * out one time, in time order, and a late clock catches up on what it passed. Drags differ: one is
 * held over several deliveries, and its state lives in held_ between them.
 */
#include "app/input_script.hpp"

#include <algorithm>
#include <stdexcept>

#include "platform/core/component_registry.hpp"
#include "platform/core/log.hpp"
#include "platform/engine/engine.hpp"
#include "platform/ui/ui_pointer.hpp"

namespace egg {

namespace {
constexpr double kEps = 1e-9;

bool due(double at, double clock) { return at <= clock + kEps; }

// Earlier first; entries at one time keep the command line's order.
template <class T>
void sortByTime(std::vector<T>& list) {
  std::stable_sort(list.begin(), list.end(), [](const T& a, const T& b) { return a.at < b.at; });
}
}  // namespace

InputScript::InputScript(const RunOptions& options)
    : calls_(options.calls), taps_(options.taps), clicks_(options.clicks), drags_(options.drags) {
  sortByTime(calls_);
  sortByTime(taps_);
  sortByTime(clicks_);
  sortByTime(drags_);
  // Checked at the start so that a mistyped name fails before any frame is played. Whether exactly
  // one instance exists can only be told when the call is due.
  for (auto& c : calls_) {
    const ComponentType* t = ComponentRegistry::instance().find(c.className);
    if (!t) throw std::runtime_error("--call: no component class '" + c.className + "'");
    if (!t->hasMethod(c.method))
      throw std::runtime_error("--call: " + c.className + " has no method '" + c.method + "' callable by name");
  }
}

bool InputScript::deliver(Engine& engine, double clock) {
  // Plain taps due in the same delivery merge into one, since each sets the same flag: at 60
  // frames a second, taps at 1.001 and 1.002 both land in the frame at about 1.017.
  while (nextTap_ < taps_.size() && due(taps_[nextTap_].at, clock)) {
    const ScheduledTap& t = taps_[nextTap_++];
    if (t.point)
      uiPress(engine.scene, engine.input, *t.point);
    else
      engine.input.tap.pressedThisFrame = true;
  }
  while (nextClick_ < clicks_.size() && due(clicks_[nextClick_].at, clock)) {
    const ScheduledClick& c = clicks_[nextClick_++];
    std::string why;
    vec2 at;
    // Refused as a real pointer would be: nothing is pressed.
    if (!uiPressPoint(engine.scene, c.path, &at, &why)) {
      // A missed click is only logged and the run goes on, unlike a call without its instance,
      // which fails the delivery.
      logLine("click at " + std::to_string(c.at) + " s missed: " + why);
    } else if (!uiPress(engine.scene, engine.input, at)) {
      logLine("click at " + std::to_string(c.at) + " s on '" + c.path +
              "' reached no button: the egg took it as a tap");
    }
  }
  deliverDrag(engine, clock);
  while (nextCall_ < calls_.size() && due(calls_[nextCall_].at, clock)) {
    const ScheduledCall& c = calls_[nextCall_++];
    auto comps = engine.scene.findAllByTypeName(c.className);
    if (comps.size() != 1) {
      error_ = "--call " + c.className + "." + c.method + ": " + std::to_string(comps.size()) + " instances of " +
               c.className + " at " + std::to_string(c.at) + " s (exactly one is needed)";
      return false;
    }
    comps[0]->callMethod(c.method);
  }
  return true;
}

// The pointer of a scripted drag: held from the press, carried along evenly, and let go where the
// drag ends. The UI's drag handlers follow it as they follow a real pointer; it taps nothing.
void InputScript::deliverDrag(Engine& engine, double clock) {
  UiInput& ui = engine.input.ui;
  if (!held_) {
    // Only one drag is held at a time; another that falls due meanwhile waits for a delivery after
    // the release.
    if (nextDrag_ >= drags_.size() || !due(drags_[nextDrag_].at, clock)) return;
    const ScheduledDrag& d = drags_[nextDrag_++];
    std::string why;
    vec2 at{0.f};
    if (!uiPressPoint(engine.scene, d.path, &at, &why)) {
      logLine("drag at " + std::to_string(d.at) + " s missed: " + why);
      return;
    }
    // Timed from the clock at the press, not from the scheduled time, so a drag that starts late
    // still takes its full length.
    held_ = HeldDrag{at, d.dx, clock, d.seconds};
    ui.down = true;
    ui.position = at;
    return;
  }
  // Pressed at x 100 at 2.0 s with dx 200 over 0.5 s, the pointer is at 200 at 2.25 s and at 300
  // at 2.5 s. A drag of no length goes straight to its end, without dividing by zero.
  const double t = held_->seconds > 0 ? std::clamp((clock - held_->startedAt) / held_->seconds, 0.0, 1.0) : 1.0;
  ui.position = vec2(held_->from.x + static_cast<float>(held_->dx * t), held_->from.y);
  // The position is already at the end when the pointer lifts. The press returned early, so the
  // release comes at least one delivery later.
  if (clock + kEps >= held_->startedAt + held_->seconds) {
    ui.down = false;
    held_.reset();
  }
}

}  // namespace egg
