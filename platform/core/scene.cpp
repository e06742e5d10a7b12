#include "platform/core/scene.hpp"

#include <algorithm>

#include "platform/core/component_registry.hpp"
#include "platform/core/log.hpp"
#include "platform/core/routine_scheduler.hpp"
#include "platform/core/time.hpp"

namespace egg {

Scene::Scene(const Time& time, RoutineScheduler& routines) : time_(time), routines_(routines) {}

Scene::~Scene() = default;

GameObject& Scene::createObject(std::string name, GameObject* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  structureChanged();
  GameObject& g = *objects_.back();
  if (parent) {
    g.transform().setParent(&parent->transform(), false);
  } else {
    g.placed_ = true;
    g.refreshActive();
  }
  return g;
}

GameObject* Scene::instantiate(const TemplateRef& t) {
  if (!t.blueprint) return nullptr;
  vec3 position(0.f);
  quat rotation(1.f, 0.f, 0.f, 0.f);
  if (factory_) factory_->templatePose(t, position, rotation);
  return instantiate(t, position, rotation, nullptr);
}

GameObject* Scene::instantiate(const TemplateRef& t, const vec3& position, const quat& rotation, Transform* parent) {
  if (!t.blueprint) {
    logLine("instantiate: empty template reference");
    return nullptr;
  }
  if (!factory_) {
    logLine("instantiate: no template factory for '" + t.name + "'");
    return nullptr;
  }
  GameObject* root = pool_.take(t);
  if (!root) {
    root = factory_->buildCopy(*this, t);
    if (!root) return nullptr;
    pool_.adopt(*root, t);
  }
  // Posed before parenting: parenting an active copy runs its creation hooks, and they must see
  // it where it was asked to be. The template's own scale stays local.
  Transform& tr = root->transform();
  if (parent) {
    tr.setLocalPosition(parent->inverseTransformPoint(position));
    tr.setLocalRotation(glm::inverse(parent->rotation()) * rotation);
    tr.setParent(parent, false);
  } else {
    tr.setPosition(position);
    tr.setRotation(rotation);
    place(*root);
  }
  return root;
}

void Scene::prepareCopies(const TemplateRef& t, size_t count, size_t spawnedCount) {
  if (!t.blueprint || !factory_) return;
  if (spawnedCount > 0) {
    prepareCopies(t, std::max<size_t>(count, 1));
    std::vector<TemplateRef> named;
    pool_.templatesNamedBy(t, named);
    for (const TemplateRef& n : named)
      if (n.blueprint != t.blueprint) prepareCopies(n, spawnedCount);
  }
  while (pool_.parkedCopies(t) < count) {
    GameObject* root = factory_->buildCopy(*this, t);
    if (!root) return;
    pool_.adopt(*root, t);
    if (!root->copy_) {  // a class that cannot be remade: such copies are built each time
      destroyNow(*root);
      return;
    }
    prepareParked(*root);
    const size_t before = pool_.parkedCopies(t);
    pool_.parkUnplaced(*root);
    if (pool_.parkedCopies(t) == before) return;
  }
}

void Scene::prepareParked(GameObject& g) {
  for (size_t i = 0; i < g.components().size(); ++i) g.components()[i]->prepareParked();
  for (Transform* child : g.transform().children()) prepareParked(child->gameObject());
}

void Scene::place(GameObject& root) {
  if (root.transform().parent()) return;
  root.placed_ = true;
  root.refreshActive();
}

void Scene::activateRoots(size_t firstIndex) {
  // The whole loaded scene is switched on before any hook runs, so a creation hook can find any
  // object active at load (by tag, say), wherever it stands in scene order.
  const size_t end = objects_.size();
  std::vector<GameObject*> loaded;
  for (size_t i = firstIndex; i < end; ++i) {
    GameObject& g = *objects_[i];
    if (g.alive() && !g.transform().parent() && !g.placed_) {
      g.placed_ = true;
      g.markActiveTree();
    }
    loaded.push_back(&g);
  }
  // Then the hooks, in scene order. Index-free: hooks may instantiate (those place themselves)
  // or switch objects off (then their components wait for the next activation).
  for (GameObject* g : loaded) {
    if (!g->alive() || !g->activeInHierarchy()) continue;
    for (size_t j = 0; j < g->components_.size(); ++j) {
      Component& c = *g->components_[j];
      if (!g->alive() || !g->activeInHierarchy()) break;
      componentActivated(c);
    }
  }
}

void Scene::componentActivated(Component& c) {
  if (!c.alive()) return;
  if (!c.created_) {
    c.created_ = true;
    c.onCreate();
    if (!c.alive() || !c.object_->activeInHierarchy()) return;
  }
  if (c.enabled_ && !c.enabledHookDone_) {
    c.enabledHookDone_ = true;
    c.onEnable();
    if (!c.started_) pendingStart_.emplace_back(&c, c.lifeView());
  }
}

void Scene::componentDeactivated(Component& c, bool objectGoingInactive) {
  if (objectGoingInactive) routines_.endAllOf(&c);
  if (c.enabledHookDone_) {
    c.enabledHookDone_ = false;
    c.onDisable();
  }
}

void Scene::flushStarts() {
  // Index loop: an onStart may create objects whose components start in this same pass.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    auto [c, life] = pendingStart_[i];
    if (life.expired() || c->started_) continue;
    if (!c->enabled_ || !c->object_->activeInHierarchy()) continue;  // waits for its next enable
    c->started_ = true;
    c->onStart();
  }
  pendingStart_.clear();
}

void Scene::buildHookLists() {
  for (auto& list : hookLists_) list.clear();
  for (auto& o : objects_)
    for (auto& c : o->components_)
      for (unsigned k = 0; k < 3; ++k)
        if (c->type_->frameHooks & (1u << k)) hookLists_[k].push_back(c.get());
  hookListsStale_ = false;
}

void Scene::runFrameHook(void (Component::*hook)(), unsigned hookBit) {
  if (hookListsStale_) buildHookLists();
  const unsigned k = static_cast<unsigned>(__builtin_ctz(hookBit));
  // Lists are rebuilt only here, so what a hook creates waits for the next walk, as it always
  // has; nothing listed is freed before the end of the frame, unless a hook replaces the scene.
  const std::vector<Component*>& list = hookLists_[k];
  const uint64_t freed = freed_;
  for (size_t i = 0, n = list.size(); i < n; ++i) {
    Component* c = list[i];
    if (!c->started_ || !c->enabled_ || !c->alive()) continue;
    const GameObject* g = c->object_;
    if (!g->alive() || !g->activeInHierarchy()) continue;
    (c->*hook)();
    if (freed_ != freed) return;
  }
}

void Scene::forEachComponent(const std::function<void(Component&)>& fn, bool startedOnly) {
  const size_t n = objects_.size();
  for (size_t i = 0; i < n; ++i) {
    GameObject* g = objects_[i].get();
    if (!g->alive()) continue;
    for (size_t j = 0; j < g->components_.size(); ++j) {
      Component* c = g->components_[j].get();
      if (c->alive() && (!startedOnly || c->started_)) fn(*c);
    }
  }
}

void Scene::destroy(GameObject& obj, double delaySeconds) {
  if (!obj.alive()) return;
  if (delaySeconds > 0) {
    double due = time_.time + delaySeconds;
    for (auto& d : delayed_)
      if (d.obj.get() == &obj) {
        d.due = std::min(d.due, due);
        return;
      }
    delayed_.push_back({&obj, due});
    return;
  }
  destroyNow(obj);
}

void Scene::destroyNow(GameObject& obj) {
  if (!obj.alive()) return;
  // One buffer serves every destroy; one made from within (a routine's frame freed below may
  // destroy) takes a fresh one.
  std::vector<GameObject*> own;
  const bool nested = subtreeInUse_;
  std::vector<GameObject*>& subtree = nested ? own : subtree_;
  subtree.assign(1, &obj);
  subtreeInUse_ = true;
  struct Done {
    bool& flag;
    bool was;
    ~Done() { flag = was; }
  } done{subtreeInUse_, nested};
  for (size_t i = 0; i < subtree.size(); ++i)
    for (Transform* k : subtree[i]->transform().children())
      if (k->gameObject().alive()) subtree.push_back(&k->gameObject());
  for (GameObject* g : subtree)
    for (auto& c : g->components_) routines_.endAllOf(c.get());
  obj.markDestroyed();
  if (Transform* p = obj.transform().parent()) {
    p->detachChild(&obj.transform());
    obj.transform().setParentPointer(nullptr);
  }
  dying_.insert(dying_.end(), subtree.begin(), subtree.end());
}

void Scene::destroy(Component& c) {
  if (!c.alive()) return;
  routines_.endAllOf(&c);
  routines_.cancelInvokes(&c);
  c.life_.reset();
  dyingComponents_.push_back(&c);
}

void Scene::keepAcrossLoads(GameObject& obj) {
  GameObject* root = &obj;
  while (root->transform().parent()) root = &root->transform().parent()->gameObject();
  root->survives_ = true;
}

void Scene::freeObject(GameObject& g) {
  for (auto& c : g.components_) {
    if (c->enabledHookDone_) {
      c->enabledHookDone_ = false;
      c->onDisable();
    }
    if (c->created_) c->onDestroy();
  }
}

void Scene::destroyDue() {
  for (auto& d : delayed_)
    if (GameObject* g = d.obj.get(); g && time_.time >= d.due) destroyNow(*g);
  delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [](const Delayed& d) { return !d.obj; }),
                 delayed_.end());
}

void Scene::collectDestroyed() {
  destroyDue();
  // The lists walked are swapped with kept ones rather than moved out, so their storage serves
  // the next frame; a collection from within a hook takes fresh ones.
  std::vector<Component*> ownComponents;
  std::vector<GameObject*> ownObjects;
  const bool nested = collectingInUse_;
  std::vector<Component*>& comps = nested ? ownComponents : collectingComponents_;
  std::vector<GameObject*>& dead = nested ? ownObjects : collecting_;
  collectingInUse_ = true;
  struct Done {
    bool& flag;
    bool was;
    ~Done() { flag = was; }
  } done{collectingInUse_, nested};
  // onDestroy hooks may destroy more: repeat until nothing is left to free.
  while (!dying_.empty() || !dyingComponents_.empty()) {
    comps.swap(dyingComponents_);
    dyingComponents_.clear();
    for (Component* c : comps) {
      if (c->enabledHookDone_) {
        c->enabledHookDone_ = false;
        c->onDisable();
      }
      if (c->created_) c->onDestroy();
      GameObject& g = *c->object_;
      auto& v = g.components_;
      v.erase(std::remove_if(v.begin(), v.end(), [c](const auto& p) { return p.get() == c; }), v.end());
      ++freed_;
      structureChanged();
    }
    dead.swap(dying_);
    dying_.clear();
    for (GameObject* g : dead) freeObject(*g);
    if (!dead.empty()) {
      // Objects of pooled template copies are parked instead of freed.
      size_t kept = 0;
      for (size_t i = 0; i < objects_.size(); ++i) {
        std::unique_ptr<GameObject>& o = objects_[i];
        if (o->alive()) {
          if (kept != i) objects_[kept] = std::move(o);
          ++kept;
        } else if (o->copy_) {
          pool_.park(std::move(o));
        } else {
          o.reset();
        }
      }
      objects_.resize(kept);
      ++freed_;
      structureChanged();
    }
  }
}

void Scene::clearForLoad(bool everything) {
  for (auto& o : objects_)
    if (o->alive() && !o->transform().parent() && (everything || !o->survives_)) destroyNow(*o);
  pendingStart_.clear();
  delayed_.clear();
  // The next scene's templates are other ones.
  pool_.clear();
}

void Scene::sendBackground() {
  forEachComponent(
      [](Component& c) {
        if (c.created_ && c.gameObject().activeInHierarchy()) c.onBackground();
      },
      false);
}

void Scene::sendQuit() {
  forEachComponent(
      [](Component& c) {
        if (c.created_ && c.gameObject().activeInHierarchy()) c.onQuit();
      },
      false);
}

std::vector<Component*> Scene::findAllByTypeName(std::string_view type) const {
  std::vector<Component*> out;
  for (auto& o : objects_)
    if (o->alive())
      for (auto& c : o->components())
        if (c->alive() && c->typeName() == type) out.push_back(c.get());
  return out;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (o->alive() && o->activeInHierarchy() && o->tag() == tag) return o.get();
  return nullptr;
}

GameObject* Scene::findByPath(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  GameObject* cur = nullptr;
  for (auto& o : objects_)
    if (o->alive() && !o->transform().parent() && o->name() == head) {
      cur = o.get();
      break;
    }
  while (cur && slash != std::string_view::npos) {
    path = path.substr(slash + 1);
    slash = path.find('/');
    Transform* t = cur->transform().find(path.substr(0, slash));
    cur = t ? &t->gameObject() : nullptr;
  }
  return cur;
}

size_t Scene::liveObjectCount() const {
  return std::count_if(objects_.begin(), objects_.end(), [](const auto& o) { return o->alive(); });
}

}  // namespace egg
