/*
 * Simulates a pool of particles on the CPU. Each frame simulate() first ages, moves and retires
 * the live particles, then walks the elapsed time through the emission cycle and hands each
 * stretch to emitDuring(), which turns rate and bursts into a count for emit(). New particles
 * therefore start at age zero and first move in the next step. Play() and Stop() only switch
 * emission, while the particles already alive carry on by themselves.
 */
#include "platform/render/particle_system.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/random.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "platform/core/transform.hpp"

namespace egg {

namespace {
constexpr float kGravity = 9.81f;
constexpr float kMinDuration = 0.01f;  // a zero-length cycle would loop forever within a step
}  // namespace

void ParticleSystem::reflect(Reflector& r) {
  r.field("duration", duration);
  r.field("loop", loop);
  r.field("playOnAwake", playOnAwake);
  r.field("startLifetime", startLifetime);
  r.field("startSpeed", startSpeed);
  r.field("startSize", startSize);
  r.field("startColor", startColor);
  r.field("gravityModifier", gravityModifier);
  r.field("emissionRate", emissionRate);
  r.field("bursts", bursts);
  r.field("maxParticles", maxParticles);
  r.field("coneAngle", coneAngle);
  r.field("shapeRadius", shapeRadius);
  r.field("worldSpace", worldSpace);
  r.field("material", materialName);
  r.method("Play", &ParticleSystem::Play);
  r.method("Stop", &ParticleSystem::Stop);
  r.method("Clear", &ParticleSystem::Clear);
}

void ParticleSystem::reservePool() {
  const size_t cap = static_cast<size_t>(std::max(maxParticles, 0));
  // Capacity is never reduced here: after maxParticles is lowered, the surplus particles live out
  // their time.
  if (particles_.capacity() < cap) particles_.reserve(cap);
}

void ParticleSystem::onCreate() { reservePool(); }

void ParticleSystem::prepareParked() { reservePool(); }

void ParticleSystem::onEnable() {
  Renderer::onEnable();
  if (playOnAwake) Play();
}

void ParticleSystem::onDisable() {
  Renderer::onDisable();
  Stop();
  Clear();
}

void ParticleSystem::onFrame() { simulate(time().delta); }

void ParticleSystem::Play() {
  if (emitting_) return;
  emitting_ = true;
  cycleTime_ = 0.f;
  // Drops the fraction of a particle left from the previous run, so each start emits alike.
  pending_ = 0.f;
}

void ParticleSystem::Stop() { emitting_ = false; }

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::simulate(float dt) {
  if (dt <= 0.f) return;
  reservePool();  // only grows if maxParticles was raised since
  vec3 gravity{0.f, -kGravity * gravityModifier, 0.f};
  const quat rotation = transform().rotation();
  // Particles in the object's space need world down expressed in that space, or gravity would turn
  // with the object.
  if (!worldSpace) gravity = glm::inverse(rotation) * gravity;

  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // i stays where it is, because the particle moved into this slot has not been advanced yet.
      p = particles_.back();  // order does not matter; a swap keeps the pool packed
      particles_.pop_back();
      continue;
    }
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    ++i;
  }

  if (!emitting_) return;
  const vec3 origin = worldSpace ? transform().position() : vec3(0.f);
  const quat dirRotation = worldSpace ? rotation : quat(1.f, 0.f, 0.f, 0.f);
  const float length = std::max(duration, kMinDuration);
  float left = dt;
  // A step may cross the end of a cycle, even several times. With length 5, cycleTime_ 4.9 and dt
  // 0.3, it emits for 4.9 to 5, wraps, then emits for 0 to 0.2.
  while (left > 0.f && emitting_) {
    const float room = length - cycleTime_;
    if (left < room) {
      emitDuring(cycleTime_, cycleTime_ + left, origin, dirRotation);
      cycleTime_ += left;
      break;
    }
    emitDuring(cycleTime_, length, origin, dirRotation);
    left -= room;
    cycleTime_ = loop ? 0.f : length;
    if (!loop) emitting_ = false;
  }
}

void ParticleSystem::emitDuring(float from, float to, const vec3& origin, const quat& rotation) {
  // The fraction carries over between calls: at 10 per second and steps of 0.016 s each adds 0.16,
  // so the seventh reaches 1.12, emits one particle and keeps 0.12.
  pending_ += std::max(emissionRate, 0.f) * (to - from);
  int count = static_cast<int>(pending_);
  pending_ -= static_cast<float>(count);
  // The stretch includes its start but not its end, so a burst on the border of two stretches
  // fires once. One timed at or past the cycle's length does not fire.
  for (const vec3& b : bursts)
    if (b.x >= from && b.x < to) count += std::max(0, static_cast<int>(std::lround(b.y)));
  emit(count, origin, rotation);
}

void ParticleSystem::emit(int count, const vec3& origin, const quat& rotation) {
  // Room is negative when maxParticles was lowered below the live count; the test below then emits
  // nothing. Particles dropped here are not owed later.
  const int room = std::max(maxParticles, 0) - particleCount();
  count = std::min(count, room);
  if (count <= 0) return;
  Random& rng = service<Random>();
  const float cosMax = std::cos(glm::radians(std::clamp(coneAngle, 0.f, 180.f)));
  for (int i = 0; i < count; ++i) {
    // Uniform over the cap of the unit sphere within the cone.
    const float cosT = rng.range(cosMax, 1.f);
    // The max keeps rounding from putting a tiny negative number under the root.
    const float sinT = std::sqrt(std::max(0.f, 1.f - cosT * cosT));
    const float phi = rng.range(0.f, 6.2831853f);
    const vec3 dir = rotation * vec3(sinT * std::cos(phi), cosT, sinT * std::sin(phi));
    Particle p;
    p.position = origin + dir * (shapeRadius > 0.f ? shapeRadius * rng.value() : 0.f);
    p.velocity = dir * startSpeed;
    p.color = startColor;
    p.size = startSize;
    // A zero or negative startLifetime becomes a tiny positive one.
    p.lifetime = std::max(startLifetime, 1e-4f);
    particles_.push_back(p);
  }
}

Bounds ParticleSystem::worldBounds() const {
  if (particles_.empty()) {
    const vec3 at = transform().position();
    return {at, at};
  }
  Bounds b{particles_[0].position, particles_[0].position};
  float size = 0.f;
  for (const Particle& p : particles_) {
    b.encapsulate(p.position);
    size = std::max(size, p.size);
  }
  // Positions are centres, so the box grows by half the largest size. This comes before the
  // transform, so in the object's space the margin is scaled along with the positions.
  b.min -= vec3(size * 0.5f);
  b.max += vec3(size * 0.5f);
  return worldSpace ? b : b.transformed(transform().worldMatrix());
}

}  // namespace egg
