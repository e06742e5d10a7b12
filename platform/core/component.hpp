#pragma once
#include <string>
#include <string_view>

#include "platform/core/handle.hpp"
#include "platform/core/life_token.hpp"
#include "platform/core/reflect.hpp"
#include "platform/core/routine.hpp"

namespace egg {

class Engine;
class GameObject;
class RoutineScheduler;
class Scene;
class Transform;
class Collider;
struct Collision;
struct ComponentType;
struct SceneData;
struct Time;

// Base of everything attached to a scene object. Hooks are named after when they run; the
// frame order that calls them lives in one place (platform/engine/frame_loop.cpp).
class Component {
public:
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual void reflect(Reflector&) {}
  // Checks against the whole scene data once the fields are loaded (a name that must exist in
  // it, say); a non-empty answer stops the load with that text.
  virtual std::string checkScene(const SceneData&) const { return {}; }

  // A copy built ahead of play and parked, before any of its hooks: make now what the first
  // activation would build, so play does not; nothing that play can see may change.
  virtual void prepareParked() {}
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void onStart() {}
  virtual void onPhysicsStep() {}
  virtual void onFrame() {}
  virtual void onLateFrame() {}
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onCollisionEnter(const Collision&) {}
  virtual void onBecameInvisible() {}
  virtual void onQuit() {}
  // The app went to the background, where a phone may end it without a quit: keep what matters.
  virtual void onBackground() {}
  virtual void onDestroy() {}

  GameObject& gameObject() const { return *object_; }
  Transform& transform() const;
  Scene& scene() const;
  // The engine sits above this module: only game code (and the engine) call this, and the engine
  // defines it. Engine modules reach their worlds through service<T>() instead.
  Engine& engine() const;
  template <class T>
  T& service() const;
  const Time& time() const;
  RoutineScheduler& routines() const;
  const ComponentType& type() const { return *type_; }
  const std::string& typeName() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const;
  bool alive() const { return life_ != nullptr; }
  LifeView lifeView() const { return life_; }
  bool created() const { return created_; }
  bool started() const { return started_; }

  template <class T>
  T* getComponent() const;

  // Routines and timed repeats, owned by this component.
  bool startRoutine(Routine r);
  bool startRoutine(std::string_view name);
  void stopAllRoutines();
  void invoke(std::string_view method, double delay);
  void invokeRepeating(std::string_view method, double delay, double interval);
  void cancelInvokes();
  void cancelInvoke(std::string_view method);
  bool isInvoking(std::string_view method) const;
  // Calls a method or starts a routine declared in reflect(); false if there is none by that name.
  bool callMethod(std::string_view name);

protected:
  Component() = default;

private:
  friend class GameObject;
  friend class Scene;
  friend class SceneBuilder;
  friend class TemplatePool;
  GameObject* object_ = nullptr;
  const ComponentType* type_ = nullptr;
  LifeToken life_ = newLifeToken();
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enabledHookDone_ = false;  // onEnable ran and onDisable has not yet
};

}  // namespace egg
