#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/reflect.hpp"

namespace egg {

class GameObject;
class Scene;
struct CopyRecord;

// Parked copies of templates. A copy whose objects have all been destroyed is kept, out of the
// scene, instead of freed; the next copy of the same template takes it and starts again from what
// a newly built copy holds: every object's name, tag, layer, flags and pose, every component
// remade in place (so its runtime state is a new one's) with the fields the template gave it,
// references into the copy pointing at the copy, and new life tokens, so handles to the old copy
// stay empty. A copy changed in shape while it lived (a component added or removed) is freed.
class TemplatePool {
public:
  explicit TemplatePool(Scene& scene);
  ~TemplatePool();
  TemplatePool(const TemplatePool&) = delete;
  TemplatePool& operator=(const TemplatePool&) = delete;

  // Remembers a newly built copy, before any of its hooks has run, so it can be parked later.
  void adopt(GameObject& root, const TemplateRef& t);
  // A parked copy of t made new again and back among the scene's objects (unplaced), or null.
  GameObject* take(const TemplateRef& t);
  // A destroyed object of a copy, out of the scene's list; once the whole copy is in, it waits.
  void park(std::unique_ptr<GameObject> g);
  // Puts a copy that was just adopted and never switched on straight into the pool.
  void parkUnplaced(GameObject& root);

  size_t parkedCopies(const TemplateRef& t) const;
  // The templates that the fields of a parked copy of t name (what a copy spawns in turn).
  void templatesNamedBy(const TemplateRef& t, std::vector<TemplateRef>& out) const;
  // Frees every parked copy; copies still in the scene are freed as usual when they go.
  void clear();

private:
  void finish(CopyRecord& r);
  void drop(CopyRecord& r);
  void reset(CopyRecord& r);

  Scene& scene_;
  std::vector<std::unique_ptr<CopyRecord>> records_;
  std::map<const Blueprint*, std::vector<CopyRecord*>> parked_;
};

}  // namespace egg
