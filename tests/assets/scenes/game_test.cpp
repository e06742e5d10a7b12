// The shipped scene data loads, and broken copies of it stop with one clear error.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/game_session.hpp"
#include "game/game_components.hpp"
#include "platform/data/scene_error.hpp"
#include "platform/data/scene_loader.hpp"
#include "platform/engine/scene_loading.hpp"

namespace egg {
namespace {

// Parses the file afresh on each call, so a caller may alter the result without touching another
// caller's scene.
nlohmann::json shippedScene() {
  std::ifstream in(builtInAssetFolder() + "/scenes/game.json");
  std::stringstream ss;
  ss << in.rdbuf();
  return nlohmann::json::parse(ss.str());
}

// Returns a reference into the given scene, so edits through it change that scene. It takes the
// object's first component without checking its type.
nlohmann::json& levelManager(nlohmann::json& scene) {
  for (auto& o : scene["objects"])
    if (o["name"] == "LevelManager") return o["components"][0];
  throw std::logic_error("no LevelManager in the scene");
}

TEST(GameScene, BrokenTowerListsStopTheLoadNamingTheField) {
  registerGameComponents();
  struct Case {
    const char* what;
    std::function<void(nlohmann::json&)> breakIt;
    const char* pathPart;
    const char* expected;
  } cases[] = {
      {"eleven level-1 pieces",
       [](auto& s) {
         // Trims from the back to 11 entries, one short of the 12 the error asks for.
         auto& list = levelManager(s)["towerPiecesLevel01"];
         while (list.size() > 11) list.erase(list.size() - 1);
       },
       "/objects/0/components/0/towerPiecesLevel01", "at least 12"},
      {"empty level-4 list", [](auto& s) { levelManager(s)["towerPiecesLevel04"] = nlohmann::json::array(); },
       "/objects/0/components/0/towerPiecesLevel04", "at least 1"},
      {"missing level-2 list", [](auto& s) { levelManager(s).erase("towerPiecesLevel02"); },
       "/objects/0/components/0/towerPiecesLevel02", "missing"},
      {"unknown piece",
       [](auto& s) {
         // The double braces build an object with one key. Only entry 0 is replaced, hence the
         // /0/template at the end of the expected path.
         levelManager(s)["towerPiecesLevel03"][0] = {{"template", "pieceNowhere"}};
       },
       "/objects/0/components/0/towerPiecesLevel03/0/template", "unknown template 'pieceNowhere'"},
      {"dangling egg",
       [](auto& s) {
         levelManager(s)["player"] = {{"ref", "NoEgg"}};
       },
       "/objects/0/components/0/player/ref", "no object at path 'NoEgg'"},
  };
  for (auto& c : cases) {
    // A new copy for each case, so one case's damage can't cause the next one's error.
    auto scene = shippedScene();
    c.breakIt(scene);
    Engine e;
    try {
      loadScene(e, parseSceneText(scene.dump(), "game.json"));
      // Reached only when nothing was thrown; the failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << c.what << ": loaded";
    } catch (const SceneError& err) {
      std::string m = err.what();
      EXPECT_NE(m.find("game.json"), std::string::npos) << m;
      EXPECT_NE(m.find(c.pathPart), std::string::npos) << m;
      EXPECT_NE(m.find(c.expected), std::string::npos) << m;
    }
    // The engine is declared outside the try, so it can still be asked for leftover objects after
    // the throw.
    EXPECT_EQ(e.scene.liveObjectCount(), 0u) << c.what << ": no half scene";
  }
}

}  // namespace
}  // namespace egg
