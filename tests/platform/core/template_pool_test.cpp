// Parked template copies: a copy taken from the pool is the copy a new build would give, handles
// to the copy it was stay empty, and only copies still shaped as the template made them return.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/field_json.hpp"
#include "platform/core/routine_scheduler.hpp"
#include "platform/core/scene.hpp"
#include "platform/data/blueprint.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "tests/support/game_harness.hpp"
#include "tests/support/heap_counter.hpp"

namespace egg {
namespace {

using nlohmann::json;

// Everything a copy holds that a new one is built with, in build order.
json snapshot(GameObject& root) {
  json out = json::array();
  // Breadth-first walk by index: children are appended while the loop runs, and a push_back may
  // move the vector's storage under an iterator. Two snapshots of like trees list their objects in
  // the same order, so they compare entry by entry.
  std::vector<GameObject*> order{&root};
  for (size_t i = 0; i < order.size(); ++i) {
    GameObject& g = *order[i];
    const Transform& t = g.transform();
    json o = {{"name", g.name()},
              {"path", g.path()},
              {"tag", g.tag()},
              {"layer", g.layer()},
              {"alive", g.alive()},
              {"active", g.activeSelf()},
              {"activeInHierarchy", g.activeInHierarchy()},
              {"children", t.children().size()},
              {"local",
               {t.localPosition().x, t.localPosition().y, t.localPosition().z, t.localRotation().w, t.localRotation().x,
                t.localRotation().y, t.localRotation().z, t.localScale().x}},
              {"versions", {t.version(), t.placeVersion(), t.descendantVersion()}}};
    // An object without components gets no "components" key, the same in both snapshots. Routines
    // are noted too, so one still running from a copy's former life shows as a difference.
    for (auto& c : g.components())
      o["components"].push_back({{"type", c->typeName()},
                                 {"enabled", c->enabled()},
                                 {"created", c->created()},
                                 {"started", c->started()},
                                 {"routines", g.scene().routines().runningOf(c.get())},
                                 {"fields", componentFieldsToJson(*c)}});
    out.push_back(o);
    for (Transform* k : t.children()) order.push_back(&k->gameObject());
  }
  return out;
}

// Changes every field a template sets, so a copy that kept any of it would show.
struct Scramble final : Reflector {
  void onField(const char*, FieldPtr f, const FieldRule&) override {
    std::visit([](auto* p) { change(p); }, f);
  }
  static void change(bool* p) { *p = !*p; }
  static void change(int* p) { *p += 7; }
  static void change(float* p) { *p += 3.5f; }
  // The added text has 38 characters, more than the inline buffer of the common std::string
  // implementations holds, so the field gets heap storage as well as another value.
  static void change(std::string* p) { p->append(" changed at length beyond a short text"); }
  static void change(vec3* p) { *p += vec3(1.f, 2.f, 3.f); }
  static void change(ObjectRef* p) { p->reset(); }
  static void change(ComponentRefBase* p) { p->reset(); }
  static void change(std::vector<vec3>* p) { p->push_back(vec3(9.f)); }
  static void change(std::vector<std::string>* p) { p->push_back("more"); }
  static void change(std::vector<ObjectRef>* p) { p->clear(); }
  static void change(EventList* p) { p->clear(); }
  // The plain overloads above win on an exact match, so a field kind without one lands here and
  // stays as it is. A new kind needs its own overload to be scrambled.
  template <class T>
  static void change(T*) {}
};

// Same walk as snapshot(). setLocalScale() also raises the transform's version, which snapshot()
// records, so a returning copy must have its counters back as well as its values.
void scramble(GameObject& root) {
  std::vector<GameObject*> order{&root};
  for (size_t i = 0; i < order.size(); ++i) {
    GameObject& g = *order[i];
    g.setName(g.name() + " renamed");
    g.setTag("Scrambled");
    g.setLayer(g.layer() + 1);
    g.transform().setLocalScale(vec3(2.f));
    Scramble s;
    for (auto& c : g.components()) c->reflect(s);
    for (Transform* k : g.transform().children()) order.push_back(&k->gameObject());
  }
}

struct PooledGame : test::GameHarness {
  PooledGame() {
    start();
    frames(2);
  }
  TemplateRef ref(const std::string& name) {
    TemplateRef t;
    t.blueprint = scene().data()->templates.at(name);
    t.name = name;
    return t;
  }
  // The pose is fixed because snapshots hold the local position and rotation: copies placed
  // differently would not compare equal. The quaternion has w first, so it is no turn.
  GameObject* copy(const TemplateRef& t) {
    return scene().instantiate(t, vec3(0.f, 40.f, 0.f), quat(1.f, 0.f, 0.f, 0.f));
  }
  // destroy() leaves the storage for later; collectDestroyed() deals with it now, without running
  // a frame. The pool counts are right to read after this call.
  void destroy(GameObject& g) {
    scene().destroy(g);
    scene().collectDestroyed();
  }
};

class PooledCopyOf : public ::testing::TestWithParam<const char*> {};

TEST_P(PooledCopyOf, IsTheCopyANewBuildGives) {
  PooledGame game;
  const TemplateRef t = game.ref(GetParam());
  // With 0 parked, the first copy is a new build and its return makes 1, which is parked + 1. With
  // 1 parked it would be taken from the pool, the count would go 1, 0, 1, and the check for 2
  // below would fail. So that check also shows that fresh describes a new build.
  const size_t parked = game.scene().pool().parkedCopies(t);
  GameObject* first = game.copy(t);
  ASSERT_NE(first, nullptr);
  const json fresh = snapshot(*first);
  game.frames(3);
  // A copy may have ended itself within the three frames. It is parked by then, and scrambling it
  // would alter the waiting copy. Asking alive() through the old pointer relies on a parked copy
  // keeping its memory.
  if (first->alive()) {
    scramble(*first);
    game.destroy(*first);
  }
  ASSERT_EQ(game.scene().pool().parkedCopies(t), parked + 1);
  GameObject* again = game.copy(t);
  EXPECT_EQ(again, first) << "the parked copy is the one taken";
  // json::diff() gives a JSON Patch, the operations that turn the first value into the second. An
  // empty list means equal; otherwise the message shows the paths that differ, cut at 2000
  // characters.
  const json patch = json::diff(fresh, snapshot(*again));
  EXPECT_TRUE(patch.empty()) << patch.dump().substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(GameTemplates, PooledCopyOf,
                         ::testing::Values("pieceSteps", "pieceRing", "pieceGap", "pieceSpiral", "pieceZigzag",
                                           "pieceNarrow", "pieceSparse", "pieceLedges", "pieceLast", "coin", "bigCoin",
                                           "badCoin", "coinEffect", "bigCoinEffect", "badCoinEffect", "explosionEffect",
                                           "bomb", "door", "wallSpike", "eyeMonster", "wallFire", "breakingPlatform"));

// Templates whose renderer tints its own copy of the material from its first frame on (a
// flame's glow, a bomb's blink): a prepared copy has that copy's storage ready.
struct Tinted {
  const char* templateName;
  const char* tinter;  // the component that tints its object's renderer
};

// Depth-first search for the component with this type name. The renderer is taken from that same
// object, not from its parent or children; null when the search finds none.
MeshRenderer* rendererTintedBy(GameObject& g, std::string_view tinter) {
  for (auto& c : g.components())
    if (c->typeName() == tinter) return g.getComponent<MeshRenderer>();
  for (Transform* k : g.transform().children())
    if (MeshRenderer* r = rendererTintedBy(k->gameObject(), tinter)) return r;
  return nullptr;
}

class TintedCopyOf : public ::testing::TestWithParam<Tinted> {};

TEST_P(TintedCopyOf, TakesItsOwnMaterialWithoutTheHeapAndStartsUntinted) {
  PooledGame game;
  const TemplateRef t = game.ref(GetParam().templateName);
  game.scene().prepareCopies(t, 1);
  GameObject* copy = game.copy(t);
  ASSERT_NE(copy, nullptr);
  MeshRenderer* look = rendererTintedBy(*copy, GetParam().tinter);
  ASSERT_NE(look, nullptr);
  EXPECT_FALSE(look->hasOwnMaterial()) << "a taken copy wears the shared material, as a new build does";
  const Material& shared = *look->sharedMaterial();
  // Read right before and after material(), so nothing else is measured. The first material() call
  // gives the renderer its own copy, which must fit into storage set aside by prepareCopies().
  const uint64_t before = test::heapAllocations();
  Material& own = look->material();
  const uint64_t made = test::heapAllocations() - before;
  EXPECT_EQ(own.name, shared.name + " (Instance)");
  EXPECT_EQ(own.color(), shared.color());
  EXPECT_EQ(own.colors.size(), shared.colors.size());
  if (test::countingHeapAllocations()) EXPECT_EQ(made, 0u);
}

INSTANTIATE_TEST_SUITE_P(GameTemplates, TintedCopyOf,
                         ::testing::Values(Tinted{"wallFire", "FlameFlicker"}, Tinted{"bomb", "BombFuse"}));

TEST(TemplatePool, HandlesToAParkedCopyStayEmptyWhenItReturns) {
  PooledGame game;
  const TemplateRef t = game.ref("pieceRing");
  GameObject* first = game.copy(t);
  ASSERT_NE(first, nullptr);
  ObjectRef root(first);
  ObjectRef child(&first->transform().children().front()->gameObject());
  Component* part = first->components().front().get();
  LifeView partLife = part->lifeView();
  game.destroy(*first);
  GameObject* again = game.copy(t);
  ASSERT_EQ(again, first);
  // The copy is back at the same address, so a handle that went by address alone would reach it.
  // Handles from the former life must tell the two lives apart.
  EXPECT_FALSE(root);
  EXPECT_FALSE(child);
  EXPECT_TRUE(partLife.expired());
  EXPECT_TRUE(ObjectRef(again)) << "while a new handle reaches the new copy";
  EXPECT_FALSE(again->components().front()->lifeView().expired());
}

TEST(TemplatePool, ACopyChangedInShapeIsFreedNotParked) {
  PooledGame game;
  const TemplateRef t = game.ref("coinEffect");
  GameObject* first = game.copy(t);
  ASSERT_NE(first, nullptr);
  // One component more than the template makes is enough to change the shape. Parked, the collider
  // would turn up on a later copy.
  first->addComponent<BoxCollider>();
  game.destroy(*first);
  EXPECT_EQ(game.scene().pool().parkedCopies(t), 0u);
  GameObject* next = game.copy(t);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->getComponent<BoxCollider>(), nullptr);
}

TEST(TemplatePool, PreparedCopiesWaitWithTheTemplatesTheyName) {
  PooledGame game;
  const TemplateRef piece = game.ref("pieceSteps");
  const size_t live = game.scene().liveObjectCount();
  // Asks for 2 copies of the piece and 3 of the templates it leads to, so the two counts below
  // differ on purpose: 2 for the piece, 3 for coinEffect.
  game.scene().prepareCopies(piece, 2, 3);
  EXPECT_EQ(game.scene().pool().parkedCopies(piece), 2u);
  EXPECT_EQ(game.scene().pool().parkedCopies(game.ref("coinEffect")), 3u) << "a coin's burst";
  EXPECT_EQ(game.scene().liveObjectCount(), live) << "parked copies are not in the scene";
  GameObject* taken = game.copy(piece);
  ASSERT_NE(taken, nullptr);
  EXPECT_TRUE(taken->activeInHierarchy());
  EXPECT_EQ(game.scene().pool().parkedCopies(piece), 1u);
}

TEST(TemplatePool, ALoadedSceneDropsTheParkedCopies) {
  PooledGame game;
  const TemplateRef t = game.ref("coin");
  game.scene().prepareCopies(t, 2);
  ASSERT_EQ(game.scene().pool().parkedCopies(t), 2u);
  game.scene().clearForLoad();
  game.scene().collectDestroyed();
  EXPECT_EQ(game.scene().pool().parkedCopies(t), 0u);
}

}  // namespace
}  // namespace egg
