#pragma once
#include <memory>
#include <string>

#include "platform/data/blueprint.hpp"

namespace egg {

// Reads a scene file into validated blueprints. Throws SceneError naming file, JSON path and
// what was expected.
std::shared_ptr<const SceneData> parseSceneFile(const std::string& path);
std::shared_ptr<const SceneData> parseSceneText(const std::string& text, const std::string& fileLabel);

}  // namespace egg
