#pragma once
#include <vector>

#include "platform/core/handle.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/material.hpp"
#include "platform/render/renderer.hpp"

namespace egg {

class Scene;
class Occluder;

// What is seen: the enabled cameras and renderers of active objects, the material library, and
// the visibility pass after the late-frame hooks. The same pass runs headless and windowed;
// the GL backend draws from this data and nothing else. One per scene.
class RenderWorld {
public:
  explicit RenderWorld(Scene& scene);  // provides itself as the scene's service; picks up what is enabled already
  ~RenderWorld();                      // withdraws itself
  RenderWorld(const RenderWorld&) = delete;
  RenderWorld& operator=(const RenderWorld&) = delete;

  // Tests every renderer against the active camera's view; a renderer seen before and not seen
  // now sends onBecameInvisible to the enabled, started components of its object. Without an
  // active camera nothing is seen.
  void afterLateFrame();

  // Whether the renderer, registered and as it stands now, is inside the view of the last pass.
  bool seenAtLastPass(const Renderer& r) const;

  // The enabled camera on an active object with the highest depth; on a tie, the one enabled first.
  Camera* activeCamera() const;
  float aspect() const { return aspect_; }
  void setAspect(float widthOverHeight) { aspect_ = widthOverHeight > 0 ? widthOverHeight : aspect_; }

  MaterialLibrary& materials() { return materials_; }
  const MaterialLibrary& materials() const { return materials_; }
  // Registered (enabled, on active objects) renderers and cameras; entries whose component was
  // destroyed this frame stay until its end, so check alive().
  const std::vector<Renderer*>& renderers() const { return renderers_; }
  const std::vector<Camera*>& cameras() const { return cameras_; }
  // Registered occluders, as the renderers (check alive()).
  const std::vector<Occluder*>& occluders() const { return occluders_; }

  // Called by the components as they are enabled and disabled.
  void add(Renderer& r);
  void remove(Renderer& r);
  void add(Camera& c);
  void remove(Camera& c);
  void add(Occluder& o);
  void remove(Occluder& o);

private:
  template <class T>
  static void addTo(std::vector<T*>& list, T& item);
  template <class T>
  static void removeFrom(std::vector<T*>& list, T& item, bool keepOrder);

  Scene& scene_;
  MaterialLibrary materials_;
  std::vector<Renderer*> renderers_;
  std::vector<Camera*> cameras_;
  std::vector<Occluder*> occluders_;
  std::vector<ObjectRef> goneInvisible_;  // reused each frame
  // The registered renderers whose objects hold a component with a became-invisible hook (dead or
  // alive), in registration order: only they can be watched, so the pass walks them alone.
  std::vector<Renderer*> mayWatch_;
  uint64_t mayWatchAt_ = 0;    // the scene structure they were picked in
  bool mayWatchStale_ = true;  // a renderer was registered or left since
  Frustum lastView_;
  bool lastHadCamera_ = false;
  float aspect_ = Camera::kPortraitAspect;
};

// The library renderers of this scene resolve names in: its render world's, else the built-in set.
const MaterialLibrary& materialsOf(const Scene& scene);

}  // namespace egg
