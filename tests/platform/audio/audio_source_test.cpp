// A source's volume as the mixer plays it: set every frame by many components, it reaches the
// mixer whenever it differs from what the mixer holds, whatever set it last.
#include "platform/audio/audio_source.hpp"

#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "platform/engine/platform_components.hpp"

namespace egg {
namespace {

class SourceVolume : public ::testing::Test {
protected:
  void SetUp() override { registerPlatformComponents(); }
  AudioSource& source() {
    GameObject& g = e.scene.createObject("Speaker");
    AudioSource& s = g.addComponent<AudioSource>();
    e.frame(1.0 / 60.0);  // its creation hook makes the mixer's source
    return s;
  }
  Engine e;
};

TEST_F(SourceVolume, EachNewValueReachesTheMixerAndRepeatsChangeNothing) {
  AudioSource& s = source();
  EXPECT_FLOAT_EQ(s.volume(), 1.f);
  for (float v : {0.f, 0.f, 1.f, 1.f, 0.25f, 0.f, 0.25f}) {
    s.setVolume(v);
    EXPECT_FLOAT_EQ(s.volume(), v);
  }
}

// The mixer's source made again (destroyed, then played) starts from the volume last set.
TEST_F(SourceVolume, AFreshMixerSourceTakesTheLastVolume) {
  AudioSource& s = source();
  s.setVolume(0.f);
  s.onDestroy();
  s.setVolume(0.5f);  // no mixer source now: kept for the next one
  s.setVolume(0.5f);
  s.play();
  EXPECT_FLOAT_EQ(s.volume(), 0.5f);
  s.setVolume(0.f);
  EXPECT_FLOAT_EQ(s.volume(), 0.f) << "the new source's volume moves as well";
  s.setVolume(0.5f);
  EXPECT_FLOAT_EQ(s.volume(), 0.5f);
}

}  // namespace
}  // namespace egg
