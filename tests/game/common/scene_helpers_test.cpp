// The game's shared scene helpers: each reaches the component by its type, whatever else the
// object holds, and does nothing through an empty or destroyed reference.
#include <gtest/gtest.h>

#include "game/common/scene_helpers.hpp"
#include "game/flow/fade_texture.hpp"
#include "game/game_components.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/scene.hpp"
#include "platform/engine/engine.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {
namespace {

class SceneHelpers : public ::testing::Test {
protected:
  void SetUp() override {
    registerGameComponents();
    panel = &e.scene.createObject("Panel");
    // Another component first: the helpers must not take whichever comes first.
    other = &panel->addComponent<Text>();
    image = &panel->addComponent<Image>();
    fader = &panel->addComponent<FadeTexture>();
  }
  Engine e;
  GameObject* panel = nullptr;
  Text* other = nullptr;
  Image* image = nullptr;
  FadeTexture* fader = nullptr;
};

TEST_F(SceneHelpers, ReachTheComponentOfTheirType) {
  const ObjectRef ref(panel);
  fadeIn(ref);
  EXPECT_EQ(fader->targetAlpha, 1.f);
  fadeOut(ref);
  EXPECT_EQ(fader->targetAlpha, 0.f);

  setHits(ref, false);
  EXPECT_FALSE(image->raycastTarget);
  setHits(ref, true);
  EXPECT_TRUE(image->raycastTarget);

  setActive(ref, false);
  EXPECT_FALSE(panel->activeSelf());
  setActive(ref, true);
  EXPECT_TRUE(panel->activeSelf());
}

TEST_F(SceneHelpers, CallRunsAMethodAndStartsARoutineOnTheTarget) {
  const Ref<FadeTexture> target(fader);
  call(target, "FadeIn");
  EXPECT_EQ(fader->targetAlpha, 1.f);
  call(target, "ImageOff");
  EXPECT_EQ(e.routines.runningOf(fader), 1u);
}

TEST_F(SceneHelpers, EmptyOrDestroyedReferencesAreLeftAlone) {
  GameObject& bare = e.scene.createObject("Bare");  // none of the components asked for
  const ObjectRef empty;
  const ObjectRef gone(panel);
  const Ref<FadeTexture> goneFader(fader);
  e.scene.destroy(*panel);
  for (const ObjectRef* ref : {&empty, &gone}) {
    fadeIn(*ref);
    fadeOut(*ref);
    setHits(*ref, false);
    setActive(*ref, false);
    trigger(*ref, "PanelOn");
  }
  call(goneFader, "ImageOff");
  EXPECT_EQ(e.routines.running(), 0u);
  const ObjectRef plain(&bare);
  fadeIn(plain);
  setHits(plain, false);
  trigger(plain, "PanelOn");
  EXPECT_TRUE(bare.activeSelf());
}

}  // namespace
}  // namespace egg
