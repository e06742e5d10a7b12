#pragma once
#include <array>
#include <vector>

#include "game/common/shape_snapshot.hpp"
#include "platform/core/handle.hpp"

namespace egg {

class CharController;
class Collider;
class Engine;
class TowerMovement;

// The bot's picture of the tower: the platforms and hazards near the egg as they stand in this
// frame, and how fast the tower turns and sinks. It plays the next seconds forward on that
// picture: the tower is rigid, so where the egg will be over it at time t is a point of the
// picture as it is now (turned back by the turn, raised by the sinking); the hazards that move
// of their own (orbiting ghosts, sliding spikes, flames that light up, doors) follow their rules.
class TowerView {
public:
  static constexpr int kMaxSpikes = 8;
  static constexpr int kMaxBroken = 4;
  static constexpr float kFrame = 1.f / 60.f;

  TowerView();  // out of line: the handles' types are complete only there
  ~TowerView();
  TowerView(const TowerView&) = delete;
  TowerView& operator=(const TowerView&) = delete;

  // What one simulated frame leaves; copied freely at every branch of a plan.
  struct Egg {
    int frame = 0;  // frames from now
    float y = 0.f;  // world height
    float vy = 0.f;
    bool grounded = false;    // the controller's ground ray, as of the last step
    bool doubleUsed = false;  // the second jump of this airtime is spent
    bool falling = false;     // the controller's falling flag
    float clearance = 9.f;    // the smallest gap to a hazard so far
    std::array<float, kMaxSpikes> spikeZ{};
    std::array<signed char, kMaxSpikes> spikeDir{};
    std::array<short, kMaxBroken> broken{};  // platforms that gave way, by index + 1
    bool dead = false;
    int diedAt = 0;
  };

  // Reads the scene around the egg. False while there is nothing to play (no run, no egg).
  bool look(Engine& engine);
  Egg now() const { return now_; }
  // One frame: the physics of the egg against the tower, then the tap (a jump, or the double
  // jump while falling) as the controller takes it.
  void step(Egg& e, bool tap) const;
  // Whether a tap in this state does anything.
  static bool tapCounts(const Egg& e) { return e.grounded || (e.falling && !e.doubleUsed); }
  float turnSpeed() const { return omega_; }
  // The egg's height over the tower as it stands now: its world height then, plus the sinking.
  float heightOnTower(const Egg& e) const { return e.y + sink_ * static_cast<float>(e.frame) * kFrame; }

  struct Ledge {
    float a0, a1;  // angles at the egg's radius, radians from the egg's, the egg heading negative
    float top, bottom;
    bool breaks;
  };
  struct Hazard {
    enum class Motion { Still, Orbit, Spike, Flame, World } motion = Motion::Still;
    ShapeSnapshot shape;
    float angle = 0.f, low = 0.f, high = 0.f;  // where it can be: angle of its centre, heights
    float orbit = 0.f;                         // radians per second, orbiting ghosts
    vec3 axis{0.f};                            // spikes: the slide direction
    float speed = 0.f, zIn = 0.f, zOut = 0.f, range = 0.f;
    vec3 trigger{0.f};  // spikes and flames: the point their activator test is centred on
    int spike = -1;
  };
  const std::vector<Ledge>& ledges() const { return ledges_; }
  const std::vector<Hazard>& hazards() const { return hazards_; }
  // Where the egg's centre is over the picture of the tower after `frames` frames at height y.
  vec3 eggInPicture(int frames, float y) const;

private:
  // What the angles alone decide at a frame from now, the same for every plan: found once per
  // look, the first time a plan reaches the frame.
  struct FrameAngles {
    bool ready = false;
    float eggX = 0.f, eggZ = 0.f;         // the egg's centre over the picture
    int groundFrom = 0, groundCount = 0;  // ledges under the ground ray's reach at the frame
    int pushFrom = 0, pushCount = 0;      // ledges close enough round to push the egg
  };
  static constexpr int kCachedFrames = 160;
  const FrameAngles& angles(int frame) const;
  // Hazard h at the frame: skipped when it is out of reach across, whatever the egg's height.
  bool outOfReach(size_t h, int frame, const ShapeSnapshot& s, float x, float z) const;
  const ShapeSnapshot& orbitAt(size_t h, int frame, float t) const;

  void collect(Engine& engine);
  void addLedge(const Collider& c);
  void addHazard(const Collider& c, Hazard::Motion motion);

  Ref<CharController> egg_;
  std::vector<Ref<TowerMovement>> pieces_;
  std::vector<Ref<Collider>> solids_, enemies_;
  std::vector<TowerMovement*> foundPieces_;  // lookups' buffers, kept for their storage
  std::vector<Collider*> foundColliders_;
  int framesToCollect_ = 0;
  std::vector<Ledge> ledges_;
  std::vector<Hazard> hazards_;
  Egg now_;
  float omega_ = 0.f;  // radians per second
  float sink_ = 0.f;   // units per second
  float radius_ = 4.f, angle0_ = 0.f;
  float eggRadius_ = 0.5f, eggHalf_ = 0.2f, rayLength_ = 0.85f;
  float gravity_ = 20.f, jumpSpeed_ = 0.f, doubleSpeed_ = 0.f;
  int spikes_ = 0;
  float hereX_ = 0.f, hereZ_ = 0.f;
  mutable std::array<FrameAngles, kCachedFrames> angles_;
  mutable std::vector<int> ledgeLists_;
  mutable std::vector<signed char> reach_;  // by hazard and frame: 0 unknown, 1 out of reach, -1 not
  mutable std::vector<ShapeSnapshot> orbits_;
  mutable std::vector<bool> orbitReady_;
  std::vector<int> orbitSlot_;  // by hazard: its row in orbits_, or -1
};

}  // namespace egg
