// The frame order, in one place. Tests in tests/platform/engine/frame_loop_test.cpp record it.
#include <algorithm>

#include "platform/core/component_registry.hpp"
#include "platform/engine/engine.hpp"
#include "platform/net/web_service.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/store/preference_store.hpp"

namespace egg {

void Engine::advanceClocks(double elapsed) {
  double unscaled = std::clamp(elapsed, 0.0, Time::kMaxDelta);
  time.unscaledDelta = static_cast<float>(unscaled);
  time.realTime += std::max(elapsed, 0.0);
  double scaled = unscaled * time.timeScale;
  time.delta = static_cast<float>(scaled);
  time.smoothDelta = time.frame == 0 ? time.delta : time.smoothDelta + (time.delta - time.smoothDelta) * 0.2f;
  time.time += scaled;
  time.sinceSceneLoad += scaled;
  ++time.frame;
}

void Engine::frame(double elapsedSeconds) {
  // 1. input (UI events are dispatched here too); finished web requests become visible here
  web().poll();
  if (inputPhase) inputPhase(*this);
  // 2. time
  advanceClocks(elapsedSeconds);
  // Delayed destroys whose deadline the clock has just passed: no hook of this frame reaches them.
  scene.destroyDue();
  // 3. pending starts
  scene.flushStarts();
  // 4. fixed steps: each one hooks, simulates and reports
  const double frameTime = time.time;
  const float frameDelta = time.delta;
  time.inPhysicsStep = true;
  while (time.fixedTime + Time::kFixedDelta <= frameTime + 1e-9) {
    time.fixedTime += Time::kFixedDelta;
    time.time = time.fixedTime;
    time.delta = time.fixedDelta();
    scene.runFrameHook(&Component::onPhysicsStep, kPhysicsStepHook);
    if (PhysicsWorld* world = physics()) world->step(time.fixedDelta());
    if (physicsStep) physicsStep(*this, time.fixedDelta());
    scene.flushStarts();
  }
  time.inPhysicsStep = false;
  time.time = frameTime;
  time.delta = frameDelta;
  // 5. frame hooks
  scene.flushStarts();
  scene.runFrameHook(&Component::onFrame, kFrameHook);
  // 6. routines waiting on frames, seconds or conditions, 7. timed repeats
  routines.resumeFrameWaits();
  routines.runTimedRepeats();
  // 8. late frame
  scene.runFrameHook(&Component::onLateFrame, kLateFrameHook);
  // 9. render (and became-invisible reports)
  if (renderPhase) renderPhase(*this);
  if (mixerFollowsFrames) mixer.advance(time.unscaledDelta);
  // 10. end-of-frame routines
  routines.resumeEndOfFrame();
  // 11. deferred destruction
  scene.collectDestroyed();
  if (endOfFramePhase) endOfFramePhase(*this);
  // The preferences handed over in this frame reach the disk a few times a second, and at once
  // when the game is paused.
  const bool paused = time.timeScale == 0.f;
  if (paused && !wasPaused_) {
    prefs().flush();
  } else {
    prefs().commitIfDue();
  }
  wasPaused_ = paused;
}

}  // namespace egg
