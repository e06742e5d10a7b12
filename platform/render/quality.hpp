#pragma once
#include <span>

namespace egg {

// What one quality level renders.
struct QualityLevel {
  const char* name;
  float renderScale;   // share of the view's pixels the scene is drawn at (then scaled up)
  int msaaSamples;     // 1: no multisampling
  int particleBudget;  // particles drawn per frame at most
};

// The platform's quality levels, lowest first, and the one in use. The game only steps it up or
// down by one; stepping past either end keeps the level where it is. A change of multisampling
// reallocates the frame's buffers, so it is an expensive change: unless asked for, it waits until
// the buffers are rebuilt anyway (a resize) or applyExpensiveChanges() is called.
class QualityLevels {
public:
  static constexpr int kDefaultLevel = 3;

  static std::span<const QualityLevel> table();
  int count() const { return static_cast<int>(table().size()); }

  int level() const { return level_; }
  const QualityLevel& current() const { return table()[static_cast<size_t>(level_)]; }
  // Clamped into range.
  void setLevel(int level, bool applyExpensiveChanges = false);
  void increaseLevel(bool applyExpensiveChanges = false) { setLevel(level_ + 1, applyExpensiveChanges); }
  void decreaseLevel(bool applyExpensiveChanges = false) { setLevel(level_ - 1, applyExpensiveChanges); }

  // The sample count the renderer should use now (the current level's once applied).
  int appliedMsaaSamples() const { return appliedMsaa_; }
  void applyExpensiveChanges() { appliedMsaa_ = current().msaaSamples; }

private:
  int level_ = kDefaultLevel;
  int appliedMsaa_ = table()[kDefaultLevel].msaaSamples;
};

}  // namespace egg
