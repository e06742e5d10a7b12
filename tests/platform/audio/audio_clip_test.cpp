/*
 * Checks that a clip stores float samples as 16-bit steps: single values with known results first,
 * then a half-second sweep whose decoded copy must stay within rounding error of the input.
 */
#include "platform/audio/audio_clip.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace egg {
namespace {

struct SampleCase {
  const char* what;
  float in;
  std::int16_t pcm;
};

class AudioClipSamples : public ::testing::TestWithParam<SampleCase> {};

TEST_P(AudioClipSamples, KeepsEachSampleAsTheNearest16BitStep) {
  const SampleCase& c = GetParam();
  const AudioClip clip("one", std::vector<float>{c.in});
  ASSERT_EQ(clip.frames(), 1u);
  EXPECT_EQ(clip.pcm()[0], c.pcm);
  EXPECT_FLOAT_EQ(clip.sample(0), static_cast<float>(c.pcm) / AudioClip::kFullScale);
}

// Full scale is 32768 steps, so -1.0 lands on -32768 exactly, while 1.0 would be 32768, one past
// the 16-bit maximum, and is held at 32767.
INSTANTIATE_TEST_SUITE_P(
    Cases, AudioClipSamples,
    ::testing::Values(SampleCase{"silence", 0.0f, 0}, SampleCase{"full scale up", 1.0f, 32767},
                      SampleCase{"full scale down", -1.0f, -32768}, SampleCase{"half", 0.5f, 16384},
                      SampleCase{"rounds down", 1.4f / AudioClip::kFullScale, 1},
                      SampleCase{"rounds up", -1.6f / AudioClip::kFullScale, -2},
                      SampleCase{"over full scale clips", 3.0f, 32767},
                      SampleCase{"under full scale clips", -7.5f, -32768},
                      SampleCase{"infinity clips", std::numeric_limits<float>::infinity(), 32767},
                      SampleCase{"minus infinity clips", -std::numeric_limits<float>::infinity(), -32768},
                      SampleCase{"not a number is silence", std::numeric_limits<float>::quiet_NaN(), 0}),
    [](const auto& info) {
      std::string name = info.param.what;
      // gtest takes only letters, digits and underscores in a parameter name, so "full scale up"
      // becomes "full_scale_up"; two descriptions must not end up the same.
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(AudioClip, DecodesWithinHalfAStepOfWhatWasMadeAndKeepsItsLength) {
  // A sweep through every level a recipe makes, quiet ones included.
  std::vector<float> made(AudioClip::kSampleRate / 2);
  // The peak of 0.9 stays clear of clipping, which would add more error than rounding does.
  for (std::size_t i = 0; i < made.size(); ++i)
    made[i] = 0.9f * std::sin(0.013f * static_cast<float>(i)) * std::exp(-0.0002f * static_cast<float>(i));
  const AudioClip clip("sweep", made);
  EXPECT_EQ(clip.name(), "sweep");
  EXPECT_EQ(clip.frames(), made.size());
  EXPECT_DOUBLE_EQ(clip.length(), 0.5);
  const std::vector<float> back = clip.decoded();
  // Stops here on a length mismatch, as the loop below indexes both vectors by the same i.
  ASSERT_EQ(back.size(), made.size());
  float worst = 0.0f;
  for (std::size_t i = 0; i < made.size(); ++i) worst = std::max(worst, std::fabs(back[i] - made[i]));
  // Rounding to the nearest step is off by at most half of 1/32768, about 0.000015; the 1e-7
  // allows for float arithmetic.
  EXPECT_LE(worst, 0.5f / AudioClip::kFullScale + 1e-7f);
  EXPECT_GT(worst, 0.0f) << "the samples are stored as 16-bit steps, not as floats";
}

}  // namespace
}  // namespace egg
