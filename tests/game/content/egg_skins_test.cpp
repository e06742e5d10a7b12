// The thirteen characters as players see them: a patterned skin each, no two alike, worn in a
// run, when hurt and by the broken shell; accessories that ride on the model; and a shop preview
// that shows the very meshes, materials and accessory a run wears.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/flow/level_manager.hpp"
#include "game/player/broken_egg_mat_switch.hpp"
#include "game/player/char_controller.hpp"
#include "game/shop/character_selection.hpp"
#include "platform/core/game_object.hpp"
#include "platform/render/mesh_builder.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/pattern_library.hpp"
#include "platform/render/render_world.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_model.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

using test::GameHarness;

constexpr int kSkinSize = 64;

struct Game {
  GameHarness h;
  CharController* cc = nullptr;
  CharacterSelection* shop = nullptr;
  Game() {
    h.start().frames(1);
    cc = &h.one<CharController>();
    shop = &h.one<CharacterSelection>();
  }
  ~Game() { CharacterSelection::characterSelected = 1; }
  const Material& material(const std::string& name) {
    auto m = h.engine().render()->materials().find(name);
    EXPECT_TRUE(m) << name;
    return m ? *m : *h.engine().render()->materials().fallback();
  }
};

// A mesh of a model and where it stands against the model's body.
struct Part {
  std::string path;  // below the model
  MeshSpec mesh;
  std::string material;
  glm::mat4 fromBody{1.f};
};

std::string below(const GameObject& obj, const GameObject& root) {
  std::string p;
  for (const Transform* t = &obj.transform(); t && &t->gameObject() != &root; t = t->parent())
    p = "/" + t->gameObject().name() + p;
  return p;
}

// The parts of the egg as a run shows it: the model's renderers on active objects.
std::vector<Part> playedParts(GameObject& model) {
  std::vector<MeshRenderer*> all;
  model.getComponentsInChildren(all);
  std::vector<Part> out;
  const glm::mat4 body = glm::inverse(model.transform().worldMatrix());
  for (MeshRenderer* mr : all)
    if (mr->gameObject().activeInHierarchy())
      out.push_back({below(mr->gameObject(), model), mr->meshSpec(), mr->sharedMaterial()->name,
                     body * mr->transform().worldMatrix()});
  return out;
}

// The parts of a shop model as the canvas draws them.
std::vector<Part> shownParts(GameObject& model) {
  const UiModel* ui = model.getComponent<UiModel>();
  EXPECT_NE(ui, nullptr) << model.path();
  std::vector<UiModelPart> parts;
  if (ui) ui->parts(uiRect(model), parts);
  std::vector<Part> out;
  if (parts.empty()) return out;
  const glm::mat4 body = glm::inverse(parts.front().canvas);
  for (const UiModelPart& p : parts)
    out.push_back({below(p.renderer->gameObject(), model), p.renderer->meshSpec(), p.renderer->sharedMaterial()->name,
                   body * p.canvas});
  return out;
}

TEST(EggSkins, EveryCharacterHasAPatternedSkinOfItsOwn) {
  Game g;
  std::vector<std::vector<uint8_t>> skins;
  for (int k = 1; k <= 13; ++k) {
    SCOPED_TRACE(::testing::Message() << "character " << k);
    const std::string& texture = g.material(g.cc->normalMaterial[k - 1]).texture;
    const auto pattern = PatternLibrary::instance().find(texture);
    ASSERT_TRUE(pattern) << "'" << texture << "' is no pattern";
    skins.push_back(paintPattern(*pattern, kSkinSize));
    // Not flat: the motif's colour and the ground's both cover a good part of the skin.
    const auto& px = skins.back();
    int far = 0;
    for (size_t i = 0; i < px.size(); i += 4)
      far += std::abs(px[i] - px[0]) + std::abs(px[i + 1] - px[1]) + std::abs(px[i + 2] - px[2]) > 60;
    const int texels = kSkinSize * kSkinSize;
    EXPECT_GT(far, texels / 20) << "hardly any motif";
    EXPECT_LT(far, texels * 19 / 20) << "hardly any ground";
  }
  for (size_t a = 0; a < skins.size(); ++a)
    for (size_t b = a + 1; b < skins.size(); ++b) {
      long diff = 0;
      for (size_t i = 0; i < skins[a].size(); ++i) diff += std::abs(skins[a][i] - skins[b][i]);
      EXPECT_GT(diff / static_cast<long>(skins[a].size()), 20)
          << "characters " << a + 1 << " and " << b + 1 << " look nearly alike";
    }
}

TEST(EggSkins, TheHurtEggAndItsBrokenShellWearTheSameSkin) {
  Game g;
  std::vector<BrokenEggMatSwitch*> shards;
  GameObject* broken = g.h.scene().instantiate(g.cc->dieParticles, vec3(0.f), quat{1.f, 0.f, 0.f, 0.f});
  ASSERT_NE(broken, nullptr);
  broken->getComponentsInChildren(shards);
  ASSERT_FALSE(shards.empty());
  for (int k = 1; k <= 13; ++k) {
    const std::string& skin = g.material(g.cc->normalMaterial[k - 1]).texture;
    const Material& hurt = g.material(g.cc->damagedMaterial[k - 1]);
    EXPECT_EQ(hurt.texture, skin) << k;
    EXPECT_GT(hurt.color().r, hurt.color().g + 0.3f) << k << ": the hurt look is not red";
    for (BrokenEggMatSwitch* s : shards) EXPECT_EQ(g.material(s->brokenEggMaterials[k - 1]).texture, skin) << k;
  }
}

TEST(EggLook, AccessoriesRideOnTheModelAndFollowItsSquash) {
  Game g;
  GameObject& model = *g.cc->characterModel;
  for (int k = 1; k <= 13; ++k) {
    SCOPED_TRACE(::testing::Message() << "character " << k);
    CharacterSelection::characterSelected = k;
    g.h.frames(1);
    model.transform().setLocalScale(vec3(1.f));
    const auto upright = playedParts(model);
    model.transform().setLocalScale(vec3(1.25f, 0.7f, 1.25f));
    const auto squashed = playedParts(model);
    ASSERT_EQ(upright.size(), squashed.size());
    for (size_t i = 0; i < upright.size(); ++i) {
      // Its place against the body does not change: it squashes with the body, in the model.
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(squashed[i].fromBody[c][r], upright[i].fromBody[c][r], 1e-4f);
    }
    // A few hundred triangles at most, for every accessory is drawn in every frame of a run.
    size_t triangles = 0;
    for (size_t i = 1; i < upright.size(); ++i) triangles += buildMesh(upright[i].mesh).indices.size() / 3;
    EXPECT_LE(triangles, 600u);
    const bool wears = upright.size() > 1;
    EXPECT_EQ(wears, k != 1 && k != 3 && k != 7 && k != 8 && k != 9);
    EXPECT_EQ(g.cc->transform().localScale(), vec3(1.f)) << "the physics body was scaled";
  }
  model.transform().setLocalScale(vec3(1.f));
}

TEST(EggLook, ABrokenEggLeavesNoAccessoryBehind) {
  Game g;
  CharacterSelection::characterSelected = 10;
  g.h.one<LevelManager>().GameReady();
  g.h.one<LevelManager>().GameStart();
  g.h.frames(2);
  GameObject& hat = *g.cc->mariachiCharacterHat;
  ASSERT_TRUE(hat.activeInHierarchy());
  g.cc->GameOver();
  g.h.frames(2);
  EXPECT_FALSE(hat.activeInHierarchy()) << "the hat stays in the air where the egg broke";
}

TEST(EggLook, TheShopPreviewShowsWhatARunWears) {
  Game g;
  for (int k = 1; k <= 13; ++k) {
    SCOPED_TRACE(::testing::Message() << "character " << k);
    CharacterSelection::characterSelected = k;
    g.h.frames(1);
    const auto played = playedParts(*g.cc->characterModel);
    GameObject* menu = g.shop->menuCharacter(k).get();
    ASSERT_NE(menu, nullptr);
    GameObject* model = menu->transform().find("Model") ? &menu->transform().find("Model")->gameObject() : nullptr;
    ASSERT_NE(model, nullptr);
    const auto shown = shownParts(*model);
    ASSERT_EQ(shown.size(), played.size());
    for (size_t i = 0; i < played.size(); ++i) {
      EXPECT_EQ(shown[i].path, played[i].path);
      EXPECT_EQ(shown[i].mesh, played[i].mesh) << played[i].path;
      EXPECT_EQ(shown[i].material, played[i].material) << played[i].path;
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
          EXPECT_NEAR(shown[i].fromBody[c][r], played[i].fromBody[c][r], 1e-4f) << played[i].path;
    }
  }
}

TEST(EggLook, ALockedPreviewIsBlackToTheLastPartAndAnOwnedOneInItsColours) {
  Game g;
  g.h.one<LevelManager>().ShopOpen();
  g.h.advance(0.5);  // the carousel comes in after a quarter second
  for (int k : {4, 6, 12}) {
    SCOPED_TRACE(::testing::Message() << "character " << k);
    GameObject& model = g.shop->menuCharacter(k)->transform().find("Model")->gameObject();
    std::vector<UiModelPart> shown;
    model.getComponent<UiModel>()->parts(uiRect(model), shown);
    std::vector<const MeshRenderer*> parts;
    for (const UiModelPart& p : shown) parts.push_back(p.renderer);
    ASSERT_GE(parts.size(), 3u);
    CharacterSelection::hasChar(k) = 0;
    g.h.frames(2);
    for (const MeshRenderer* mr : parts)
      EXPECT_EQ(mr->drawnMaterial().color(), vec4(0, 0, 0, 1)) << mr->gameObject().path();
    CharacterSelection::hasChar(k) = 1;
    g.h.frames(2);
    // Owned: each part as its material defines it, the skin's and the accessory's pictures kept.
    for (const MeshRenderer* mr : parts) {
      EXPECT_EQ(mr->drawnMaterial().color(), mr->sharedMaterial()->color()) << mr->gameObject().path();
      EXPECT_EQ(mr->drawnMaterial().texture, mr->sharedMaterial()->texture) << mr->gameObject().path();
    }
  }
}

}  // namespace
}  // namespace egg
