/*
 * Turns scene JSON into a SceneData of checked blueprints, or throws SceneError at the first entry
 * it cannot accept. The text goes through the JSON parser, then one Parser walks the document and
 * passes the JSON path of each value along, so that an error can name the place. Material and
 * animator sections go to the functions held by SceneSectionReaders, which have to be registered
 * before a scene with such sections is read. Templates are built before objects, and an object
 * that uses one starts as a copy of the finished blueprint.
 */
#include "platform/data/scene_loader.hpp"

#include <cstdint>
#include <fstream>
#include <set>

#include "platform/core/component_registry.hpp"
#include "platform/data/asset_reader.hpp"
#include "platform/data/scene_error.hpp"
#include "platform/data/scene_sections.hpp"

namespace egg {

using nlohmann::json;

namespace {

// Holds the state of one parse: the document by reference and the SceneData being filled.
// templateBlueprint() and objectWith() call each other, and finished templates are shared between
// them through data_.
class Parser {
public:
  Parser(std::string file, const json& root) : file_(std::move(file)), root_(root) {}

  std::shared_ptr<SceneData> run() {
    auto data = std::make_shared<SceneData>();
    data->file = file_;
    // templateBlueprint() stores into data_, so it is set before any section is read. If a check
    // throws, the local shared_ptr frees the partly filled data.
    data_ = data.get();
    if (!root_.is_object()) fail("", "expected an object with \"objects\"");
    // A misspelt section such as "object" is reported here instead of being ignored. A "comment"
    // is accepted and its value is not read.
    for (auto& [k, _] : root_.items())
      if (k != "templates" && k != "objects" && k != "animators" && k != "materials" && k != "comment")
        fail("/" + k, "unknown key (expected templates, objects, animators, materials)");
    const SceneSectionReaders& readers = SceneSectionReaders::instance();
    if (root_.contains("materials")) {
      if (!readers.checkMaterials) fail("/materials", "no reader for materials is registered");
      // The reader only checks the section. What gets stored is the raw JSON, once the check has
      // passed.
      readers.checkMaterials(root_["materials"], file_, "/materials");
      data->materials = root_["materials"];
    }
    if (root_.contains("animators")) {
      if (!root_["animators"].is_object()) fail("/animators", "expected an object of controllers by name");
      if (!readers.readAnimator) fail("/animators", "no reader for animation controllers is registered");
      for (auto& [name, j] : root_["animators"].items())
        data->animators[name] = readers.readAnimator(j, file_, "/animators/" + name);
    }
    if (root_.contains("templates")) {
      const json& t = root_["templates"];
      if (!t.is_object()) fail("/templates", "expected an object of templates by name");
      // Builds templates that no object uses too, so their errors show at load. Their order does
      // not matter: a template that needs another builds it first, and this loop later finds that
      // one stored.
      for (auto& [name, _] : t.items()) templateBlueprint(name, {});
    }
    if (!root_.contains("objects") || !root_["objects"].is_array()) fail("/objects", "expected a list of objects");
    const json& objs = root_["objects"];
    for (size_t i = 0; i < objs.size(); ++i) data->objects.push_back(object(objs[i], "/objects/" + std::to_string(i)));
    return data;
  }

private:
  [[noreturn]] void fail(const std::string& path, const std::string& what) const {
    throw SceneError(file_, path, what);
  }

  std::shared_ptr<const Blueprint> templateBlueprint(const std::string& name, std::set<std::string> chain) {
    // A template is stored only when complete, so a hit here is never half built. One still under
    // construction is caught by the chain: with A based on B and B on A, the chain holds A and B
    // when A is asked for again, and the parse fails instead of recursing without end.
    if (auto it = data_->templates.find(name); it != data_->templates.end()) return it->second;
    const std::string path = "/templates/" + name;
    if (chain.count(name)) fail(path, "template refers to itself through 'template'");
    chain.insert(name);
    const json& j = root_["templates"][name];
    auto bp = std::make_shared<Blueprint>(objectWith(j, path, chain, name));
    // Replaces the name of the base template, which objectWith() leaves here when this definition
    // is itself built on another template.
    bp->templateName = name;
    data_->templates[name] = bp;
    return bp;
  }

  std::shared_ptr<Blueprint> object(const json& j, const std::string& path) {
    return std::make_shared<Blueprint>(objectWith(j, path, {}));
  }

  // An object, or a copy of a template with the keys given here laid over it.
  // A template definition without a name of its own is named after the template.
  Blueprint objectWith(const json& j, const std::string& path, const std::set<std::string>& chain,
                       const std::string& definedTemplate = {}) {
    if (!j.is_object()) fail(path, "expected an object");
    static const std::set<std::string> keys{"name",     "tag",      "layer",           "active",
                                            "position", "rotation", "scale",           "components",
                                            "children", "template", "keepAcrossLoads", "comment"};
    for (auto& [k, _] : j.items())
      if (!keys.count(k)) fail(path + "/" + k, "unknown key of an object");
    Blueprint bp;
    if (j.contains("template")) {
      if (!j["template"].is_string()) fail(path + "/template", "expected a template name");
      const std::string t = j["template"].get<std::string>();
      if (!root_.contains("templates") || !root_["templates"].contains(t))
        fail(path + "/template", "unknown template '" + t + "'");
      // A copy, so the keys below change this object and not the stored template. Child blueprints
      // are shared by pointer, and children listed here are appended after the inherited ones.
      bp = *templateBlueprint(t, chain);
      bp.templateName = t;
    }
    // Names the place of use. Inherited components and children keep the paths they have in the
    // template.
    bp.jsonPath = path;
    if (j.contains("name")) bp.name = str(j["name"], path + "/name");
    // An empty string counts as missing. A copy already carries the name from its template, so
    // templateName is used only when the copy says "name": "". A definition not based on a
    // template falls back to its own key, and an object with neither fails.
    if (bp.name.empty()) {
      const std::string& fallback = bp.templateName.empty() ? definedTemplate : bp.templateName;
      if (fallback.empty()) fail(path + "/name", "missing: every object needs a name");
      bp.name = fallback;
    }
    // From here on, an absent key leaves the value of the template, or the default of Blueprint
    // where there is no template.
    if (j.contains("tag")) bp.tag = str(j["tag"], path + "/tag");
    if (j.contains("layer")) {
      // Compared at full width: 2^32 + 3 must not pass as layer 3.
      if (!j["layer"].is_number_integer() || j["layer"].get<int64_t>() < 0 || j["layer"].get<int64_t>() > 31)
        fail(path + "/layer", "expected an integer layer 0 to 31");
      bp.layer = j["layer"].get<int>();
    }
    if (j.contains("active")) bp.active = boolean(j["active"], path + "/active");
    if (j.contains("keepAcrossLoads")) bp.keepAcrossLoads = boolean(j["keepAcrossLoads"], path + "/keepAcrossLoads");
    if (j.contains("position")) bp.position = vec(j["position"], path + "/position");
    if (j.contains("rotation")) bp.rotation = fromEuler(vec(j["rotation"], path + "/rotation"));
    if (j.contains("scale")) bp.scale = vec(j["scale"], path + "/scale");
    if (j.contains("components")) {
      const json& cs = j["components"];
      if (!cs.is_array()) fail(path + "/components", "expected a list of components");
      for (size_t i = 0; i < cs.size(); ++i) component(bp, cs[i], path + "/components/" + std::to_string(i));
    }
    if (j.contains("children")) {
      const json& ch = j["children"];
      if (!ch.is_array()) fail(path + "/children", "expected a list of objects");
      // The chain goes on into the children, because a template with a copy of itself among its
      // children would also recurse without end.
      for (size_t i = 0; i < ch.size(); ++i)
        bp.children.push_back(
            std::make_shared<Blueprint>(objectWith(ch[i], path + "/children/" + std::to_string(i), chain)));
    }
    return bp;
  }

  // A component entry; over a template, an entry of a type the template has already merges its
  // fields into that component instead of adding a second one.
  void component(Blueprint& bp, const json& c, const std::string& path) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
      fail(path, "expected a component {\"type\": \"Name\", fields...}");
    const std::string type = c["type"].get<std::string>();
    const ComponentType* t = ComponentRegistry::instance().find(type);
    if (!t) fail(path + "/type", "unknown component '" + type + "'");
    // A copy to cut down: once type, enabled and comment are erased, only the component's own
    // fields remain.
    json fields = c;
    fields.erase("type");
    bool enabled = true;
    if (fields.contains("enabled")) {
      enabled = boolean(fields["enabled"], path + "/enabled");
      fields.erase("enabled");
    }
    fields.erase("comment");
    // At this point templateName is set only if the entry has a "template" key. Without one, two
    // entries of the same type give two components.
    if (!bp.templateName.empty())
      for (auto& existing : bp.components)
        if (existing.type == t) {
          // Only top-level keys are merged: over {"a": 1, "b": {"x": 1, "y": 2}}, an entry with
          // {"b": {"x": 5}} keeps a at 1 but leaves b as {"x": 5}, without y.
          existing.fields.update(fields);
          // The local flag defaults to true, so c is asked whether the entry gave one. Otherwise
          // changing a single field would switch on a component that the template has off.
          existing.enabled = c.contains("enabled") ? enabled : existing.enabled;
          existing.jsonPath = path;
          return;
        }
    bp.components.push_back({t, std::move(fields), enabled, path});
  }

  // This helper and the next two check the type before get(), whose own exception would name
  // neither the file nor the path.
  std::string str(const json& v, const std::string& path) const {
    if (!v.is_string()) fail(path, "expected a string");
    return v.get<std::string>();
  }
  bool boolean(const json& v, const std::string& path) const {
    if (!v.is_boolean()) fail(path, "expected true or false");
    return v.get<bool>();
  }
  vec3 vec(const json& v, const std::string& path) const {
    // The size test has to come before the elements are read, since indexing a const array past
    // its end is undefined.
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
      fail(path, "expected a list of 3 numbers");
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
  }

  std::string file_;
  // Not a copy: the document must outlive the parser.
  const json& root_;
  SceneData* data_ = nullptr;
};

}  // namespace

std::shared_ptr<const SceneData> parseSceneText(const std::string& text, const std::string& fileLabel) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    // Turn the byte offset into a line and column a person can find.
    size_t line = 1, col = 1;
    // The second bound keeps the loop inside the text when the parser reports a position past its
    // end, as it can for input that is cut short.
    for (size_t i = 0; i < e.byte && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    throw SceneError(fileLabel, "",
                     "JSON syntax error at line " + std::to_string(line) + ", column " + std::to_string(col) + ": " +
                         e.what());
  } catch (const json::exception& e) {
    // Well-formed text the parser still cannot hold, such as a number beyond the range of a double.
    throw SceneError(fileLabel, "", std::string("JSON that cannot be read: ") + e.what());
  }
  return Parser(fileLabel, root).run();
}

// The one shared set of readers, created at the first call. A reader that was never filled in
// tests as false, and Parser::run() then rejects a scene that has its section.
SceneSectionReaders& SceneSectionReaders::instance() {
  static SceneSectionReaders readers;
  return readers;
}

std::shared_ptr<const SceneData> parseSceneFile(const std::string& path) {
  std::string text, why;
  if (!readAsset(path, text, &why)) throw SceneError(path, "", "cannot open the scene file");
  return parseSceneText(text, path);
}

}  // namespace egg
