/*
 * Lets destroyed copies of a template be used again without building them anew. adopt records a
 * fresh copy's objects, poses and field values in a CopyRecord; park gathers its objects as they
 * are destroyed, and the last one in makes the copy available; take then has reset turn it back
 * into what was recorded. Three reflectors do the field work, matching values to fields by
 * position alone, so a component's reflect must offer the same fields in the same order at each
 * call. The record owns an object while it is parked, the scene's list while it is not.
 */
#include "platform/core/template_pool.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <variant>

#include "platform/core/component_registry.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/scene.hpp"

namespace egg {

namespace copy_state {

// Where a reference of a copy's field points: an object (and component) of the copy by its place
// in the copy, or something outside the copy.
struct RefTarget {
  int member = -1;
  int component = -1;
  ObjectRef object;
  Component* outside = nullptr;
  // outside is a bare pointer, followed only while this view has not expired.
  LifeView outsideLife;
};

struct AssetName {
  std::string name;
  bool bound = false;
};

using Binding = std::pair<RefTarget, std::string>;

// A field's value as the template gave it.
using Value = std::variant<bool, int, float, std::string, vec2, vec3, vec4, quat, RefTarget, TemplateRef,
                           std::vector<TemplateRef>, std::vector<RefTarget>, std::vector<std::string>,
                           std::vector<vec3>, std::vector<Binding>, AssetName>;

// A field's storage, carried over the remaking of its component so filling it again reuses it.
using Storage = std::variant<std::monostate, std::string, TemplateRef, std::vector<TemplateRef>, std::vector<ObjectRef>,
                             std::vector<std::string>, std::vector<vec3>, EventList>;

}  // namespace copy_state

using namespace copy_state;

// What one copy looked like when adopted. members runs depth first from the root at 0, so a
// parent's index is lower than its children's.
struct CopyRecord {
  struct Member {
    GameObject* object = nullptr;
    // Set while the object is parked; null while the scene's list owns it, which is how drop and
    // clear tell the two apart.
    std::unique_ptr<GameObject> parked;
    int parent = -1;
    std::string name;
    std::string tag;
    std::string templateName;
    int layer = 0;
    bool active = true;
    bool survives = false;
    vec3 position{0.f};
    quat rotation{1.f, 0.f, 0.f, 0.f};
    vec3 scale{1.f};
    std::vector<const ComponentType*> types;
    std::vector<bool> enabled;
  };
  std::shared_ptr<const Blueprint> blueprint;
  std::vector<Member> members;
  std::vector<Value> fields;  // every component's, members in order
  std::vector<Storage> storage;
  size_t parkedMembers = 0;
};

namespace {

// Writes field values into the record. References into the copy become indices, so that a restore
// can bind them to the objects' next life.
class Snapshot final : public Reflector {
public:
  Snapshot(const CopyRecord& r, std::vector<Value>& out) : r_(r), out_(out) {}
  void onField(const char*, FieldPtr field, const FieldRule&) override {
    std::visit([&](auto* p) { take(p); }, field);
  }

private:
  int memberOf(const GameObject* g) const {
    for (size_t i = 0; i < r_.members.size(); ++i)
      if (r_.members[i].object == g) return static_cast<int>(i);
    return -1;
  }
  RefTarget target(GameObject* g) const {
    RefTarget t;
    if (!g) return t;
    t.member = memberOf(g);
    if (t.member < 0) t.object = ObjectRef(g);
    return t;
  }
  RefTarget target(Component* c) const {
    RefTarget t;
    if (!c) return t;
    t.member = memberOf(&c->gameObject());
    if (t.member >= 0) {
      auto& comps = c->gameObject().components();
      for (size_t j = 0; j < comps.size(); ++j)
        if (comps[j].get() == c) t.component = static_cast<int>(j);
    } else {
      t.outside = c;
      t.outsideLife = c->lifeView();
    }
    return t;
  }
  template <class T>
  void keep(const T& v) {
    out_.emplace_back(std::in_place_type<T>, v);
  }
  void take(bool* p) { keep(*p); }
  void take(int* p) { keep(*p); }
  void take(float* p) { keep(*p); }
  void take(std::string* p) { keep(*p); }
  void take(vec2* p) { keep(*p); }
  void take(vec3* p) { keep(*p); }
  void take(vec4* p) { keep(*p); }
  void take(quat* p) { keep(*p); }
  void take(ObjectRef* p) { keep(target(p->get())); }
  void take(ComponentRefBase* p) { keep(target(p->getBase())); }
  void take(TemplateRef* p) { keep(*p); }
  void take(std::vector<TemplateRef>* p) { keep(*p); }
  void take(std::vector<ObjectRef>* p) {
    std::vector<RefTarget> v;
    for (auto& o : *p) v.push_back(target(o.get()));
    keep(v);
  }
  void take(std::vector<std::string>* p) { keep(*p); }
  void take(std::vector<vec3>* p) { keep(*p); }
  void take(EventList* p) {
    std::vector<Binding> v;
    for (auto& b : *p) v.emplace_back(target(b.ref.getBase()), b.method);
    keep(v);
  }
  void take(NamedAssetRef* p) { keep(AssetName{p->name(), p->bound()}); }

  const CopyRecord& r_;
  std::vector<Value>& out_;
};

// Moves strings, lists and the like out of a component about to be remade, so their heap memory is
// not lost with it.
class KeepStorage final : public Reflector {
public:
  explicit KeepStorage(std::vector<Storage>& out) : out_(out) {}
  void onField(const char*, FieldPtr field, const FieldRule&) override {
    std::visit([&](auto* p) { take(p); }, field);
  }

private:
  template <class T>
  void take(T* p) {
    // Holds for the types Storage lists. A vec3 or a single ObjectRef adds an empty entry instead,
    // which keeps the positions level with fields.
    if constexpr (std::is_constructible_v<Storage, std::in_place_type_t<T>, T&&> && !std::is_arithmetic_v<T>)
      out_.emplace_back(std::in_place_type<T>, std::move(*p));
    else
      out_.emplace_back();
  }
  std::vector<Storage>& out_;
};

// Fills remade components from the record. The index runs on across components, so one Restore has
// to visit them all in the order they were recorded.
class Restore final : public Reflector {
public:
  Restore(CopyRecord& r, size_t& index) : r_(r), index_(index) {}
  void onField(const char*, FieldPtr field, const FieldRule&) override {
    const Value& v = r_.fields[index_];
    Storage& s = r_.storage[index_];
    ++index_;
    std::visit([&](auto* p) { put(p, v, s); }, field);
  }

private:
  ObjectRef object(const RefTarget& t) const {
    // The object's address stays the same through parking, but its life token is new by now, so
    // the handle has to be made afresh.
    if (t.member >= 0) return ObjectRef(r_.members[t.member].object);
    return t.object;
  }
  Component* component(const RefTarget& t) const {
    if (t.member >= 0) return r_.members[t.member].object->components()[t.component].get();
    return t.outsideLife.expired() ? nullptr : t.outside;
  }
  static void point(ComponentRefBase& ref, Component* c) {
    if (!c || !ref.assign(c)) ref.reset();
  }
  // Takes back the field's own storage, then the template's value into it.
  template <class T>
  static void refill(T* p, const Value& v, Storage& s) {
    *p = std::move(std::get<T>(s));
    *p = std::get<T>(v);
  }
  void put(bool* p, const Value& v, Storage&) { *p = std::get<bool>(v); }
  void put(int* p, const Value& v, Storage&) { *p = std::get<int>(v); }
  void put(float* p, const Value& v, Storage&) { *p = std::get<float>(v); }
  void put(std::string* p, const Value& v, Storage& s) { refill(p, v, s); }
  void put(vec2* p, const Value& v, Storage&) { *p = std::get<vec2>(v); }
  void put(vec3* p, const Value& v, Storage&) { *p = std::get<vec3>(v); }
  void put(vec4* p, const Value& v, Storage&) { *p = std::get<vec4>(v); }
  void put(quat* p, const Value& v, Storage&) { *p = std::get<quat>(v); }
  void put(ObjectRef* p, const Value& v, Storage&) { *p = object(std::get<RefTarget>(v)); }
  void put(ComponentRefBase* p, const Value& v, Storage&) { point(*p, component(std::get<RefTarget>(v))); }
  void put(TemplateRef* p, const Value& v, Storage& s) { refill(p, v, s); }
  void put(std::vector<TemplateRef>* p, const Value& v, Storage& s) { refill(p, v, s); }
  void put(std::vector<ObjectRef>* p, const Value& v, Storage& s) {
    *p = std::move(std::get<std::vector<ObjectRef>>(s));
    const auto& targets = std::get<std::vector<RefTarget>>(v);
    p->resize(targets.size());
    for (size_t i = 0; i < targets.size(); ++i) (*p)[i] = object(targets[i]);
  }
  void put(std::vector<std::string>* p, const Value& v, Storage& s) { refill(p, v, s); }
  void put(std::vector<vec3>* p, const Value& v, Storage& s) { refill(p, v, s); }
  void put(EventList* p, const Value& v, Storage& s) {
    *p = std::move(std::get<EventList>(s));
    const auto& bindings = std::get<std::vector<Binding>>(v);
    p->resize(bindings.size());
    for (size_t i = 0; i < bindings.size(); ++i) {
      (*p)[i].method = bindings[i].second;
      // A reused entry may still hold the old target, so one without a target now is reset, not
      // skipped.
      point((*p)[i].ref, component(bindings[i].first));
    }
  }
  void put(NamedAssetRef* p, const Value& v, Storage&) {
    const auto& a = std::get<AssetName>(v);
    if (a.bound) p->bind(a.name);
  }

  CopyRecord& r_;
  size_t& index_;
};

// Records g and everything under it, g first. A root with children A and B, A having a child C,
// gives root 0, A 1, C 2, B 3, with parents -1, 0, 1, 0.
void collect(GameObject& g, int parent, CopyRecord& r, bool& poolable) {
  const int index = static_cast<int>(r.members.size());
  CopyRecord::Member& m = r.members.emplace_back();
  m.object = &g;
  m.parent = parent;
  m.name = g.name();
  m.tag = g.tag();
  m.templateName = g.templateName();
  m.layer = g.layer();
  m.active = g.activeSelf();
  m.survives = g.survivesSceneLoad();
  m.position = g.transform().localPosition();
  m.rotation = g.transform().localRotation();
  m.scale = g.transform().localScale();
  for (auto& c : g.components()) {
    m.types.push_back(&c->type());
    m.enabled.push_back(c->enabled());
    // One component type that cannot be remade keeps the whole copy out of the pool.
    if (!c->type().remake) poolable = false;
  }
  // Comes last because the recursion grows members, after which m may dangle.
  for (Transform* k : g.transform().children()) collect(k->gameObject(), index, r, poolable);
}

}  // namespace

TemplatePool::TemplatePool(Scene& scene) : scene_(scene) {}

TemplatePool::~TemplatePool() = default;

void TemplatePool::adopt(GameObject& root, const TemplateRef& t) {
  auto r = std::make_unique<CopyRecord>();
  // Holding the blueprint keeps its address valid as the key in parked_.
  r->blueprint = t.blueprint;
  bool poolable = true;
  collect(root, -1, *r, poolable);
  if (!poolable) return;
  // Runs after collect has listed the whole copy; a reference to a member not yet listed would be
  // taken for an outside one.
  for (auto& m : r->members) {
    Snapshot shot(*r, r->fields);
    for (auto& c : m.object->components()) c->reflect(shot);
  }
  r->storage.reserve(r->fields.size());
  for (size_t i = 0; i < r->members.size(); ++i) {
    r->members[i].object->copy_ = r.get();
    r->members[i].object->copyIndex_ = i;
  }
  records_.push_back(std::move(r));
}

// Hands out the copy parked last, or null when none waits; the caller still has to place it.
GameObject* TemplatePool::take(const TemplateRef& t) {
  auto it = parked_.find(t.blueprint.get());
  if (it == parked_.end() || it->second.empty()) return nullptr;
  CopyRecord& r = *it->second.back();
  it->second.pop_back();
  reset(r);
  return r.members.front().object;
}

// Takes three passes over the members: object state and hierarchy, components remade, then fields
// filled. The scene's list owns the objects again afterwards.
void TemplatePool::reset(CopyRecord& r) {
  // Objects in the order they were built, so each parent is set up before its children and
  // every pose counter ends where a new copy's does.
  for (auto& m : r.members) {
    GameObject& g = *m.object;
    g.life_ = newLifeToken();
    g.name_ = m.name;
    g.tag_ = m.tag;
    g.templateName_ = m.templateName;
    g.layer_ = m.layer;
    g.activeSelf_ = m.active;
    g.activeInHierarchy_ = false;
    g.survives_ = m.survives;
    g.placed_ = false;
    Transform& tr = g.transform_;
    tr.localPosition_ = vec3(0.f);
    tr.localRotation_ = quat(1.f, 0.f, 0.f, 0.f);
    tr.localScale_ = vec3(1.f);
    tr.parent_ = nullptr;
    tr.children_.clear();
    // The counters restart, so the cached World must too: world() compares versions and could
    // otherwise return a pose from the previous life.
    tr.version_ = tr.placeVersion_ = tr.descendantVersion_ = 0;
    tr.world_ = Transform::World{};
    if (m.parent >= 0) {
      Transform& p = r.members[static_cast<size_t>(m.parent)].object->transform_;
      tr.setParentPointer(&p);
      // Needs the parent's children_ to be cleared already, which its lower index ensures;
      // siblings come back in their recorded order.
      p.children_.push_back(&tr);
    }
    tr.setLocalPosition(m.position);
    tr.setLocalRotation(m.rotation);
    tr.localRotation_ = m.rotation;  // as the builder left it: normalising again moves the last bits
    tr.setLocalScale(m.scale);
  }
  // Every component remade before any field is filled: references may point across the copy.
  r.storage.clear();
  KeepStorage keep(r.storage);
  for (auto& m : r.members) {
    auto& comps = m.object->components_;
    for (size_t j = 0; j < comps.size(); ++j) {
      Component* c = comps[j].get();
      // Must come before remake, which replaces the fields with a new component's.
      c->reflect(keep);
      const ComponentType* type = c->type_;
      type->remake(c);
      c->object_ = m.object;
      c->type_ = type;
      c->enabled_ = m.enabled[j];
    }
  }
  size_t index = 0;
  Restore restore(r, index);
  for (auto& m : r.members)
    for (auto& c : m.object->components_) c->reflect(restore);
  for (auto& m : r.members) scene_.objects_.push_back(std::move(m.parked));
  r.parkedMembers = 0;
  scene_.structureChanged();
}

// g must belong to a record and be out of the scene's list. Objects may arrive in any order, since
// copyIndex_ names the slot; a copy of three is finished by the third.
void TemplatePool::park(std::unique_ptr<GameObject> g) {
  CopyRecord& r = *g->copy_;
  CopyRecord::Member& m = r.members[g->copyIndex_];
  m.parked = std::move(g);
  // finish may free r, so nothing here may touch r or m after it.
  if (++r.parkedMembers == r.members.size()) finish(r);
}

void TemplatePool::parkUnplaced(GameObject& root) {
  CopyRecord* r = root.copy_;
  if (!r) return;
  root.markDestroyed();
  auto& objs = scene_.objects_;
  // Walks backwards so that an erase shifts only entries already looked at; children are found
  // too, as they share the record.
  for (size_t i = objs.size(); i-- > 0;)
    if (objs[i]->copy_ == r) {
      std::unique_ptr<GameObject> g = std::move(objs[i]);
      objs.erase(objs.begin() + static_cast<long>(i));
      park(std::move(g));
    }
  scene_.structureChanged();
}

void TemplatePool::finish(CopyRecord& r) {
  // A copy whose components changed while it lived would not come back as the template made it.
  for (auto& m : r.members) {
    auto& comps = m.parked->components_;
    bool same = comps.size() == m.types.size();
    // With differing counts same starts out false, so the loop never indexes past types.
    for (size_t j = 0; same && j < comps.size(); ++j) same = comps[j]->type_ == m.types[j];
    if (!same) {
      // Frees r and the members being walked, hence the immediate return.
      drop(r);
      return;
    }
  }
  parked_[r.blueprint.get()].push_back(&r);
}

// Ends pooling for this copy: parked objects are freed with the record, while those the scene owns
// just lose their link to it.
void TemplatePool::drop(CopyRecord& r) {
  for (auto& m : r.members)
    if (!m.parked) m.object->copy_ = nullptr;
  auto it = std::find_if(records_.begin(), records_.end(), [&](const auto& p) { return p.get() == &r; });
  if (it != records_.end()) records_.erase(it);
}

size_t TemplatePool::parkedCopies(const TemplateRef& t) const {
  auto it = parked_.find(t.blueprint.get());
  return it == parked_.end() ? 0 : it->second.size();
}

// Reads the recorded fields of one waiting copy, so it adds nothing when none is parked. out is
// added to, not cleared: a field naming A and a list of A and B leave A and B once each.
void TemplatePool::templatesNamedBy(const TemplateRef& t, std::vector<TemplateRef>& out) const {
  auto it = parked_.find(t.blueprint.get());
  if (it == parked_.end() || it->second.empty()) return;
  auto add = [&out](const TemplateRef& n) {
    if (n && std::none_of(out.begin(), out.end(), [&](const TemplateRef& o) { return o.blueprint == n.blueprint; }))
      out.push_back(n);
  };
  for (const Value& v : it->second.front()->fields) {
    if (auto* one = std::get_if<TemplateRef>(&v)) add(*one);
    if (auto* list = std::get_if<std::vector<TemplateRef>>(&v))
      for (const TemplateRef& n : *list) add(n);
  }
}

void TemplatePool::clear() {
  parked_.clear();
  // Copies in the scene drop their pointer before the records are freed; it would dangle
  // otherwise.
  for (auto& r : records_)
    for (auto& m : r->members)
      if (!m.parked) m.object->copy_ = nullptr;
  records_.clear();
}

}  // namespace egg
