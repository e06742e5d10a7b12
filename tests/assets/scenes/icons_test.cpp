// The scene's icons are pictures: no text of one letter or sign stands in for one, and every
// picture the scene or its switches name is one the game registered.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_session.hpp"
#include "game/game_components.hpp"
#include "platform/ui/sprite_registry.hpp"

namespace egg {
namespace {

nlohmann::json shippedScene() {
  std::ifstream in(builtInAssetFolder() + "/scenes/game.json");
  std::stringstream ss;
  ss << in.rdbuf();
  return nlohmann::json::parse(ss.str());
}

// Every component of every object and template, with its JSON pointer for the message.
void forEachComponent(const nlohmann::json& node, const std::string& at,
                      const std::function<void(const nlohmann::json&, const std::string&)>& visit) {
  if (node.is_object()) {
    if (node.contains("type") && node["type"].is_string()) visit(node, at);
    for (const auto& [key, value] : node.items()) forEachComponent(value, at + "/" + key, visit);
  } else if (node.is_array()) {
    for (size_t i = 0; i < node.size(); ++i) forEachComponent(node[i], at + "/" + std::to_string(i), visit);
  }
}

// One code point that is no digit: a counter or a countdown may show "0" or "3", an icon may not
// be a letter or a sign.
bool standsForAnIcon(const std::string& text) {
  if (text.empty()) return false;
  const auto lead = static_cast<unsigned char>(text[0]);
  const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return text.size() == length && !(length == 1 && text[0] >= '0' && text[0] <= '9');
}

TEST(SceneIcons, TheRuleTellsIconLettersFromCounters) {
  for (const char* icon : {"M", "i", "*", "?", "<", "\u2605"}) EXPECT_TRUE(standsForAnIcon(icon)) << icon;
  for (const char* text : {"", "0", "3", "AD", "OK", "0m"}) EXPECT_FALSE(standsForAnIcon(text)) << text;
}

TEST(SceneIcons, NoTextIsASingleLetterOrSign) {
  const nlohmann::json scene = shippedScene();
  int texts = 0;
  forEachComponent(scene, "", [&](const nlohmann::json& c, const std::string& at) {
    if (c["type"] != "Text" || !c.contains("text")) return;
    ++texts;
    EXPECT_FALSE(standsForAnIcon(c["text"].get<std::string>())) << at << ": '" << c["text"] << "'";
  });
  EXPECT_GT(texts, 20) << "the walk found the scene's texts";
}

TEST(SceneIcons, EveryPictureTheSceneNamesIsRegistered) {
  registerGameComponents();
  const SpriteRegistry& sprites = SpriteRegistry::instance();
  const nlohmann::json scene = shippedScene();
  std::vector<std::string> named;
  forEachComponent(scene, "", [&](const nlohmann::json& c, const std::string& at) {
    for (const auto& [key, value] : c.items()) {
      const bool picture = key == "sprite" || (key.size() > 6 && key.rfind("Sprite") == key.size() - 6);
      if (!picture || !value.is_string() || value.get<std::string>().empty()) continue;
      named.push_back(value.get<std::string>());
      EXPECT_TRUE(sprites.has(value.get<std::string>())) << at << "/" << key << ": '" << value << "'";
    }
  });
  for (const char* icon : {"musicOn", "musicOff", "soundOn", "soundOff", "info", "rate", "howToPlay", "shop", "ad",
                           "pause", "play", "close", "settings", "goldenEgg", "coin"})
    EXPECT_NE(std::find(named.begin(), named.end(), icon), named.end()) << "the scene shows no '" << icon << "'";
}

}  // namespace
}  // namespace egg
