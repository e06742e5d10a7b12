// The covered cuts and soft fades on the real scene, and the continue and reset flows that use
// them, step by step against the clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/flow/fade_texture.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/screen_transition.hpp"
#include "game/flow/tower_movement.hpp"
#include "game/player/distance_counter.hpp"
#include "game/shop/ui_controller.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/log.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/ui/ui_pointer.hpp"
#include "platform/ui/ui_widgets.hpp"
#include "tests/support/game_harness.hpp"

namespace egg {
namespace {

using test::GameHarness;

// The harness must run at this step wherever times are measured, because the helpers below count
// frames and add kDt for each instead of reading the engine's clock.
constexpr double kDt = 1.0 / 60.0;
constexpr double kFrame = kDt + 1e-6;

// The picture in use is whichever stands first in `panel`. A shuffle changes that, so a reference
// kept from before one may no longer be the first picture.
Image& firstPicture(ScreenTransition& st) { return *st.panel.front()->getComponent<Image>(); }

std::vector<std::string> pictureNames(const ScreenTransition& st) {
  std::vector<std::string> names;
  for (const ObjectRef& p : st.panel) names.push_back(p->name());
  return names;
}

// Frames until `done` holds; the elapsed time, or -1 after `limit` seconds.
double timeUntil(GameHarness& h, const std::function<bool()>& done, double limit = 5.0) {
  // The condition is tested before any frame runs, so one that already holds gives 0.
  double t = 0;
  while (!done()) {
    if (t > limit) return -1;
    h.frames(1);
    t += kDt;
  }
  return t;
}

TEST(ScreenTransition, ShufflePutsARandomPictureFirstFromTheSeededSource) {
  GameHarness h;
  h.start().frames(1);
  auto& st = h.one<ScreenTransition>();
  ASSERT_GE(st.panel.size(), 2u);
  std::vector<std::string> all = pictureNames(st);
  std::sort(all.begin(), all.end());

  std::map<std::string, int> firsts;
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    // Reseeding before each shuffle ties the result to the seed, so the counts below are the same
    // on every run.
    h.engine().random.reseed(seed);
    st.callMethod("TransitionsShuffle");
    std::vector<std::string> names = pictureNames(st);
    const std::string first = names.front();
    ++firsts[first];
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, all) << "a reorder, nothing lost or doubled";

    // The same seed from the same order gives the same order again.
    std::vector<ObjectRef> before = st.panel;
    h.engine().random.reseed(seed);
    st.TransitionsShuffle();
    std::vector<std::string> again = pictureNames(st);
    // A shuffle's result depends on the order it starts from as well as on the seed, so both are
    // put back before the repeat.
    st.panel = before;
    h.engine().random.reseed(seed);
    st.TransitionsShuffle();
    EXPECT_EQ(pictureNames(st), again);
  }
  EXPECT_EQ(firsts.size(), all.size()) << "every picture comes first sometimes";
  // More than 20 of 200 means each picture leads over a tenth of the time. The bound is loose on
  // purpose: with four pictures an even share would be 50.
  for (auto& [name, n] : firsts) EXPECT_GT(n, 20) << name;
}

TEST(ScreenTransition, CoverGrowsTheFillAfterAQuarterSecondAndIsDoneWellWithinThreeQuarters) {
  GameHarness h(kDt);
  h.start().frames(30);
  auto& st = h.one<ScreenTransition>();
  Image& pic = firstPicture(st);
  ASSERT_FALSE(pic.gameObject().activeSelf());
  ASSERT_EQ(pic.fillAmount, 0.f);
  // The times below rest on this value: at 50 the fill moves by 5 a second.
  ASSERT_EQ(st.fillSpeed, 50.f);

  ASSERT_TRUE(st.callMethod("FadeInTexture"));
  EXPECT_TRUE(pic.gameObject().activeSelf()) << "switched on inside the call";
  const double started = timeUntil(h, [&] { return st.fadeIn; });
  // A wait can only end on a frame, so the times carry a tolerance of a frame or so; 0.25 s is 15
  // frames.
  EXPECT_NEAR(started, 0.25, 1.5 * kDt);
  EXPECT_EQ(pic.fillAmount, 0.f) << "nothing shows before the delay";

  // 5 a second: a full cover 0.2 s after the delay; fadeIn drops on the frame that reaches 1.
  float last = pic.fillAmount;
  // The condition doubles as a check on each frame: the fill never shrinks, and `fadeIn` stays up
  // exactly as long as the fill is below 1.
  const double grown = timeUntil(h, [&] {
    EXPECT_GE(pic.fillAmount, last);
    last = pic.fillAmount;
    EXPECT_EQ(st.fadeIn, pic.fillAmount < 1.f);
    return pic.fillAmount == 1.f;
  });
  EXPECT_NEAR(started + grown, 0.45, 2.5 * kDt);
  // The flows further down switch the back panel on 0.75 s after the picture (0.5 s and 1.25 s),
  // so the screen has to be covered by then.
  EXPECT_LT(started + grown, 0.75);
  h.frames(10);
  EXPECT_EQ(pic.fillAmount, 1.f) << "held within 0..1";
  EXPECT_TRUE(pic.gameObject().activeSelf()) << "a cover leaves the picture on";
}

TEST(ScreenTransition, UncoverWaitsAsManySecondsAsThereIsFillThenSwitchesThePictureOff) {
  // Two fills tell a wait that follows the fill from a fixed one. From 1 the picture is empty
  // after 0.2 s and off after 1 s; from 0.4 it is empty after 0.08 s and off after 0.4 s.
  for (float fill : {1.f, 0.4f}) {
    SCOPED_TRACE(fill);
    GameHarness h(kDt);
    h.start().frames(30);
    auto& st = h.one<ScreenTransition>();
    Image& pic = firstPicture(st);
    pic.gameObject().setActive(true);
    pic.fillAmount = fill;

    ASSERT_TRUE(st.callMethod("FadeOutTexture"));
    EXPECT_TRUE(st.fadeOut);
    const double wiped = timeUntil(h, [&] { return pic.fillAmount == 0.f; });
    EXPECT_NEAR(wiped, fill / 5.0, 2.5 * kDt);
    EXPECT_FALSE(st.fadeOut) << "ends when the fill reaches 0";
    // The second count starts where the first ended, so the sum is the time since the call.
    const double off = wiped + timeUntil(h, [&] { return !pic.gameObject().activeSelf(); });
    EXPECT_NEAR(off, fill, 1.5 * kDt);
  }
}

TEST(ScreenTransition, BackPanelSwitchesOnFadesInThenFadesOutAndSwitchesOff) {
  GameHarness h(kDt);
  h.start().frames(30);
  auto& st = h.one<ScreenTransition>();
  Image& back = *st.backPanel;
  ASSERT_FALSE(back.gameObject().activeSelf());
  ASSERT_EQ(back.color.a, 0.f);

  ASSERT_TRUE(st.callMethod("BackPanelOn"));
  EXPECT_TRUE(back.gameObject().activeSelf());
  // 0.08 s stays just short of the 0.1 s delay.
  h.advance(0.08);
  EXPECT_EQ(back.color.a, 0.f) << "the fade starts 0.1 s after switching on";
  h.advance(0.6);
  EXPECT_GT(back.color.a, 0.9f);
  h.advance(1.0);
  EXPECT_NEAR(back.color.a, 1.f, 1e-3f);

  ASSERT_TRUE(st.callMethod("BackPanelOff"));
  h.advance(0.5);
  EXPECT_LT(back.color.a, 0.1f);
  EXPECT_TRUE(back.gameObject().activeSelf());
  // The half second already advanced is added back, so the 2 s are measured from the BackPanelOff
  // call.
  const double off = 0.5 + timeUntil(h, [&] { return !back.gameObject().activeSelf(); });
  EXPECT_NEAR(off, 2.0, 1.5 * kDt);

  // The scene-data entry points start the same routines.
  st.FadeinBlack();
  EXPECT_TRUE(back.gameObject().activeSelf());
  st.GoFade();
  EXPECT_TRUE(firstPicture(st).gameObject().activeSelf());
}

TEST(FadeTexture, ClosesInExponentiallyInRealTimeEvenWhileTheGameIsPaused) {
  GameHarness h(kDt);
  h.start().frames(30);
  auto& fader = *h.one<ScreenTransition>().backPanel->getComponent<FadeTexture>();
  fader.gameObject().setActive(true);
  h.frames(1);
  ASSERT_TRUE(fader.image) << "found at start";
  Image& img = *fader.image;
  EXPECT_EQ(&img.gameObject(), &fader.gameObject());
  EXPECT_EQ(fader.targetAlpha, 0.f) << "the image's opacity at start";
  // At rate 5 and 60 frames a second, each frame closes 5/60 = 1/12 of the remaining gap and
  // leaves 11/12 of it.
  fader.FadeRate = 5;
  // Scaled time now stands still, so any change in opacity has to come from real time.
  h.engine().time.timeScale = 0;

  fader.FadeIn();
  EXPECT_EQ(fader.targetAlpha, 1.f);
  for (int i = 0; i < 30; ++i) {
    const float before = img.color.a;
    h.frames(1);
    EXPECT_NEAR(1.f - img.color.a, (1.f - before) * 11.f / 12.f, 1e-5f) << i;
  }
  const vec3 rgb = vec3(img.color);
  fader.FadeOut();
  h.frames(1);
  // After 30 frames the gap is (11/12)^30, about 0.07, so the opacity is near 0.93; one frame of
  // fading out takes it to about 0.85.
  EXPECT_LT(img.color.a, 0.9f);
  EXPECT_EQ(vec3(img.color), rgb) << "only the opacity changes";
  h.frames(600);
  // The opacity may come to rest up to 0.0001 away from its target instead of landing on it.
  EXPECT_LE(img.color.a, 0.0001f + 1e-6f);
  EXPECT_TRUE(img.gameObject().activeSelf()) << "not a logo screen: stays on";
}

TEST(FadeTexture, LogoScreenSwitchesOffOneScaledSecondAfterFadingOut) {
  GameHarness h(kDt);
  h.start().frames(30);
  auto& fader = *h.one<ScreenTransition>().backPanel->getComponent<FadeTexture>();
  GameObject& obj = fader.gameObject();
  obj.setActive(true);
  h.frames(1);
  fader.isLogoScreen = true;

  h.engine().time.timeScale = 0;
  // The fade itself runs in real time and goes ahead during the pause; only the one-second wait
  // before switching off is held. After the pause, 0.9 s and then 1.05 s fall on either side of
  // that second.
  fader.FadeOut();
  h.advance(2.0);
  EXPECT_TRUE(obj.activeSelf()) << "scaled time: held while paused";
  h.engine().time.timeScale = 1;
  h.advance(0.9);
  EXPECT_TRUE(obj.activeSelf());
  h.advance(0.15);
  EXPECT_FALSE(obj.activeSelf());
}

TEST(FadeTexture, WithoutAnImageLogsTheObjectAndDoesNothing) {
  GameHarness h(kDt);
  h.start().frames(1);
  GameObject& canvas = *h.scene().findByPath("Canvas");
  GameObject& bare = h.scene().createObject("BareFader", &canvas);
  auto& fader = bare.addComponent<FadeTexture>();
  fader.FadeRate = 5;
  // Emptied before the object's first frame, so the message looked for below must come from this
  // test.
  Log::instance().clearKept();
  h.frames(3);
  const auto& lines = Log::instance().lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Error: No image on BareFader"), lines.end());
  // Fading without an image must be harmless, both in the call and in the frames after it.
  fader.FadeIn();
  h.frames(3);
  EXPECT_FALSE(fader.image);
}

// ---- The continue and reset flows ----

// What the flows change, sampled once a frame.
struct FlowWatch {
  GameHarness& h;
  LevelManager& lm;
  ScreenTransition& st;
  Rigidbody& rb;
  Image& playImage;
  std::map<std::string, double> firstSeen;  // event -> seconds after the call
  // Time counts from the construction of the watch, so it has to be built right before the flow is
  // called, with no frames in between.
  double t = 0;

  // The scene must already be running, since everything is looked up here. `rb` and `playImage`
  // are reached through `lm`, so `lm` has to stay declared before them: members are initialised in
  // declaration order.
  explicit FlowWatch(GameHarness& harness)
      : h(harness),
        lm(h.one<LevelManager>()),
        st(h.one<ScreenTransition>()),
        rb(*lm.player->getComponent<Rigidbody>()),
        playImage(*lm.playButton->getComponent<Image>()) {}

  // Only the first time an event holds is kept. That marks a change only if the event was false
  // when the flow began, which enterGameOver arranges for the egg and the play button.
  void note(const char* event, bool holds) {
    if (holds && !firstSeen.count(event)) firstSeen[event] = t;
  }
  void run(double seconds, const std::function<void()>& perFrame = {}) {
    const double end = t + seconds;
    // The small margin absorbs the rounding of many added steps, which could otherwise cost one
    // frame too many.
    while (t < end - 1e-9) {
      h.frames(1);
      // Time moves on before the sampling, so whatever the third frame brings about is recorded at
      // 3/60 s.
      t += kDt;
      note("picture on", firstPicture(st).gameObject().activeSelf());
      note("covered", firstPicture(st).fillAmount == 1.f);
      note("back panel on", st.backPanel->gameObject().activeSelf());
      const float backTarget = st.backPanel->getComponent<FadeTexture>()->targetAlpha;
      note("back panel fading in", backTarget == 1.f);
      // A target of 0 is also the panel's resting state, so it counts as fading out only once the
      // panel has been seen fading in.
      note("back panel fading out", backTarget == 0.f && firstSeen.count("back panel fading in"));
      note("egg on", lm.player->activeSelf());
      note("egg physical", !rb.isKinematic);
      note("menu state", !lm.inGameOverScene);
      note("play button on", lm.playButton->activeSelf());
      note("play button hit", playImage.raycastTarget);
      note("uncovering", st.fadeOut);
      if (perFrame) perFrame();
    }
  }
  void expectAt(const char* event, double seconds) {
    // Stopping here also keeps the lookups below from adding a missing event to the map with time
    // 0.
    ASSERT_TRUE(firstSeen.count(event)) << event << " never happened";
    // Waits end on the first frame at or past their deadline.
    EXPECT_GE(firstSeen[event], seconds - 1e-6) << event;
    EXPECT_LE(firstSeen[event], seconds + 2 * kDt) << event;
  }
};

// The game-over state that both flows start from: the run over, the egg gone and frozen, the
// score panel and settings button put away.
void enterGameOver(GameHarness& h) {
  auto& lm = h.one<LevelManager>();
  lm.GameStart();
  h.advance(0.5);
  // The state is set by hand rather than by breaking the egg, so both flows start from the same
  // known point.
  lm.gamePlaying = false;
  lm.distanceCount->meterIncresing = false;
  lm.inGameOverScene = true;
  lm.player->setActive(false);
  lm.player->getComponent<Rigidbody>()->isKinematic = true;
  auto& ui = h.one<UIController>();
  ui.PanelUp();
  ui.SettingButtonHide();
  // The second gives the panel and button animations time to play out before a flow begins.
  h.advance(1.0);
  ASSERT_FALSE(lm.playButton->activeSelf());
  // GameStart turned the button's hit target off and nothing has turned it on again, so the flows
  // have to do that themselves.
  ASSERT_FALSE(lm.playButton->getComponent<Image>()->raycastTarget);
}

// The score panel and the settings button are back on screen.
void expectMenuBack(GameHarness& h) {
  auto& ui = h.one<UIController>();
  EXPECT_EQ(ui.scorePanelAnim->currentState(), "Shown");
  EXPECT_EQ(ui.settingsMenuAnim->currentState(), "Shown");
  std::string why;
  // A click that lands may change the game's state, so callers leave this helper until their other
  // checks are done.
  EXPECT_TRUE(uiClickObject(h.engine().scene, "Canvas/PlayButton", &why)) << why;
}

TEST(ResetAndContinue, ContinueTakesFourAndThreeQuarterSecondsAndKeepsTheRun) {
  GameHarness h(kDt);
  h.start().frames(1);
  enterGameOver(h);
  auto& lm = h.one<LevelManager>();
  const int spawned = lm.totalTowersSpawned, level = lm.playerInLevel;
  // Any distance other than 0 would do; it tells a run that is kept from one that is cleared.
  lm.distanceCount->distance = 57.f;
  const size_t pieces = h.scene().findAll<TowerMovement>().size();

  FlowWatch w(h);
  bool turnedBack = false;
  double turnStart = -1, turnEnd = -1;
  lm.Continue();
  // Six seconds cover the tail of the flow: the picture goes off one second after the uncovering
  // at 4.25 s, and the back panel two seconds after its fade-out at 3.75 s.
  w.run(6.0, [&] {
    if (lm.resetTowerRotation && turnStart < 0) turnStart = w.t;
    if (!lm.resetTowerRotation && turnStart >= 0 && turnEnd < 0) turnEnd = w.t;
    turnedBack = turnedBack || lm.resetTowerRotation;
    // No press may land before 4.75 s, although the button is visible from 4.25 s. The last frame
    // before the deadline is left out because of rounding.
    if (w.t < 4.75 - kDt) {
      std::string why;
      EXPECT_FALSE(uiClickObject(h.engine().scene, "Canvas/PlayButton", &why)) << "t=" << w.t;
    }
  });

  w.expectAt("picture on", 0.5);
  // The cover takes 0.45 s from 0.5 s on, so it is complete at about 0.95 s.
  EXPECT_LT(w.firstSeen["covered"], 1.25) << "covered before the tower moves";
  w.expectAt("back panel on", 1.25);
  // The tenth of a second after switching on is the back panel's own delay before it fades in.
  w.expectAt("back panel fading in", 1.35);
  EXPECT_NEAR(turnStart, 1.75, 2 * kDt);
  EXPECT_NEAR(turnEnd, 2.25, 2 * kDt);
  w.expectAt("egg on", 2.75);
  w.expectAt("egg physical", 3.25);
  w.expectAt("back panel fading out", 3.75);
  w.expectAt("menu state", 4.25);
  w.expectAt("uncovering", 4.25);
  w.expectAt("play button on", 4.25);
  w.expectAt("play button hit", 4.75);
  EXPECT_TRUE(turnedBack);

  EXPECT_FALSE(lm.gamePlaying);
  EXPECT_EQ(lm.totalTowersSpawned, spawned);
  EXPECT_EQ(lm.playerInLevel, level);
  EXPECT_EQ(lm.distanceCount->distance, 57.f);
  EXPECT_EQ(h.scene().findAll<TowerMovement>().size(), pieces);
  EXPECT_FALSE(firstPicture(w.st).gameObject().activeSelf()) << "uncovered";
  expectMenuBack(h);
}

TEST(ResetAndContinue, ResetTakesFiveAndThreeQuarterSecondsAndStartsOver) {
  GameHarness h(kDt);
  h.start().frames(1);
  enterGameOver(h);
  auto& lm = h.one<LevelManager>();
  // Thirty towers put the player in level 2, so the reset has a level to bring back to 1.
  lm.totalTowersSpawned = 30;
  h.frames(2);
  ASSERT_EQ(lm.playerInLevel, 2);
  lm.distanceCount->distance = 57.f;
  // The egg is moved away from its start, otherwise finding it there later would prove nothing.
  lm.player->transform().setLocalPosition(lm.playerContinuePosition04);

  FlowWatch w(h);
  double levelBack = -1, clearStart = -1, clearEnd = -1, rebuilt = -1;
  // NaN marks the position as not yet sampled, so only the first frame with the egg on is
  // recorded.
  vec3 eggAtSwitchOn{NAN};
  lm.Reset();
  w.run(7.0, [&] {
    if (levelBack < 0 && lm.totalTowersSpawned == 0 && lm.distanceCount->distance == 0.f) levelBack = w.t;
    if (clearStart < 0 && lm.resettingAll) clearStart = w.t;
    if (clearStart >= 0 && clearEnd < 0 && !lm.resettingAll) clearEnd = w.t;
    if (rebuilt < 0 && lm.totalTowersSpawned == 12) rebuilt = w.t;
    if (std::isnan(eggAtSwitchOn.x) && lm.player->activeSelf()) eggAtSwitchOn = lm.player->transform().localPosition();
  });

  w.expectAt("picture on", 0.5);
  EXPECT_LT(w.firstSeen["covered"], 1.25);
  w.expectAt("back panel on", 1.25);
  EXPECT_NEAR(levelBack, 1.75, 2 * kDt);
  EXPECT_NEAR(clearStart, 2.25, 2 * kDt);
  EXPECT_NEAR(clearEnd, 2.75, 2 * kDt);
  EXPECT_NEAR(rebuilt, 3.25, 2 * kDt);
  // Clearing and rebuilding the tower puts this step, and each one after it, exactly one second
  // later than in the continue flow: 3.75 s here, 2.75 s there.
  w.expectAt("egg on", 3.75);
  EXPECT_EQ(eggAtSwitchOn, lm.playerStartPosition) << "placed before it shows";
  w.expectAt("egg physical", 4.25);
  w.expectAt("back panel fading out", 4.75);
  w.expectAt("menu state", 5.25);
  w.expectAt("uncovering", 5.25);
  w.expectAt("play button on", 5.25);
  w.expectAt("play button hit", 5.75);

  EXPECT_FALSE(lm.gamePlaying);
  EXPECT_EQ(lm.playerInLevel, 1);
  EXPECT_EQ(lm.totalTowersSpawned, 12);
  EXPECT_EQ(lm.distanceCount->distance, 0.f);
  // Counting the pieces in the scene shows that the old ones are really gone; the spawn counter
  // alone would read 12 even if some had stayed.
  EXPECT_EQ(h.scene().findAll<TowerMovement>().size(), 12u);
  EXPECT_EQ(lm.towersAmount, 12);
  EXPECT_FALSE(firstPicture(w.st).gameObject().activeSelf());
  expectMenuBack(h);
}

}  // namespace
}  // namespace egg
