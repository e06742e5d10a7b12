#pragma once
#include <span>
#include <string>
#include <vector>

#include "platform/render/material.hpp"
#include "platform/render/renderer.hpp"

namespace egg {

struct Particle {
  vec3 position{0.f};  // world space, or the object's space when not simulating in world space
  vec3 velocity{0.f};
  vec4 color{1.f};
  float size = 1.f;
  float age = 0.f;
  float lifetime = 1.f;
};

// A CPU particle effect, advanced by its frame hook in scaled time (paused time freezes it).
// Particles live in a pool of maxParticles made when the system is created; emission beyond
// the pool is dropped. Directions come from the engine's random source, so a seed repeats it.
class ParticleSystem final : public Renderer {
public:
  float duration = 5.f;     // one emission cycle, seconds
  bool loop = true;         // cycles repeat; otherwise emission ends after one
  bool playOnAwake = true;  // plays each time it is enabled
  float startLifetime = 5.f;
  float startSpeed = 5.f;
  float startSize = 1.f;
  vec4 startColor{1.f};
  float gravityModifier = 0.f;  // share of world gravity (9.81 down)
  float emissionRate = 10.f;    // particles per second of the cycle
  std::vector<vec3> bursts;     // (time into the cycle, count, unused)
  int maxParticles = 1000;
  float coneAngle = 25.f;                                // half-angle about the object's up axis; 180 emits all round
  float shapeRadius = 0.f;                               // particles start up to this far out along their direction
  bool worldSpace = true;                                // emitted particles stay behind when the object moves
  std::string materialName = MaterialLibrary::kDefault;  // "material" in scene data

  void reflect(Reflector& r) override;
  void onCreate() override;
  void prepareParked() override;  // a parked copy has its pool before it first plays
  void onEnable() override;
  void onDisable() override;  // stops and clears: an inactive effect shows nothing
  void onFrame() override;

  // Starts emitting (from the start of a cycle unless it is emitting already).
  void Play();
  // Ends emission; particles alive finish their lives.
  void Stop();
  // Removes every live particle now; emission carries on if it was on.
  void Clear();
  bool isPlaying() const { return emitting_ || !particles_.empty(); }
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  float cycleTime() const { return cycleTime_; }
  std::span<const Particle> particles() const { return particles_; }

  // Advances by dt seconds (the frame hook passes the scaled frame time).
  void simulate(float dt);
  Bounds worldBounds() const override;

  // A remade system (a pooled copy's) takes over the particle list's storage, emptied.
  std::vector<Particle> takeStorage() {
    particles_.clear();
    return std::move(particles_);
  }
  void giveStorage(std::vector<Particle> s) { particles_ = std::move(s); }

private:
  void emit(int count, const vec3& origin, const quat& rotation);
  void emitDuring(float from, float to, const vec3& origin, const quat& rotation);
  void reservePool();

  std::vector<Particle> particles_;
  bool emitting_ = false;
  float cycleTime_ = 0.f;
  float pending_ = 0.f;  // fractional particles owed by the emission rate
};

}  // namespace egg
