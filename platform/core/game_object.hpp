#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/component_registry.hpp"
#include "platform/core/life_token.hpp"
#include "platform/core/transform.hpp"

namespace egg {

class Scene;
struct CopyRecord;

class GameObject {
public:
  GameObject(Scene& scene, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int l) { layer_ = l; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool on);

  bool alive() const { return life_ != nullptr; }
  LifeView lifeView() const { return life_; }
  bool survivesSceneLoad() const { return survives_; }
  // The template this object was copied from (empty for objects written out in the scene).
  const std::string& templateName() const { return templateName_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return scene_; }

  // Adds a component built by code; it is created and enabled at once if the object is active.
  template <class T>
  T& addComponent() {
    auto& t = ComponentRegistry::instance().of<T>();
    return static_cast<T&>(attach(t.make(), t));
  }
  Component& attach(std::unique_ptr<Component> c, const ComponentType& type);

  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (c->alive())
        if (auto* t = componentAs<T>(c.get())) return t;
    return nullptr;
  }
  // c as a T, or null: an exact class match is a pointer compare, a final class needs nothing
  // more, and only a base class asked for costs a dynamic_cast (which compares class names here).
  template <class T>
  static T* componentAs(Component* c) {
    static const ComponentType* const exact = ComponentRegistry::instance().find(typeid(T));
    if (exact && &c->type() == exact) return static_cast<T*>(c);
    if constexpr (std::is_final_v<T>) {
      if (exact) return nullptr;
    }
    return dynamic_cast<T*>(c);
  }
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Scene path from the root, names joined by '/'.
  std::string path() const;

private:
  friend class Scene;
  friend class Transform;
  friend class SceneBuilder;
  friend class TemplatePool;
  void hierarchyChanged();
  void refreshActive();
  void setActiveInHierarchy(bool on);
  void markActiveTree();  // flags only, no hooks: a loaded scene switches on whole first
  void markDestroyed();

  Scene& scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // false until the scene runs its first hooks
  bool survives_ = false;
  bool placed_ = false;
  std::string templateName_;  // a root that the scene has switched on (loaded scenes start off)
  LifeToken life_ = newLifeToken();
  CopyRecord* copy_ = nullptr;  // the pooled template copy this object belongs to
  size_t copyIndex_ = 0;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = getComponent<T>()) return t;
  for (Transform* c : transform_.children())
    if (auto* t = c->gameObject().getComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
void GameObject::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!alive() || (!includeInactive && !activeInHierarchy_)) return;
  for (auto& c : components_)
    if (c->alive())
      if (auto* t = componentAs<T>(c.get())) out.push_back(t);
  for (Transform* c : transform_.children()) c->gameObject().getComponentsInChildren(out, includeInactive);
}

template <class T>
T* Component::getComponent() const {
  return object_->getComponent<T>();
}

}  // namespace egg
