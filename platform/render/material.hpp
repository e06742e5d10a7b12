#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"

namespace egg {

// How a surface looks: colour properties by name ("_Color" is the main tint and always there)
// and an optional texture, named as the drawing code knows it.
struct Material {
  static constexpr const char* kMainColor = "_Color";

  std::string name;
  std::string texture;  // empty: untextured
  std::map<std::string, vec4, std::less<>> colors{{kMainColor, vec4(1.f)}};

  // A property the material does not have reads as opaque white.
  vec4 color(std::string_view property = kMainColor) const;
  bool hasColor(std::string_view property) const { return colors.find(property) != colors.end(); }
  void setColor(std::string_view property, const vec4& value);
};

// Named materials: the built-in set ("Default" and a few plain colours) plus those the scene
// data defines. Lookups are by name; an unknown name is reported once and draws as "Default".
class MaterialLibrary {
public:
  static constexpr const char* kDefault = "Default";

  MaterialLibrary();  // holds the built-in set

  // The library used where an engine has no render world (the built-in set only).
  static const MaterialLibrary& builtIn();

  // Adds or replaces a material by its name; renderers that already hold the old one keep it.
  std::shared_ptr<const Material> define(Material m);
  // Defines every material of a scene file's "materials" object:
  //   { "eggShell": { "color": [1, 1, 1, 1], "texture": "shell", "colors": { "_Rim": [1, 0, 0] } } }
  // Colours take 3 (alpha 1) or 4 numbers. Throws SceneError naming the file and the JSON path;
  // on error nothing is defined.
  void defineFromJson(const nlohmann::json& materials, const std::string& file,
                      const std::string& jsonPath = "/materials");

  // Changes a defined material's main colour in place: every renderer sharing it draws the new
  // colour (own copies keep theirs). Nothing is allocated, so it may run every frame. False when
  // no material has the name.
  bool recolor(std::string_view name, const vec4& color);

  std::shared_ptr<const Material> find(std::string_view name) const;  // null if unknown
  // The named material, or "Default" with a log line naming `who` and the name (once per name).
  std::shared_ptr<const Material> resolve(std::string_view name, std::string_view who) const;
  const std::shared_ptr<const Material>& fallback() const { return fallback_; }
  std::vector<std::string> names() const;
  // Bumped by every define, so holders of a resolved name know to look it up again.
  uint64_t generation() const { return generation_; }

private:
  std::map<std::string, std::shared_ptr<Material>, std::less<>> byName_;
  std::shared_ptr<const Material> fallback_;
  mutable std::set<std::string, std::less<>> reported_;
  uint64_t generation_ = 0;
};

}  // namespace egg
