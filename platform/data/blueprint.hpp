#pragma once
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/math.hpp"

namespace egg {

struct ComponentType;
struct AnimControllerData;

struct ComponentBlueprint {
  const ComponentType* type = nullptr;
  nlohmann::json fields;  // every key but "type" and "enabled"
  bool enabled = true;
  std::string jsonPath;
};

// One object of scene data, validated for shape; field values are checked when it is built.
struct Blueprint {
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  bool keepAcrossLoads = false;
  vec3 position{0.f};
  quat rotation{1.f, 0.f, 0.f, 0.f};
  vec3 scale{1.f};
  std::string templateName;  // the template this object is a copy of, if any
  std::vector<ComponentBlueprint> components;
  std::vector<std::shared_ptr<Blueprint>> children;
  std::string jsonPath;
};

struct SceneData {
  std::string file;
  std::map<std::string, std::shared_ptr<const Blueprint>, std::less<>> templates;
  std::vector<std::shared_ptr<const Blueprint>> objects;
  std::map<std::string, std::shared_ptr<const AnimControllerData>, std::less<>> animators;
  nlohmann::json materials = nlohmann::json::object();  // checked at parse, defined into the render world at load
};

}  // namespace egg
