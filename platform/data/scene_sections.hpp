#pragma once
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace egg {

struct AnimControllerData;

// The scene data's "materials" and "animators" belong to the render and animation modules. They
// fill in these readers at start (the engine registers them with its components), so scene
// loading needs none of their headers.
struct SceneSectionReaders {
  // Throws SceneError naming the entry.
  std::function<void(const nlohmann::json& materials, const std::string& file, const std::string& jsonPath)>
      checkMaterials;
  std::function<std::shared_ptr<const AnimControllerData>(const nlohmann::json& controller, const std::string& file,
                                                          const std::string& jsonPath)>
      readAnimator;

  static SceneSectionReaders& instance();
};

}  // namespace egg
