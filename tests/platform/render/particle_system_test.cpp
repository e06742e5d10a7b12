// Particle systems: emission, lifetimes, stopping, the pool's cap, paused time and repeatability.
#include "platform/render/particle_system.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/engine/platform_components.hpp"

namespace egg {
namespace {

// A system configured before it first wakes, as scene data would give it.
struct Effect {
  // The object is switched off before the component is added, so the system does not wake yet and
  // a test can set its fields first. The engine's random source is seeded before that, so whatever
  // the system draws from it follows the seed.
  explicit Effect(uint64_t seed = 1) {
    registerPlatformComponents();
    e.random.reseed(seed);
    obj = &e.scene.createObject("Effect");
    obj->setActive(false);
    ps = &obj->addComponent<ParticleSystem>();
  }
  ParticleSystem& wake() {
    obj->setActive(true);
    return *ps;
  }
  void run(double seconds, double dt = 1.0 / 60) {
    // Rounded rather than cut off, because a quotient that comes out a hair under a whole number
    // would lose a frame. A run of 0.45 s at 1/60 is 27 frames.
    const int n = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < n; ++i) e.frame(dt);
  }
  Engine e;
  GameObject* obj = nullptr;
  ParticleSystem* ps = nullptr;
};

TEST(RenderParticleSystem, EmitsRateTimesElapsedTime) {
  struct Case {
    float rate;
    double dt, seconds;
  };
  // The products expected are 40, 21, 100 and 14 particles, each give or take one for a fraction
  // not yet emitted. The lifetime of 100 s keeps any from dying during the run.
  for (const Case& c : {Case{20, 1.0 / 60, 2}, Case{7, 0.05, 3}, Case{100, 1.0 / 30, 1}, Case{3.5f, 0.02, 4}}) {
    Effect fx;
    fx.ps->emissionRate = c.rate;
    fx.ps->startLifetime = 100;
    fx.ps->duration = 1.5f;  // cycles wrap inside the run: the rate carries across them
    fx.wake();
    fx.run(c.seconds, c.dt);
    EXPECT_NEAR(fx.ps->particleCount(), c.rate * c.seconds, 1.0) << "rate " << c.rate << " dt " << c.dt;
  }
}

TEST(RenderParticleSystem, LifetimeEndsParticles) {
  Effect fx;
  fx.ps->emissionRate = 30;
  fx.ps->startLifetime = 0.5f;
  fx.wake();
  fx.run(3);
  // 30 a second, each living 0.5 s, settles at 15 once the first have died.
  EXPECT_NEAR(fx.ps->particleCount(), 15, 1);  // a steady half-second's worth
  for (const Particle& p : fx.ps->particles()) EXPECT_LT(p.age, 0.5f);
}

TEST(RenderParticleSystem, BurstsFireAtTheirTimeInEveryCycle) {
  Effect fx;
  fx.ps->emissionRate = 0;
  // x is the burst's time within the cycle and y its number of particles.
  fx.ps->bursts = {vec3(0, 30, 0), vec3(0.5f, 5, 0)};
  fx.ps->startLifetime = 0.3f;
  fx.ps->duration = 1;
  fx.wake();
  fx.run(1.0 / 60);
  EXPECT_EQ(fx.ps->particleCount(), 30);
  // Up to 28 frames, 0.467 s: the first 30 died at about 0.3 s and the burst at 0.5 is still to
  // come.
  fx.run(0.45);
  EXPECT_EQ(fx.ps->particleCount(), 0);
  fx.run(0.1);
  EXPECT_EQ(fx.ps->particleCount(), 5);
  // Up to 64 frames, 1.067 s: the five from 0.5 s are gone by 0.8, and the second cycle began at
  // 1.
  fx.run(0.5);
  EXPECT_EQ(fx.ps->particleCount(), 30);  // the next cycle's burst at 0
}

TEST(RenderParticleSystem, StopLetsLiveParticlesFinishThenPlayingEnds) {
  Effect fx;
  fx.ps->emissionRate = 50;
  fx.ps->startLifetime = 1;
  fx.wake();
  fx.run(0.5);
  const int alive = fx.ps->particleCount();
  ASSERT_GT(alive, 20);
  fx.ps->Stop();
  // Emitting and playing are separate states: Stop ends the first at once, while the second lasts
  // as long as a particle is alive.
  EXPECT_FALSE(fx.ps->isEmitting());
  EXPECT_TRUE(fx.ps->isPlaying());
  fx.run(0.7);  // the oldest are past their second; the youngest are not
  EXPECT_GT(fx.ps->particleCount(), 0);
  EXPECT_LT(fx.ps->particleCount(), alive);
  EXPECT_TRUE(fx.ps->isPlaying());
  // Now 1.55 s in. The last particle was born by 0.5 s and lived for 1 s, so none can be left.
  fx.run(0.35);
  EXPECT_EQ(fx.ps->particleCount(), 0);
  EXPECT_FALSE(fx.ps->isPlaying());

  fx.ps->Play();  // starts a fresh cycle
  EXPECT_TRUE(fx.ps->isPlaying());
  EXPECT_FLOAT_EQ(fx.ps->cycleTime(), 0);
}

TEST(RenderParticleSystem, OneShotEndsEmissionAfterItsDuration) {
  Effect fx;
  fx.ps->loop = false;
  fx.ps->duration = 1;
  fx.ps->emissionRate = 20;
  fx.ps->startLifetime = 0.5f;
  fx.wake();
  fx.run(0.9);
  EXPECT_TRUE(fx.ps->isEmitting());
  // At 1.1 s the duration of 1 s is over, but particles born near its end live until about 1.5 s.
  // The run to 1.6 s outlasts them.
  fx.run(0.2);
  EXPECT_FALSE(fx.ps->isEmitting());
  EXPECT_TRUE(fx.ps->isPlaying());
  fx.run(0.5);
  EXPECT_FALSE(fx.ps->isPlaying());
}

TEST(RenderParticleSystem, PoolCapHoldsWithoutGrowing) {
  Effect fx;
  fx.ps->maxParticles = 50;
  fx.ps->emissionRate = 1000;
  fx.ps->bursts = {vec3(0, 500, 0)};
  // Longer than the whole test, so no particle dies and makes room: the count has to stay at
  // exactly 50 against a burst of 500 and a rate of 1000.
  fx.ps->startLifetime = 10;
  fx.wake();
  fx.run(1.0 / 60);
  // Taken once the pool is full. The same address a second later means the storage was not
  // reallocated.
  const Particle* pool = fx.ps->particles().data();
  for (int i = 0; i < 60; ++i) {
    fx.run(1.0 / 60);
    ASSERT_EQ(fx.ps->particleCount(), 50);
  }
  EXPECT_EQ(fx.ps->particles().data(), pool);
}

TEST(RenderParticleSystem, PausedTimeFreezesParticles) {
  Effect fx;
  fx.ps->gravityModifier = 1;
  fx.wake();
  fx.run(0.5);
  // A copy, since the system's own list is what the frames below would change.
  const std::vector<Particle> before(fx.ps->particles().begin(), fx.ps->particles().end());
  ASSERT_FALSE(before.empty());
  fx.e.time.timeScale = 0;
  // Frames still run with their usual step; only the scale makes the elapsed time zero. Positions
  // and ages can therefore be compared exactly.
  fx.run(2);
  ASSERT_EQ(fx.ps->particleCount(), static_cast<int>(before.size()));
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(fx.ps->particles()[i].position, before[i].position);
    EXPECT_EQ(fx.ps->particles()[i].age, before[i].age);
  }
}

TEST(RenderParticleSystem, SameSeedSameParticlesOtherSeedOthers) {
  // Each call builds a whole new engine and system, so nothing but the seed can carry over. The
  // wide cone and the radius give the random numbers something to show in the positions.
  auto positions = [](uint64_t seed) {
    Effect fx(seed);
    fx.ps->coneAngle = 60;
    fx.ps->shapeRadius = 0.5f;
    fx.ps->emissionRate = 40;
    fx.wake();
    fx.run(1);
    std::vector<vec3> out;
    for (const Particle& p : fx.ps->particles()) out.push_back(p.position);
    return out;
  };
  const auto a = positions(7), b = positions(7), c = positions(8);
  // Two empty lists would also be equal, so the comparison below needs particles.
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST(RenderParticleSystem, DirectionsStayInsideTheConeAndGravityPullsDown) {
  Effect fx;
  fx.ps->coneAngle = 20;
  fx.ps->startSpeed = 4;
  fx.ps->emissionRate = 100;
  fx.obj->transform().setRotation(angleAxis(90, kRight));  // the cone's axis turns from up to +z
  fx.wake();
  fx.run(0.2);
  ASSERT_GT(fx.ps->particleCount(), 10);
  // coneAngle is measured from the axis to the edge: a direction may be up to 20 degrees off +z, a
  // dot product of at least 0.94.
  for (const Particle& p : fx.ps->particles())
    EXPECT_GE(glm::dot(glm::normalize(p.velocity), vec3(0, 0, 1)), std::cos(glm::radians(20.f)) - 1e-4f);

  Effect falling;
  falling.ps->startSpeed = 0;
  falling.ps->gravityModifier = 0.5f;
  falling.wake();
  falling.run(1);
  // With no start speed, all velocity comes from gravity at half strength, 4.905 a second: a
  // particle aged 0.4 s falls at 1.962.
  for (const Particle& p : falling.ps->particles()) EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f * p.age, 1e-3f);
}

TEST(RenderParticleSystem, PlayOnAwakeOffWaitsForPlayAndDeactivationClears) {
  Effect fx;
  fx.ps->playOnAwake = false;
  fx.wake();
  fx.run(0.5);
  EXPECT_FALSE(fx.ps->isPlaying());
  EXPECT_EQ(fx.ps->particleCount(), 0);
  fx.ps->Play();
  fx.run(0.5);
  EXPECT_GT(fx.ps->particleCount(), 0);
  fx.ps->Clear();
  EXPECT_EQ(fx.ps->particleCount(), 0);
  EXPECT_TRUE(fx.ps->isPlaying());  // still emitting
  fx.run(0.5);
  // Switching the object off does what Clear alone did not: it ends playing as well as removing
  // the particles.
  fx.obj->setActive(false);
  EXPECT_FALSE(fx.ps->isPlaying());
  EXPECT_EQ(fx.ps->particleCount(), 0);
}

}  // namespace
}  // namespace egg
