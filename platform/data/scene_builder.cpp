/*
 * Turns parsed blueprints into live objects and components of a Scene, in two passes. The first
 * creates each object tree depth first and fills component fields through a Reflector, queuing
 * references to objects and components in pending_. The second looks those up by path once the
 * trees stand, starting from the referring object's own root or from roots_, which buildScene and
 * buildCopy fill before they build. A bad value throws SceneError through fail(); what was
 * appended to scene_.objects_ since the start is then dropped, and a scene load rethrows while a
 * template copy logs and returns null.
 */
#include "platform/data/scene_builder.hpp"

#include <set>

#include "platform/core/component_registry.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene.hpp"
#include "platform/data/scene_error.hpp"

namespace egg {

using nlohmann::json;

namespace {

const char* kindOf(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "a list";
    case json::value_t::object: return "an object";
    case json::value_t::number_float: return "a number";
    // Signed and unsigned integers are separate types in the JSON library; both end up here.
    default: return "an integer";
  }
}

std::string found(const json& j) { return std::string(", found ") + kindOf(j); }

// Checked before any element is converted, so a wrong length or a stray string is reported with
// its JSON path and not as a conversion error of the JSON library.
bool numbers(const json& j, size_t n) {
  if (!j.is_array() || j.size() != n) return false;
  for (auto& v : j)
    if (!v.is_number()) return false;
  return true;
}

}  // namespace

// Walks a component's fields and fills them from its blueprint; references wait until the
// whole tree exists.
class FieldLoader final : public Reflector {
public:
  // Keeps references to the builder and the blueprint, so a loader must not outlive either;
  // loadFields makes one on the stack for each component.
  FieldLoader(SceneBuilder& b, const ComponentBlueprint& cb, GameObject* root) : b_(b), cb_(cb), root_(root) {}

  void onField(const char* name, FieldPtr field, const FieldRule& rule) override {
    // Every copy of a template loads its fields: the path is written into one buffer kept for
    // its storage (nothing here loads fields within fields), and only names are counted.
    static thread_local std::string path;
    path.assign(cb_.jsonPath).append("/").append(name);
    auto it = cb_.fields.find(name);
    // An optional field that is not given is left untouched, so it keeps the value the component
    // was made with.
    if (it == cb_.fields.end()) {
      if (rule.required) b_.fail(path, "missing: this field must be given");
      return;
    }
    ++given_;
    const json& v = *it;
    // The pointer type held in the variant picks the load overload, so a new kind of field needs
    // an overload here as well as a place in FieldPtr.
    std::visit([&](auto* p) { load(p, v, path, rule); }, field);
  }

  // Each given key matched one declared field, unless a key is unknown (or a class declares a
  // name twice): only then are the declared names gathered to find it.
  void finish(Component& c) {
    // With keys "speed" and "sped" and only "speed" declared, given_ is 1 against 2 keys, so the
    // search below runs and names "sped".
    if (given_ == cb_.fields.size()) return;
    struct Names final : Reflector {
      std::set<std::string, std::less<>> names;
      void onField(const char* name, FieldPtr, const FieldRule&) override { names.insert(name); }
    } declared;
    c.reflect(declared);
    for (auto& [k, _] : cb_.fields.items())
      if (!declared.names.count(k)) b_.fail(cb_.jsonPath + "/" + k, "unknown field of " + cb_.type->name);
  }

private:
  // Callers convert the value right after this without testing again: they rely on fail()
  // throwing, so a mismatch does not reach the conversion.
  void expect(bool ok, const std::string& path, const std::string& what, const json& v) {
    if (!ok) b_.fail(path, "expected " + what + found(v));
  }
  void count(size_t n, const std::string& path, const FieldRule& rule) {
    // A negative minCount means no minimum; the test also keeps it from turning into a huge size_t
    // in the cast.
    if (rule.minCount >= 0 && n < static_cast<size_t>(rule.minCount))
      b_.fail(path, "expected at least " + std::to_string(rule.minCount) + " entries, found " + std::to_string(n));
  }
  void load(bool* p, const json& v, const std::string& path, const FieldRule&) {
    expect(v.is_boolean(), path, "a boolean", v);
    *p = v.get<bool>();
  }
  void load(int* p, const json& v, const std::string& path, const FieldRule&) {
    // The JSON type decides, not the value: 2 is accepted, 2.0 is a float and is refused. Float
    // fields take both.
    expect(v.is_number_integer(), path, "an integer", v);
    *p = v.get<int>();
  }
  void load(float* p, const json& v, const std::string& path, const FieldRule&) {
    expect(v.is_number(), path, "a number", v);
    *p = v.get<float>();
  }
  void load(std::string* p, const json& v, const std::string& path, const FieldRule& rule) {
    expect(v.is_string(), path, "a string", v);
    *p = v.get<std::string>();
    if (rule.required && p->empty()) b_.fail(path, "expected a non-empty string");
  }
  // Writes N floats from `out` on, so callers pass the address of x and rely on the vector's
  // components lying next to each other.
  template <int N>
  void loadVec(float* out, const json& v, const std::string& path) {
    expect(numbers(v, N), path, "a list of " + std::to_string(N) + " numbers", v);
    for (int i = 0; i < N; ++i) out[i] = v[i].get<float>();
  }
  void load(vec2* p, const json& v, const std::string& path, const FieldRule&) { loadVec<2>(&p->x, v, path); }
  void load(vec3* p, const json& v, const std::string& path, const FieldRule&) { loadVec<3>(&p->x, v, path); }
  void load(vec4* p, const json& v, const std::string& path, const FieldRule&) { loadVec<4>(&p->x, v, path); }
  void load(quat* p, const json& v, const std::string& path, const FieldRule&) {
    // Rotations are written as three Euler angles, not as four quaternion components.
    vec3 e;
    loadVec<3>(&e.x, v, path);
    *p = fromEuler(e);
  }
  void load(std::vector<vec3>* p, const json& v, const std::string& path, const FieldRule& rule) {
    expect(v.is_array(), path, "a list of points", v);
    p->resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) loadVec<3>(&(*p)[i].x, v[i], path + "/" + std::to_string(i));
    count(p->size(), path, rule);
  }
  void load(std::vector<std::string>* p, const json& v, const std::string& path, const FieldRule& rule) {
    expect(v.is_array(), path, "a list of strings", v);
    p->clear();
    for (size_t i = 0; i < v.size(); ++i) {
      expect(v[i].is_string(), path + "/" + std::to_string(i), "a string", v[i]);
      p->push_back(v[i].get<std::string>());
    }
    count(p->size(), path, rule);
  }
  // Checks only the shape of a reference and queues it with the address of its field. That address
  // must stay valid until resolveAll, so lists of references get their full size before their
  // entries are queued. A null for an optional field queues nothing and leaves the field as it is.
  void refLater(FieldPtr f, const json& v, const std::string& path, const FieldRule& rule) {
    if (v.is_null()) {
      if (rule.required) b_.fail(path, "expected a reference, found null");
      return;
    }
    expect(v.is_object() && v.contains("ref") && v["ref"].is_string(), path, "a reference {\"ref\": \"path\"}", v);
    for (auto& [k, _] : v.items())
      if (k != "ref" && k != "component") b_.fail(path + "/" + k, "unknown key of a reference");
    b_.pending_.push_back({f, v, path, root_});
  }
  void load(ObjectRef* p, const json& v, const std::string& path, const FieldRule& rule) { refLater(p, v, path, rule); }
  void load(ComponentRefBase* p, const json& v, const std::string& path, const FieldRule& rule) {
    refLater(p, v, path, rule);
  }
  void load(std::vector<ObjectRef>* p, const json& v, const std::string& path, const FieldRule& rule) {
    expect(v.is_array(), path, "a list of references", v);
    p->assign(v.size(), ObjectRef{});
    // Entries are loaded as required, whatever the rule of the list itself: a null inside the list
    // is an error. The -1 sets no minimum count.
    for (size_t i = 0; i < v.size(); ++i) refLater(&(*p)[i], v[i], path + "/" + std::to_string(i), FieldRule{true, -1});
    count(p->size(), path, rule);
  }
  void loadTemplate(TemplateRef* p, const json& v, const std::string& path, const FieldRule& rule) {
    if (v.is_null() && !rule.required) return;
    expect(v.is_object() && v.size() == 1 && v.contains("template") && v["template"].is_string(), path,
           "a template {\"template\": \"name\"}", v);
    const std::string name = v["template"].get<std::string>();
    if (!b_.data_) b_.fail(path, "templates are only known while a scene is loaded");
    auto it = b_.data_->templates.find(name);
    if (it == b_.data_->templates.end()) b_.fail(path + "/template", "unknown template '" + name + "'");
    // Only the blueprint is bound and nothing is built from it here, so a template may name itself
    // or one that comes later without recursion.
    p->blueprint = it->second;
    p->name = name;
  }
  void load(TemplateRef* p, const json& v, const std::string& path, const FieldRule& rule) {
    loadTemplate(p, v, path, rule);
  }
  void load(std::vector<TemplateRef>* p, const json& v, const std::string& path, const FieldRule& rule) {
    expect(v.is_array(), path, "a list of templates", v);
    p->assign(v.size(), TemplateRef{});
    for (size_t i = 0; i < v.size(); ++i)
      loadTemplate(&(*p)[i], v[i], path + "/" + std::to_string(i), FieldRule{true, -1});
    count(p->size(), path, rule);
  }
  void load(EventList* p, const json& v, const std::string& path, const FieldRule& rule) {
    expect(v.is_array(), path, "a list of {\"target\": reference, \"method\": name}", v);
    p->clear();
    p->resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      const std::string ip = path + "/" + std::to_string(i);
      const json& e = v[i];
      expect(e.is_object() && e.contains("target") && e.contains("method") && e["method"].is_string(), ip,
             "{\"target\": reference, \"method\": name}", e);
      (*p)[i].method = e["method"].get<std::string>();
      refLater(&(*p)[i].ref, e["target"], ip + "/target", FieldRule{true, -1});
      // The entry just queued is this one: the target is required, so refLater either pushed it or
      // threw. The method is added after its check for unknown keys, which would refuse "method",
      // and resolveRef uses it to check the chosen component.
      b_.pending_.back().value["method"] = (*p)[i].method;
    }
    count(p->size(), path, rule);
  }

  void load(NamedAssetRef* p, const json& v, const std::string& path, const FieldRule& rule) {
    if (v.is_null() && !rule.required) return;
    const std::string kind = p->kindLabel();
    expect(v.is_string(), path, "the name of a " + kind, v);
    if (!p->bind(v.get<std::string>())) b_.fail(path, "unknown " + kind + " '" + p->name() + "'");
  }

  SceneBuilder& b_;
  const ComponentBlueprint& cb_;
  GameObject* root_;
  size_t given_ = 0;
};

// Without data of its own the builder uses the scene's, and an empty file name is taken from that
// data, so errors can name a source. Both may still be missing; loading a template field then
// fails.
SceneBuilder::SceneBuilder(Scene& scene, const SceneData* data, std::string file)
    : scene_(scene), data_(data ? data : scene.data()), file_(std::move(file)) {
  if (file_.empty() && data_) file_ = data_->file;
}

void SceneBuilder::fail(const std::string& jsonPath, const std::string& what) const {
  throw SceneError(file_, jsonPath, what);
}

// Builds one object and, recursively, its children. The object joins the scene before anything in
// it can fail, so that discard() finds it by index. `root` is null only for the top object, which
// then serves as the start of "./" paths for everything below it.
GameObject* SceneBuilder::build(const Blueprint& bp, Transform* parent, GameObject* root) {
  GameObject& g = *scene_.objects_.emplace_back(std::make_unique<GameObject>(scene_, bp.name));
  scene_.structureChanged();
  if (!root) root = &g;
  g.setTag(bp.tag);
  g.setLayer(bp.layer);
  g.activeSelf_ = bp.active;
  g.survives_ = bp.keepAcrossLoads;
  g.templateName_ = bp.templateName;
  if (parent) {
    // The link has two halves, the child's parent pointer and the parent's list; both must be set,
    // since find() goes down the list and top() goes up the pointers. The blueprint's pose is
    // already relative to the parent and is set as it stands.
    g.transform().setParentPointer(parent);
    parent->children_.push_back(&g.transform());
  }
  g.transform().setLocalPosition(bp.position);
  g.transform().setLocalRotation(bp.rotation);
  g.transform().setLocalScale(bp.scale);
  for (const auto& cb : bp.components) {
    std::unique_ptr<Component> c = cb.type->make();
    c->object_ = &g;
    c->type_ = cb.type;
    c->enabled_ = cb.enabled;
    // Owner, type and enabled state are in place before the fields load. Components are held by
    // pointer, so growth of this list does not move the fields whose addresses wait in pending_.
    Component& added = *g.components_.emplace_back(std::move(c));
    loadFields(added, cb, root);
  }
  for (const auto& child : bp.children) build(*child, &g.transform(), root);
  return &g;
}

// The order matters: finish() needs the count that reflect() gathered, and checkScene() sees the
// loaded values. References to objects and components are not yet resolved at that point, so
// checkScene() cannot rely on them.
void SceneBuilder::loadFields(Component& c, const ComponentBlueprint& cb, GameObject* root) {
  FieldLoader loader(*this, cb, root);
  c.reflect(loader);
  loader.finish(c);
  if (data_)
    if (std::string problem = c.checkScene(*data_); !problem.empty()) fail(cb.jsonPath, problem);
}

// Follows a path of object names down the tree. "./Arm/Hand" starts at `root` and goes to its
// child Arm, then to Hand; "." and "./" give `root` itself. "Level/Door" looks for a living object
// named Level in roots_, then for its child Door. The first of several roots with the same name
// wins.
GameObject* SceneBuilder::resolvePath(const std::string& path, GameObject* root, const std::string& jsonPath) {
  if (path.empty()) fail(jsonPath, "expected a path, found an empty string");
  std::string_view rest = path;
  GameObject* cur = nullptr;
  if (rest == "." || rest.rfind("./", 0) == 0) {
    cur = root;
    rest = rest.size() > 2 ? rest.substr(2) : std::string_view{};
  } else {
    auto slash = rest.find('/');
    std::string_view head = rest.substr(0, slash);
    for (GameObject* r : roots_)
      if (r->alive() && r->name() == head) {
        cur = r;
        break;
      }
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
  }
  // Each turn takes one name; a name that is not found leaves cur null, which ends the loop and is
  // reported below.
  while (cur && !rest.empty()) {
    auto slash = rest.find('/');
    Transform* t = cur->transform().find(rest.substr(0, slash));
    cur = t ? &t->gameObject() : nullptr;
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
  }
  if (!cur) fail(jsonPath + "/ref", "no object at path '" + path + "'");
  return cur;
}

void SceneBuilder::resolveRef(PendingRef& p) {
  GameObject* target = resolvePath(p.value["ref"].get<std::string>(), p.root, p.jsonPath);
  if (auto* o = std::get_if<ObjectRef*>(&p.field)) {
    if (p.value.contains("component")) fail(p.jsonPath + "/component", "an object reference names no component");
    **o = ObjectRef(target);
    return;
  }
  auto* cref = std::get<ComponentRefBase*>(p.field);
  std::string wanted;
  if (p.value.contains("component")) {
    if (!p.value["component"].is_string()) fail(p.jsonPath + "/component", "expected a component type name");
    wanted = p.value["component"].get<std::string>();
    if (!ComponentRegistry::instance().find(wanted))
      fail(p.jsonPath + "/component", "unknown component '" + wanted + "'");
  }
  // The first component that passes both tests is taken, in the order the blueprint lists them. A
  // named component must still be of a type the field accepts, and with no name the field's type
  // alone decides.
  Component* pick = nullptr;
  for (auto& c : target->components()) {
    if (!wanted.empty() && c->typeName() != wanted) continue;
    if (cref->accepts(c.get())) {
      pick = c.get();
      break;
    }
  }
  if (!pick)
    fail(p.jsonPath, "object '" + target->path() + "' has no " +
                         (wanted.empty() ? std::string("component of the field's type") : "component " + wanted) +
                         " of the field's type");
  // Present only on event targets, where load() added it: a misspelt method name fails while
  // building, not when the event is fired.
  if (p.value.contains("method")) {
    const std::string m = p.value["method"].get<std::string>();
    if (!pick->type().hasMethod(m))
      fail(p.jsonPath, "component " + pick->typeName() + " has no method '" + m + "' callable by name");
  }
  cref->assign(pick);
}

void SceneBuilder::resolveAll() {
  for (auto& p : pending_) resolveRef(p);
  // Reached only if every reference resolved; after a throw the callers' discard() empties the
  // list.
  pending_.clear();
}

// Drops everything from firstIndex to the end, so nothing that should stay may be appended while a
// build runs. The pending references go too, as they point into fields of the components freed
// here.
void SceneBuilder::discard(size_t firstIndex) {
  // Nothing built here ran a hook: the objects can simply go.
  auto& objs = scene_.objects_;
  for (size_t i = firstIndex; i < objs.size(); ++i) objs[i]->markDestroyed();
  objs.erase(objs.begin() + static_cast<long>(firstIndex), objs.end());
  pending_.clear();
}

// The roots are gathered before the copy is built, so the copy is not among them: its absolute
// paths reach objects already placed, and its own parts are reached through "./".
GameObject* SceneBuilder::buildCopy(const Blueprint& bp) {
  const size_t first = scene_.objects_.size();
  sceneLoad_ = false;
  roots_.clear();
  for (auto& o : scene_.objects_)
    if (o->alive() && !o->transform().parent() && o->placed_) roots_.push_back(o.get());
  try {
    GameObject* g = build(bp, nullptr, nullptr);
    resolveAll();
    return g;
  } catch (const SceneError& e) {
    logLine(std::string("copy of template '") + bp.templateName + "' failed: " + e.what());
    discard(first);
    return nullptr;
  }
}

// Objects that survive the load come first in roots_, so they win over new ones of the same name.
// The returned pointers are the top objects in data order; the scene owns them.
std::vector<GameObject*> SceneBuilder::buildScene(const SceneData& data) {
  data_ = &data;
  file_ = data.file;
  sceneLoad_ = true;
  const size_t first = scene_.objects_.size();
  roots_.clear();
  for (auto& o : scene_.objects_)
    if (o->alive() && !o->transform().parent() && o->survives_) roots_.push_back(o.get());
  std::vector<GameObject*> built;
  try {
    for (auto& bp : data.objects) {
      GameObject* g = build(*bp, nullptr, nullptr);
      built.push_back(g);
      // References wait until after this loop, so the first object may refer to the last.
      roots_.push_back(g);
    }
    resolveAll();
    // Checked once the scene exists, so a template may refer to its objects by absolute path.
    checkTemplates(data);
  } catch (...) {
    discard(first);
    throw;
  }
  return built;
}

// Builds each template once and throws the result away, so that a bad field or path fails the
// scene load and not a later copy. It uses the roots_ that buildScene gathered, and each trial is
// discarded before the next, so templates do not see one another's objects.
void SceneBuilder::checkTemplates(const SceneData& data) {
  data_ = &data;
  file_ = data.file;
  for (auto& [name, bp] : data.templates) {
    const size_t first = scene_.objects_.size();
    try {
      build(*bp, nullptr, nullptr);
      resolveAll();
    } catch (...) {
      discard(first);
      throw;
    }
    discard(first);
  }
}

}  // namespace egg
