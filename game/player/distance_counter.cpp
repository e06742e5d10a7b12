#include "game/player/distance_counter.hpp"

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "game/gameover/game_over_menu.hpp"
#include "game/services/preference_keys.hpp"
#include "platform/engine/engine.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

namespace {
// Whole metres, halves to the even neighbour, then "m". Written into the label's own string so
// a steady label neither allocates nor is laid out again.
void showMetres(Text* label, float metres) {
  if (!label) return;
  char buf[64];
  const double whole = static_cast<double>(std::nearbyint(metres)) + 0.0;  // + 0.0 turns -0 into 0
  // Integer formatting writes what "%.0f" would for a whole number in range, at a fraction of
  // its cost: four labels ask every frame.
  if (std::fabs(whole) < 1e15) {
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, static_cast<long long>(whole));
    *end = 'm';
    label->show(std::string_view(buf, static_cast<size_t>(end + 1 - buf)));
    return;
  }
  // A whole number prints with no decimal point, so no locale changes it.
  const int n = std::snprintf(buf, sizeof buf, "%.0fm", whole);
  label->show(std::string_view(buf, n > 0 ? static_cast<size_t>(n) : 0));
}

int truncatedToInt(float v) {
  if (std::isnan(v)) return 0;
  const double t = std::trunc(static_cast<double>(v));
  if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(t);
}

const std::array<std::string, DistanceCounter::kAchievements>& achievementKeys() {
  static const std::array<std::string, DistanceCounter::kAchievements> keys = [] {
    std::array<std::string, DistanceCounter::kAchievements> k;
    for (int n = 1; n <= DistanceCounter::kAchievements; ++n) k[n - 1] = prefkey::unlockedAchievement(n);
    return k;
  }();
  return keys;
}
}  // namespace

void DistanceCounter::reflect(Reflector& r) {
  r.field("distance", distance);
  r.field("bestDistance", bestDistance);
  r.field("bestDistanceInt", bestDistanceInt);
  r.field("distanceText", distanceText);
  r.field("bestDistanceText", bestDistanceText);
  r.field("resultDistanceText", resultDistanceText);
  r.field("resultBestDistanceText", resultBestDistanceText);
  r.field("metersPerSecond", metersPerSecond);
  r.field("meterIncresing", meterIncresing);
}

int& DistanceCounter::achievementFlag(int n) {
  switch (n) {
    case 1: return achievement01Unlocked;
    case 2: return achievement02Unlocked;
    case 3: return achievement03Unlocked;
    case 4: return achievement04Unlocked;
    default: return achievement05Unlocked;
  }
}

int DistanceCounter::achievementUnlocked(int n) const {
  switch (n) {
    case 1: return achievement01Unlocked;
    case 2: return achievement02Unlocked;
    case 3: return achievement03Unlocked;
    case 4: return achievement04Unlocked;
    case 5: return achievement05Unlocked;
    default: return 0;
  }
}

void DistanceCounter::onStart() {
  PreferenceStore& prefs = engine().prefs();
  // Absent on a first launch: the scene's initial best stays.
  if (prefs.hasKey(prefkey::PlayerBestDistance)) bestDistance = prefs.getFloat(prefkey::PlayerBestDistance);
  for (int n = 1; n <= kAchievements; ++n) achievementFlag(n) = prefs.getInt(achievementKeys()[n - 1], 0);
}

void DistanceCounter::onFrame() {
  if (meterIncresing) distance += metersPerSecond * time().delta;

  // Stored in every frame the run keeps beating its own new best, so a killed game loses nothing.
  if (distance > bestDistance) {
    bestDistance = distance;
    bestDistanceInt = truncatedToInt(distance);
    engine().prefs().setFloat(prefkey::PlayerBestDistance, distance);
    GameOverMenu::newBest = true;
  }

  showMetres(distanceText.get(), distance);
  showMetres(resultDistanceText.get(), distance);
  showMetres(bestDistanceText.get(), bestDistance);
  showMetres(resultBestDistanceText.get(), bestDistance);

  for (int n = 1; n <= kAchievements; ++n) {
    int& flag = achievementFlag(n);
    if (distance >= kAchievementStep * static_cast<float>(n) && flag == 0) {
      flag = 1;
      engine().prefs().setInt(achievementKeys()[n - 1], 1);
    }
  }
}

}  // namespace egg
