// Materials: shared by name, copied per renderer on first tint, defined by scene data.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/log.hpp"
#include "platform/data/scene_error.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/platform_components.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/render_world.hpp"

namespace egg {
namespace {

// Counts the kept log lines that hold both texts, so a message can be tied to the one renderer it
// names.
int linesContaining(const std::string& a, const std::string& b) {
  const auto& l = Log::instance().lines();
  return static_cast<int>(std::count_if(l.begin(), l.end(), [&](const std::string& s) {
    return s.find(a) != std::string::npos && s.find(b) != std::string::npos;
  }));
}

class RenderMaterial : public ::testing::Test {
protected:
  void SetUp() override {
    registerPlatformComponents();
    // The log is one instance shared by the whole process, so lines kept from an earlier test
    // would otherwise be counted by linesContaining.
    Log::instance().clearKept();
    Material shell;
    shell.name = "Shell";
    shell.colors["_Color"] = vec4(0.2f, 0.4f, 0.6f, 1.f);
    // Defined before any renderer is made, so the helper below finds "Shell" at once and its
    // default argument logs nothing about an unknown name.
    world.materials().define(shell);
  }
  MeshRenderer& renderer(const char* name, const char* material = "Shell") {
    auto& r = e.scene.createObject(name).addComponent<MeshRenderer>();
    r.setMaterial(material);
    return r;
  }
  Engine e;
  // Built from e.scene, so it has to be declared after the engine: members are constructed in this
  // order and destroyed in reverse, which ends the world before its scene.
  RenderWorld world{e.scene};
  const vec4 shellColor{0.2f, 0.4f, 0.6f, 1.f};
};

TEST_F(RenderMaterial, OwnInstanceTintLeavesSharedMaterialAndOtherRenderersAlone) {
  MeshRenderer& a = renderer("A");
  MeshRenderer& b = renderer("B");
  ASSERT_EQ(a.sharedMaterial(), b.sharedMaterial());

  // The first call to material() makes the renderer's own copy, and the tint goes into that copy.
  // sharedMaterial() still returns the one that B wears too.
  a.material().setColor("_Color", vec4(1, 0, 0, 1));
  EXPECT_EQ(&a.material(), &a.material());  // one copy, made once
  EXPECT_TRUE(a.hasOwnMaterial());
  EXPECT_EQ(a.drawnMaterial().color("_Color"), vec4(1, 0, 0, 1));
  EXPECT_EQ(a.sharedMaterial()->color("_Color"), shellColor);
  EXPECT_EQ(world.materials().find("Shell")->color("_Color"), shellColor);
  EXPECT_FALSE(b.hasOwnMaterial());
  EXPECT_EQ(b.drawnMaterial().color("_Color"), shellColor);

  // Wearing a material again drops the tinted copy.
  a.setMaterial("Shell");
  // Setting a material drops the copy even when the name is the one already worn, so this call is
  // also the way back from a tint.
  EXPECT_FALSE(a.hasOwnMaterial());
  EXPECT_EQ(a.drawnMaterial().color("_Color"), shellColor);
}

TEST_F(RenderMaterial, RecolourReachesEverySharerButNotOwnCopies) {
  MeshRenderer& a = renderer("A");
  MeshRenderer& b = renderer("B");
  MeshRenderer& tinted = renderer("Tinted");
  // The copy has to exist before the recolour below; without it this renderer would still be a
  // sharer and would take the new colour.
  tinted.material().setColor("_Color", vec4(1, 0, 0, 1));
  // Noted before the recolour and compared after it: changing a colour in place must leave the
  // count alone, because the material that renderers hold is still the right one.
  const uint64_t generation = world.materials().generation();
  const vec4 dusk(0.7f, 0.3f, 0.5f, 1.f);
  ASSERT_TRUE(world.materials().recolor("Shell", dusk));
  EXPECT_EQ(a.drawnMaterial().color(), dusk);
  EXPECT_EQ(b.drawnMaterial().color(), dusk);
  EXPECT_EQ(tinted.drawnMaterial().color(), vec4(1, 0, 0, 1)) << "an own copy followed the shared colour";
  // Same material, so renderers need not look it up again.
  EXPECT_EQ(world.materials().generation(), generation);
  EXPECT_FALSE(world.materials().recolor("NoSuchMaterial", dusk));
  EXPECT_EQ(world.materials().find("NoSuchMaterial"), nullptr) << "recolouring an unknown name defined it";
}

TEST_F(RenderMaterial, UnknownNameLogsOnceAndDrawsDefault) {
  MeshRenderer& a = renderer("Egg", "NoSuchShell");
  renderer("Egg2", "NoSuchShell");
  // The same unknown name a second time on the same renderer, which must not log again.
  a.setMaterial("NoSuchShell");
  EXPECT_EQ(a.sharedMaterial(), world.materials().fallback());
  EXPECT_EQ(a.drawnMaterial().name, "Default");
  // The closing quote in 'Egg' matters: the message about 'Egg2' does not contain it, so only
  // lines about the first renderer are counted. It was given the name twice, yet one line is
  // expected.
  EXPECT_EQ(linesContaining("unknown material 'NoSuchShell'", "'Egg'"), 1);

  // A material the scene defines later is picked up by the renderers that named it.
  Material late;
  late.name = "NoSuchShell";
  late.colors["_Color"] = vec4(0, 1, 0, 1);
  // Nobody calls setMaterial again after this. The renderer has to keep the name it was given
  // while drawing the default, and look it up again once the set has changed.
  world.materials().define(late);
  EXPECT_EQ(a.drawnMaterial().color(), vec4(0, 1, 0, 1));
}

TEST_F(RenderMaterial, RendererWithoutRenderWorldUsesBuiltInSet) {
  // A second engine with no RenderWorld on its scene. The fixture's world serves e.scene only, so
  // "Black" has to come from somewhere that needs no world.
  Engine bare;
  auto& r = bare.scene.createObject("Lonely").addComponent<MeshRenderer>();
  r.setMaterial("Black");
  EXPECT_EQ(r.drawnMaterial().color(), vec4(0, 0, 0, 1));
}

TEST(RenderMaterialLibrary, SceneDefinitionsGiveColoursAndTextures) {
  MaterialLibrary lib;
  lib.defineFromJson(nlohmann::json::parse(R"({
    "eggShell": {"color": [1, 0.5, 0], "texture": "shell", "colors": {"_Rim": [0, 0, 1, 0.5]}},
    "Default": {"color": [0.5, 0.5, 0.5, 1], "comment": "greyer than the built-in"}
  })"),
                     "game.json");
  auto egg = lib.find("eggShell");
  ASSERT_NE(egg, nullptr);
  // Three numbers in the data are enough: alpha is filled in as 1. "_Rim" gives four and keeps its
  // own alpha of 0.5.
  EXPECT_EQ(egg->color(), vec4(1, 0.5f, 0, 1));
  EXPECT_EQ(egg->color("_Rim"), vec4(0, 0, 1, 0.5f));
  EXPECT_EQ(egg->texture, "shell");
  // Defining "Default" replaces the fallback itself, so whatever falls back draws the scene's
  // grey. The "comment" key beside it is accepted, while an unknown key such as "colour" is
  // refused in the test below.
  EXPECT_EQ(lib.fallback()->color(), vec4(0.5f, 0.5f, 0.5f, 1));
}

// A definition set is taken whole or not at all: one bad entry must leave its valid neighbour "ok"
// undefined. The path leads to the smallest wrong part, so a colour of two numbers is reported at
// the colour, but a text among its numbers at that element, counted from 0.
TEST(RenderMaterialLibrary, BadDefinitionNamesFileAndPathAndDefinesNothing) {
  struct Case {
    const char* json;
    const char* path;
  };
  const Case cases[] = {
      {R"([1, 2])", "/materials"},
      {R"({"ok": {"color": [1, 1, 1]}, "bad": {"color": [1, 1]}})", "/materials/bad/color"},
      {R"({"ok": {}, "bad": {"color": [1, "x", 1]}})", "/materials/bad/color/1"},
      {R"({"ok": {}, "bad": {"colour": [1, 1, 1]}})", "/materials/bad/colour"},
      {R"({"ok": {}, "bad": {"texture": 3}})", "/materials/bad/texture"},
      {R"({"ok": {}, "bad": {"colors": {"_Rim": 1}}})", "/materials/bad/colors/_Rim"},
  };
  for (const Case& c : cases) {
    MaterialLibrary lib;
    try {
      lib.defineFromJson(nlohmann::json::parse(c.json), "game.json");
      // Reached only when nothing was thrown. It fails without ending the test, so the remaining
      // cases still run.
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const SceneError& err) {
      EXPECT_EQ(err.file(), "game.json");
      EXPECT_EQ(err.jsonPath(), c.path) << err.what();
    }
    EXPECT_EQ(lib.find("ok"), nullptr) << c.json;
  }
}

}  // namespace
}  // namespace egg
