#pragma once
#include <memory>
#include <string>

#include "platform/data/blueprint.hpp"

namespace egg {

class Engine;

// Reads a scene file into validated blueprints. Throws SceneError naming file, JSON path and
// what was expected.
std::shared_ptr<const SceneData> parseSceneFile(const std::string& path);
std::shared_ptr<const SceneData> parseSceneText(const std::string& text, const std::string& fileLabel);

// Replaces the engine's scene with the one in the data: builds it whole first (an error leaves
// the old scene untouched), then removes the old objects that do not survive loads, then runs
// the creation hooks of the new ones in scene order.
void loadScene(Engine& engine, std::shared_ptr<const SceneData> data);
void loadSceneFile(Engine& engine, const std::string& path);

}  // namespace egg
