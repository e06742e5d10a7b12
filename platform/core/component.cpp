/*
 * Forwards a component's requests to the scene it reaches through its object: the clock, the
 * routine scheduler and the activation notices. Methods and routines called by name are looked up
 * in the tables of the component's type. Being alive and active gates some of these calls, so a
 * request may be refused.
 */
#include "platform/core/component.hpp"

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/routine_scheduler.hpp"
#include "platform/core/scene.hpp"

namespace egg {

// Pointer and life view change together, so the view belongs to the component pointed to; null
// leaves an empty view.
void ComponentRefBase::setBase(Component* c) {
  base_ = c;
  life_ = c ? c->lifeView() : LifeView{};
}

Transform& Component::transform() const { return object_->transform(); }
Scene& Component::scene() const { return object_->scene(); }
const Time& Component::time() const { return object_->scene().time(); }
RoutineScheduler& Component::routines() const { return object_->scene().routines(); }
const std::string& Component::typeName() const { return type_->name; }

bool Component::isActiveAndEnabled() const { return alive() && enabled_ && object_->activeInHierarchy(); }

void Component::setEnabled(bool on) {
  if (enabled_ == on || !alive()) return;
  enabled_ = on;
  // Under an inactive object the flag is still stored, but the scene is not told of the change.
  if (!object_->activeInHierarchy()) return;
  if (on)
    scene().componentActivated(*this);
  else
    scene().componentDeactivated(*this, false);
}

bool Component::startRoutine(Routine r) {
  if (!alive() || !object_->activeInHierarchy()) {
    logLine("routine not started: " + object_->name() + " is inactive");
    return false;
  }
  return routines().start(*this, std::move(r));
}

bool Component::startRoutine(std::string_view name) {
  auto it = type_->routines.find(name);
  if (it == type_->routines.end()) {
    logLine("no routine '" + std::string(name) + "' on " + typeName());
    return false;
  }
  // The table entry builds the routine for this component; the other overload then checks that it
  // is alive and active.
  return startRoutine(it->second(*this));
}

void Component::stopAllRoutines() { routines().endAllOf(this); }

void Component::invoke(std::string_view method, double delay) {
  routines().invoke(*this, std::string(method), delay, -1);
}
void Component::invokeRepeating(std::string_view method, double delay, double interval) {
  routines().invoke(*this, std::string(method), delay, interval);
}
void Component::cancelInvokes() { routines().cancelInvokes(this); }
void Component::cancelInvoke(std::string_view method) {
  std::string m(method);
  routines().cancelInvokes(this, &m);
}
bool Component::isInvoking(std::string_view method) const {
  std::string m(method);
  return routines().isInvoking(this, &m);
}

// True means the name was found, not that a routine started: on an inactive object startRoutine()
// refuses and logs, yet this returns true. A method wins over a routine of the same name.
bool Component::callMethod(std::string_view name) {
  if (!alive()) return false;
  if (auto it = type_->methods.find(name); it != type_->methods.end()) {
    it->second(*this);
    return true;
  }
  if (type_->routines.count(name)) {
    startRoutine(name);
    return true;
  }
  logLine("no method '" + std::string(name) + "' on " + typeName());
  return false;
}

}  // namespace egg
