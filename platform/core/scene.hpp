#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/game_object.hpp"
#include "platform/core/reflect.hpp"
#include "platform/core/services.hpp"
#include "platform/core/template_pool.hpp"

namespace egg {

struct SceneData;
struct Time;
class RoutineScheduler;

// Builds copies of templates (the scene data module does; the scene only asks).
class TemplateFactory {
public:
  virtual ~TemplateFactory() = default;
  // The copy comes out unplaced; null (logged) when it cannot be built.
  virtual GameObject* buildCopy(Scene& scene, const TemplateRef& t) = 0;
  // Where the template's own root stands, for copies placed without a pose of their own.
  virtual void templatePose(const TemplateRef& t, vec3& position, quat& rotation) const = 0;
};

// The objects of the loaded scene, in scene order, and the lifecycle that walks them.
class Scene {
public:
  // The scene's clock and routines outlive it; they belong to whoever runs the frames.
  Scene(const Time& time, RoutineScheduler& routines);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const Time& time() const { return time_; }
  RoutineScheduler& routines() const { return routines_; }
  Services& services() { return services_; }
  const Services& services() const { return services_; }
  void setTemplateFactory(TemplateFactory* f) { factory_ = f; }

  // Builds a bare object (not yet active: call activate on it or give it an active parent).
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  // Copies a template with all its children, as the scene loader builds it; runs the copy's
  // creation hooks at once when it is active.
  GameObject* instantiate(const TemplateRef& t, const vec3& position, const quat& rotation,
                          Transform* parent = nullptr);
  GameObject* instantiate(const TemplateRef& t);
  // Builds copies of t up front, parked, until count of them wait: the copies a run takes later
  // then need no building (and no heap) while it plays.
  // Templates that its copies name (the burst a coin leaves) get spawnedCount parked copies each.
  void prepareCopies(const TemplateRef& t, size_t count, size_t spawnedCount = 0);
  const TemplatePool& pool() const { return pool_; }

  // The object gets no further hook from now; its memory goes at the end of the frame. A delay
  // (scaled seconds) postpones it; the earliest deadline asked for wins.
  void destroy(GameObject& obj, double delaySeconds = 0);
  void destroy(Component& c);
  void keepAcrossLoads(GameObject& obj);

  template <class T>
  T* find() const {
    for (auto& o : objects_)
      if (o->alive())
        if (auto* t = o->getComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> findAll() const {
    std::vector<T*> out;
    findAll(out);
    return out;
  }
  // Into a buffer the caller keeps, so a lookup made again and again reuses its storage.
  template <class T>
  void findAll(std::vector<T*>& out) const {
    out.clear();
    for (auto& o : objects_)
      if (o->alive())
        for (auto& c : o->components())
          if (c->alive())
            if (auto* t = GameObject::componentAs<T>(c.get())) out.push_back(t);
  }
  std::vector<Component*> findAllByTypeName(std::string_view type) const;
  GameObject* findWithTag(std::string_view tag) const;  // active objects only
  GameObject* findByPath(std::string_view path) const;  // "Root/Child/Grandchild", active or not
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  size_t liveObjectCount() const;

  // Lifecycle steps, called by the scene loader and the frame loop.
  void activateRoots(size_t firstIndex);  // creation hooks of objects built from index on
  void flushStarts();
  void forEachComponent(const std::function<void(Component&)>& fn, bool startedOnly = true);
  // hookBit (FrameHookBits) names the hook; classes that do not override it are skipped.
  void runFrameHook(void (Component::*hook)(), unsigned hookBit);
  void collectDestroyed();
  void destroyDue();  // delayed destroys whose deadline has passed, now
  // Destroys every object that does not survive scene loads, now (used when a scene is replaced).
  void clearForLoad(bool everything = false);
  void sendQuit();
  void sendBackground();

  void setData(std::shared_ptr<const SceneData> d) { data_ = std::move(d); }
  const SceneData* data() const { return data_.get(); }
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }

  // Objects or components were added or freed: the frame hooks' lists are built again.
  void structureChanged() {
    hookListsStale_ = true;
    ++structureVersion_;
  }
  uint64_t structureVersion() const { return structureVersion_; }

  // Called by GameObject and Component as active flags change.
  void componentActivated(Component& c);
  void componentDeactivated(Component& c, bool objectGoingInactive);
  // Switches a root on: it and its active children run their creation hooks now.
  void place(GameObject& root);

private:
  void prepareParked(GameObject& g);
  friend class GameObject;
  friend class SceneBuilder;
  friend class TemplatePool;
  void destroyNow(GameObject& obj);
  void freeObject(GameObject& obj);

  const Time& time_;
  RoutineScheduler& routines_;
  Services services_;
  TemplateFactory* factory_ = nullptr;
  std::string name_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  TemplatePool pool_{*this};  // after the objects: parked copies go before the live ones
  std::vector<std::pair<Component*, LifeView>> pendingStart_;
  struct Delayed {
    ObjectRef obj;
    double due;
  };
  std::vector<Delayed> delayed_;
  std::vector<GameObject*> dying_;
  std::vector<GameObject*> subtree_;  // destroyNow's walk, kept for its storage
  bool subtreeInUse_ = false;
  std::vector<Component*> dyingComponents_;
  std::vector<GameObject*> collecting_;  // collectDestroyed's, kept for their storage
  std::vector<Component*> collectingComponents_;
  bool collectingInUse_ = false;
  std::shared_ptr<const SceneData> data_;
  // Per frame hook, in scene order: the components whose class overrides it. Hooks walk these
  // instead of every component of every object.
  std::vector<Component*> hookLists_[3];
  bool hookListsStale_ = true;
  uint64_t structureVersion_ = 0;
  uint64_t freed_ = 0;  // bumped whenever memory of objects or components goes
  void buildHookLists();
};

template <class T>
T& Component::service() const {
  return scene().services().get<T>();
}

}  // namespace egg
