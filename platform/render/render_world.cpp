/*
 * Keeps lists of the enabled renderers, cameras and occluders and works out, in each pass, which
 * watched renderers have left the view. Each registered item stores its own index in slot_, -1
 * while unregistered, so an item is found in its list without a search. afterLateFrame() keeps a
 * copy of the view it tested, and seenAtLastPass() answers later questions from that copy.
 */
#include "platform/render/render_world.hpp"

#include "platform/core/component_registry.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/scene.hpp"
#include "platform/render/occluder.hpp"

namespace egg {

template <class T>
void RenderWorld::addTo(std::vector<T*>& list, T& item) {
  // An item that already has a slot stays where it is, so the constructor and onEnable() may both
  // add it.
  if (item.slot_ >= 0) return;
  item.slot_ = static_cast<int>(list.size());
  list.push_back(&item);
}

template <class T>
void RenderWorld::removeFrom(std::vector<T*>& list, T& item, bool keepOrder) {
  const int i = item.slot_;
  // Checks that the slot really points at this item in this list, so an unregistered item, with
  // slot_ -1, falls out here and no other entry is dropped.
  if (i < 0 || i >= static_cast<int>(list.size()) || list[static_cast<size_t>(i)] != &item) return;
  item.slot_ = -1;
  if (keepOrder) {
    list.erase(list.begin() + i);
    for (size_t k = static_cast<size_t>(i); k < list.size(); ++k) list[k]->slot_ = static_cast<int>(k);
  } else {
    T* last = list.back();
    list.pop_back();
    // The last entry fills the hole: removing slot 1 of four moves slot 3 into 1. When the item
    // was last itself, nothing needs moving.
    if (last != &item) {
      list[static_cast<size_t>(i)] = last;
      last->slot_ = i;
    }
  }
}

RenderWorld::RenderWorld(Scene& scene) : scene_(scene) {
  scene_.services().provide<RenderWorld>(this);
  for (const auto& obj : scene_.objects()) {
    if (!obj->alive() || !obj->activeInHierarchy()) continue;
    for (const auto& c : obj->components()) {
      if (!c->isActiveAndEnabled() || !c->created()) continue;
      if (auto* r = dynamic_cast<Renderer*>(c.get())) add(*r);
      if (auto* cam = dynamic_cast<Camera*>(c.get())) add(*cam);
      if (auto* o = dynamic_cast<Occluder*>(c.get())) add(*o);
    }
  }
}

RenderWorld::~RenderWorld() {
  // The components may outlive this world, and a slot left set would make a later world's addTo()
  // skip them.
  for (Renderer* r : renderers_) r->slot_ = -1;
  for (Camera* c : cameras_) c->slot_ = -1;
  for (Occluder* o : occluders_) o->slot_ = -1;
  scene_.services().withdraw(this);
}

void RenderWorld::add(Renderer& r) {
  addTo(renderers_, r);
  mayWatchStale_ = true;
}
void RenderWorld::remove(Renderer& r) {
  removeFrom(renderers_, r, false);
  mayWatchStale_ = true;
}
void RenderWorld::add(Camera& c) { addTo(cameras_, c); }
// Cameras keep their order: a depth tie goes to the one enabled first.
void RenderWorld::remove(Camera& c) { removeFrom(cameras_, c, true); }
void RenderWorld::add(Occluder& o) { addTo(occluders_, o); }
void RenderWorld::remove(Occluder& o) { removeFrom(occluders_, o, false); }

Camera* RenderWorld::activeCamera() const {
  Camera* best = nullptr;
  for (Camera* c : cameras_)
    if (c->isActiveAndEnabled() && (!best || c->depth > best->depth)) best = c;
  return best;
}

void RenderWorld::afterLateFrame() {
  const Camera* cam = activeCamera();
  const Frustum view = cam ? Frustum(cam->viewProjection(aspect_)) : Frustum();
  lastView_ = view;
  lastHadCamera_ = cam != nullptr;
  goneInvisible_.clear();
  // Rebuilt before the walk whenever a renderer came or went, since the list holds raw pointers
  // that a removal leaves behind.
  if (mayWatchStale_ || mayWatchAt_ != scene_.structureVersion()) {
    mayWatchStale_ = false;
    mayWatchAt_ = scene_.structureVersion();
    mayWatch_.clear();
    for (Renderer* r : renderers_)
      for (auto& c : r->gameObject().components())
        if (c->type().frameHooks & kBecameInvisibleHook) {
          mayWatch_.push_back(r);
          break;
        }
  }
  for (Renderer* r : mayWatch_) {
    if (!r->isActiveAndEnabled() || !r->watched()) continue;
    const bool seen = cam && view.intersects(r->worldBounds());
    if (seen) {
      r->visible_ = true;
    } else if (r->visible_) {
      r->visible_ = false;
      goneInvisible_.emplace_back(&r->gameObject());
    }
  }
  // Hooks run after the pass: they may destroy objects or switch renderers off.
  for (const ObjectRef& ref : goneInvisible_) {
    GameObject* g = ref.get();
    if (!g || !g->activeInHierarchy()) continue;
    // Indexed, with size() read again each turn, because a hook may change the component list.
    for (size_t i = 0; i < g->components().size(); ++i) {
      Component& c = *g->components()[i];
      if (c.isActiveAndEnabled() && c.started()) c.onBecameInvisible();
      if (!g->alive() || !g->activeInHierarchy()) break;
    }
  }
}

bool RenderWorld::seenAtLastPass(const Renderer& r) const {
  return lastHadCamera_ && r.slot_ >= 0 && r.isActiveAndEnabled() && lastView_.intersects(r.worldBounds());
}

const MaterialLibrary& materialsOf(const Scene& scene) {
  const RenderWorld* world = scene.services().find<RenderWorld>();
  return world ? world->materials() : MaterialLibrary::builtIn();
}

}  // namespace egg
