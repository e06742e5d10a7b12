/*
 * Keeps materials by name and hands them out as shared pointers to const. The constructor and the
 * JSON reader both go through define, which swaps in a new object and bumps the generation, while
 * recolor edits the shared object and leaves the generation alone. resolve builds on find and
 * falls back to the default material.
 */
#include "platform/render/material.hpp"

#include <nlohmann/json.hpp>

#include "platform/core/log.hpp"
#include "platform/data/scene_error.hpp"

namespace egg {

vec4 Material::color(std::string_view property) const {
  auto it = colors.find(property);
  return it == colors.end() ? vec4(1.f) : it->second;
}

void Material::setColor(std::string_view property, const vec4& value) {
  // The lookup works on the view itself; a string key is built only for a property not yet
  // present.
  if (auto it = colors.find(property); it != colors.end())
    it->second = value;
  else
    colors.emplace(std::string(property), value);
}

MaterialLibrary::MaterialLibrary() {
  struct Plain {
    const char* name;
    vec4 color;
  };
  // Enough to block out a scene before its own materials exist.
  const Plain plain[] = {
      {kDefault, vec4(1.f)},
      {"White", vec4(1.f)},
      {"Black", vec4(0, 0, 0, 1)},
      {"Gray", vec4(0.5f, 0.5f, 0.5f, 1)},
      {"Red", vec4(0.9f, 0.15f, 0.15f, 1)},
      {"Green", vec4(0.2f, 0.75f, 0.25f, 1)},
      {"Blue", vec4(0.2f, 0.4f, 0.9f, 1)},
      {"Yellow", vec4(1, 0.9f, 0.2f, 1)},
      {"Gold", vec4(1, 0.78f, 0.2f, 1)},
  };
  // The list includes the default name, so define sets fallback_ here and resolve has something to
  // return from then on.
  for (const auto& p : plain) {
    Material m;
    m.name = p.name;
    m.colors[Material::kMainColor] = p.color;
    define(std::move(m));
  }
}

const MaterialLibrary& MaterialLibrary::builtIn() {
  static const MaterialLibrary lib;
  return lib;
}

std::shared_ptr<const Material> MaterialLibrary::define(Material m) {
  // Guarantees the main colour, so recolor later overwrites an entry and need not insert one.
  if (!m.hasColor(Material::kMainColor)) m.colors[Material::kMainColor] = vec4(1.f);
  auto ptr = std::make_shared<Material>(std::move(m));
  // Replaces the pointer, not the object behind it, so holders of the old material see no change.
  byName_[ptr->name] = ptr;
  if (ptr->name == kDefault) fallback_ = ptr;
  reported_.erase(ptr->name);
  ++generation_;
  return ptr;
}

void MaterialLibrary::defineFromJson(const nlohmann::json& materials, const std::string& file,
                                     const std::string& jsonPath) {
  using nlohmann::json;
  // Throws and so never returns; the code after each check relies on that.
  auto fail = [&](const std::string& path, const std::string& what) { throw SceneError(file, path, what); };
  auto readColor = [&](const json& v, const std::string& path) {
    if (!v.is_array() || (v.size() != 3 && v.size() != 4))
      fail(path, "expected a colour: a list of 3 or 4 numbers, got " + v.dump());
    // Alpha starts at 1 and stays so for three numbers: [1, 0, 0] reads as (1, 0, 0, 1).
    vec4 c(1.f);
    for (size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_number()) fail(path + "/" + std::to_string(i), "expected a number, got " + v[i].dump());
      c[static_cast<int>(i)] = v[i].get<float>();
    }
    return c;
  };
  if (!materials.is_object()) fail(jsonPath, "expected an object of materials by name");
  // Everything is parsed before the first define, so an error in the last entry leaves the library
  // as it was.
  std::vector<Material> parsed;
  for (auto& [name, def] : materials.items()) {
    const std::string path = jsonPath + "/" + name;
    if (name.empty()) fail(path, "a material needs a non-empty name");
    if (!def.is_object()) fail(path, "expected an object with color, colors or texture");
    Material m;
    m.name = name;
    // Keys come in sorted order, so "color" is read before "colors", and a "_Color" inside
    // "colors" wins over it.
    for (auto& [key, v] : def.items()) {
      const std::string at = path + "/" + key;
      if (key == "color") {
        m.colors[Material::kMainColor] = readColor(v, at);
      } else if (key == "colors") {
        if (!v.is_object()) fail(at, "expected an object of colours by property name");
        for (auto& [prop, c] : v.items()) m.colors[prop] = readColor(c, at + "/" + prop);
      } else if (key == "texture") {
        if (!v.is_string()) fail(at, "expected a texture name, got " + v.dump());
        m.texture = v.get<std::string>();
      } else if (key != "comment") {
        fail(at, "unknown key (expected color, colors, texture)");
      }
    }
    parsed.push_back(std::move(m));
  }
  for (auto& m : parsed) define(std::move(m));
}

bool MaterialLibrary::recolor(std::string_view name, const vec4& color) {
  auto it = byName_.find(name);
  if (it == byName_.end()) return false;
  it->second->setColor(Material::kMainColor, color);
  return true;
}

std::shared_ptr<const Material> MaterialLibrary::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

std::shared_ptr<const Material> MaterialLibrary::resolve(std::string_view name, std::string_view who) const {
  if (auto m = find(name)) return m;
  // insert reports true only the first time a name goes in, which limits the log to one line per
  // name until a define clears the mark.
  if (reported_.insert(std::string(name)).second)
    logLine(std::string(who) + ": unknown material '" + std::string(name) + "'; drawing it with '" + kDefault + "'");
  return fallback_;
}

std::vector<std::string> MaterialLibrary::names() const {
  std::vector<std::string> out;
  for (auto& [n, _] : byName_) out.push_back(n);
  return out;
}

}  // namespace egg
