/*
 * Plays a controller's state machine and writes what it samples to this object and its
 * descendants. Enabling adopts the spare machine or builds one from the scene data; each late
 * frame then advances it into the sample and event lists, applies the samples, and last calls the
 * events' methods on this object's components. Triggers and bools reach the machine only once one
 * exists, so any set before the first enable are dropped. A pooled copy can pass its machine and
 * lists to another animator, which holds that machine as a spare until enabled.
 */
#include "platform/anim/animator.hpp"

#include <algorithm>

#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "platform/data/blueprint.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

void Animator::reflect(Reflector& r) {
  r.field("controller", controller, FieldRule::mustGive());
  r.field("unscaledTime", unscaledTime);
}

std::string Animator::checkScene(const SceneData& data) const {
  if (!data.animators.count(controller)) return "unknown animation controller '" + controller + "'";
  return {};
}

void Animator::prepareParked() {
  if (machine_ || spareMachine_) return;
  const SceneData* data = scene().data();
  if (!data) return;
  auto it = data->animators.find(controller);
  if (it == data->animators.end()) return;
  // A fresh machine is in its entry state, as the one the first enable would build.
  spareMachine_ = std::make_unique<AnimStateMachine>(it->second);
  // The target list gains one entry per track of any clip, so it needs the sum, while the other
  // two are sized for the largest clip: clips of 3 and 5 tracks reserve 5 samples and 8 targets.
  size_t tracks = 0, mostTracks = 0, mostEvents = 0;
  for (const AnimClip& clip : it->second->clips) {
    tracks += clip.tracks.size();
    mostTracks = std::max(mostTracks, clip.tracks.size());
    mostEvents = std::max(mostEvents, clip.events.size());
  }
  samples_.reserve(mostTracks);
  events_.reserve(mostEvents);
  targets_.reserve(tracks);
}

void Animator::onEnable() {
  if (!machine_) {
    const SceneData* data = scene().data();
    if (!data) return;
    auto it = data->animators.find(controller);
    if (it == data->animators.end()) return;
    // Compared by address: a spare built from other data, after a change of controller or scene
    // data, is dropped below and a new machine built.
    if (spareMachine_ && &spareMachine_->data() == it->second.get())
      machine_ = std::move(spareMachine_);  // reset when it was taken over: as a new one
    else
      machine_ = std::make_unique<AnimStateMachine>(it->second);
    spareMachine_.reset();
  }
  initialized_ = true;
}

Animator::Storage Animator::takeStorage() {
  Storage s{machine_ ? std::move(machine_) : std::move(spareMachine_), std::move(samples_), std::move(events_),
            std::move(targets_)};
  if (s.machine) s.machine->reset();
  // Clearing keeps the capacity, which is what the next owner gains; the targets must go because
  // they refer to this object's children.
  s.samples.clear();
  s.events.clear();
  s.targets.clear();
  return s;
}

void Animator::giveStorage(Storage s) {
  spareMachine_ = std::move(s.machine);
  samples_ = std::move(s.samples);
  events_ = std::move(s.events);
  targets_ = std::move(s.targets);
}

void Animator::onDisable() {
  initialized_ = false;
  if (machine_) machine_->reset();  // back to the entry state, as a fresh activation would be
}

void Animator::setTrigger(std::string_view n) {
  if (machine_) machine_->setTrigger(n);
}
void Animator::resetTrigger(std::string_view n) {
  if (machine_) machine_->resetTrigger(n);
}
void Animator::setBool(std::string_view n, bool v) {
  if (machine_) machine_->setBool(n, v);
}
bool Animator::getBool(std::string_view n) const { return machine_ && machine_->getBool(n); }
std::string Animator::currentState() const { return machine_ ? machine_->currentState() : std::string(); }

// Walks the path one child name at a time: "Body/Arm" finds Body, then Arm under it, and an empty
// path means this object. The result is kept under the track's address, a null one too, so each
// path is walked once until the list is cleared.
GameObject* Animator::targetOf(const AnimTrack& track) {
  for (auto& [t, ref] : targets_)
    if (t == &track) return ref.get();
  GameObject* g = &gameObject();
  std::string_view rest = track.path;
  while (g && !rest.empty()) {
    auto slash = rest.find('/');
    Transform* c = g->transform().find(rest.substr(0, slash));
    g = c ? &c->gameObject() : nullptr;
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
  }
  targets_.emplace_back(&track, ObjectRef(g));
  return g;
}

void Animator::apply(const AnimSample& s) {
  GameObject* g = targetOf(*s.track);
  if (!g) return;
  const vec4& v = s.value;
  switch (s.track->property) {
    case AnimProperty::Position: g->transform().setLocalPosition(vec3(v)); break;
    case AnimProperty::Rotation: g->transform().setLocalRotation(fromEuler(vec3(v))); break;
    case AnimProperty::Scale: g->transform().setLocalScale(vec3(v)); break;
    case AnimProperty::AnchoredPosition:
      if (auto* rt = g->getComponent<RectTransform>()) rt->anchoredPosition = vec2(v);
      break;
    case AnimProperty::Opacity:
      if (auto* img = g->getComponent<Image>()) img->color.a = v.x;
      if (auto* txt = g->getComponent<Text>()) txt->color.a = v.x;
      break;
    case AnimProperty::Active: g->setActive(v.x >= 0.5f); break;
  }
}

void Animator::onLateFrame() {
  // The machine outlives a disable, so its presence alone does not mean the animator is running.
  if (!machine_ || !initialized_) return;
  machine_->update(unscaledTime ? time().unscaledDelta : time().delta, samples_, events_);
  for (const AnimSample& s : samples_) apply(s);
  for (const AnimEvent* e : events_)
    for (size_t i = 0; i < gameObject().components().size(); ++i) {
      // Indexed, with the size read again each pass, because a called method may change the
      // component list and invalidate an iterator.
      Component* c = gameObject().components()[i].get();
      if (c->alive() && c->type().hasMethod(e->method)) c->callMethod(e->method);
    }
}

}  // namespace egg
