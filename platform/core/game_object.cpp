#include "platform/core/game_object.hpp"

#include "platform/core/scene.hpp"

namespace egg {

ObjectRef::ObjectRef(GameObject* obj) : ptr_(obj), life_(obj ? obj->lifeView() : LifeView{}) {}

GameObject::GameObject(Scene& scene, std::string name) : scene_(scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

Component& GameObject::attach(std::unique_ptr<Component> c, const ComponentType& type) {
  c->object_ = this;
  c->type_ = &type;
  components_.push_back(std::move(c));
  scene_.structureChanged();
  Component& added = *components_.back();
  if (activeInHierarchy_) scene_.componentActivated(added);
  return added;
}

void GameObject::setActive(bool on) {
  if (activeSelf_ == on || !alive()) return;
  activeSelf_ = on;
  refreshActive();
}

void GameObject::hierarchyChanged() { refreshActive(); }

void GameObject::refreshActive() {
  Transform* p = transform_.parent();
  // Objects of a scene under construction stay inactive until the loader switches them on.
  bool parentActive = p ? p->gameObject().activeInHierarchy_ : placed_;
  setActiveInHierarchy(alive() && activeSelf_ && parentActive);
}

void GameObject::setActiveInHierarchy(bool on) {
  if (activeInHierarchy_ == on) return;
  activeInHierarchy_ = on;
  // Index loops: a hook may add components to this object.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (!c.alive()) continue;
    if (on)
      scene_.componentActivated(c);
    else
      scene_.componentDeactivated(c, true);
    if (!activeInHierarchy_ && on) return;  // a hook switched us off again; it has done the rest
  }
  // A hook may reparent: walk the children as they were, from lists kept (one a depth) for their
  // storage.
  static thread_local std::vector<std::unique_ptr<std::vector<Transform*>>> lists;
  static thread_local size_t depth = 0;
  if (lists.size() <= depth) lists.push_back(std::make_unique<std::vector<Transform*>>());
  std::vector<Transform*>& kids = *lists[depth];
  kids.assign(transform_.children().begin(), transform_.children().end());
  ++depth;
  struct Up {
    size_t& d;
    ~Up() { --d; }
  } up{depth};
  for (Transform* k : kids) {
    GameObject& g = k->gameObject();
    if (g.alive() && g.transform_.parent() == &transform_) g.setActiveInHierarchy(activeInHierarchy_ && g.activeSelf_);
  }
}

void GameObject::markActiveTree() {
  Transform* p = transform_.parent();
  activeInHierarchy_ = alive() && activeSelf_ && (p ? p->gameObject().activeInHierarchy_ : placed_);
  for (Transform* k : transform_.children()) k->gameObject().markActiveTree();
}

void GameObject::markDestroyed() {
  if (!alive()) return;
  life_.reset();
  for (auto& c : components_) c->life_.reset();
  for (Transform* k : transform_.children()) k->gameObject().markDestroyed();
}

std::string GameObject::path() const {
  std::string p = name_;
  for (Transform* t = transform_.parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
  return p;
}

}  // namespace egg
