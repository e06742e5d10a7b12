#pragma once
#include <string>
#include <vector>

#include "platform/core/reflect.hpp"
#include "platform/core/scene.hpp"
#include "platform/data/blueprint.hpp"

namespace egg {

class Scene;
class GameObject;
class Transform;

// Builds objects from blueprints: the one construction path for scene loading and for copying
// templates. Objects come out unplaced (inactive, no hooks run) with every reference resolved.
class SceneBuilder {
public:
  SceneBuilder(Scene& scene, const SceneData* data = nullptr, std::string file = {});

  // Builds one template copy; absolute references resolve against the live scene. Never throws:
  // a failure is logged and nothing is left behind.
  GameObject* buildCopy(const Blueprint& bp);

  // Scene loading: builds every root of the data; absolute references resolve among them and
  // the objects that survive loads. Throws SceneError; on error nothing is left behind.
  std::vector<GameObject*> buildScene(const SceneData& data);
  // Builds and discards every template, so a bad template stops the load instead of a later spawn.
  void checkTemplates(const SceneData& data);

private:
  struct PendingRef {
    FieldPtr field;
    nlohmann::json value;
    std::string jsonPath;
    GameObject* root;  // the copy or root object that relative paths start from
  };

  GameObject* build(const Blueprint& bp, Transform* parent, GameObject* root);
  void loadFields(Component& c, const ComponentBlueprint& cb, GameObject* root);
  void resolveAll();
  GameObject* resolvePath(const std::string& path, GameObject* root, const std::string& jsonPath);
  void resolveRef(PendingRef& p);
  void discard(size_t firstIndex);
  [[noreturn]] void fail(const std::string& jsonPath, const std::string& what) const;

  Scene& scene_;
  const SceneData* data_;
  std::string file_;
  std::vector<PendingRef> pending_;
  std::vector<GameObject*> roots_;  // where absolute paths start
  bool sceneLoad_ = false;
  friend class FieldLoader;
};

// The scene's template factory: copies are built by the one construction path above.
class BlueprintFactory final : public TemplateFactory {
public:
  GameObject* buildCopy(Scene& scene, const TemplateRef& t) override {
    return SceneBuilder(scene).buildCopy(*t.blueprint);
  }
  void templatePose(const TemplateRef& t, vec3& position, quat& rotation) const override {
    position = t.blueprint->position;
    rotation = t.blueprint->rotation;
  }
};

}  // namespace egg
