/*
 * Looks a few seconds ahead in the game by playing a simplified copy of it. look() takes a picture
 * of the running scene in which the tower is held still: the egg goes round it at -omega_ and
 * climbs at sink_ instead. step() then moves an Egg value one frame of kFrame on through that
 * picture, so a plan can be played frame by frame. The caches for angles, reach and orbits are
 * filled on demand by const methods and hold for one picture, so look() must have returned true
 * before step() is used.
 */
#include "app/tower_view.hpp"

#include <algorithm>
#include <cmath>

#include "game/flow/level_manager.hpp"
#include "game/flow/spawn_ref_rotation.hpp"
#include "game/flow/tower_movement.hpp"
#include "game/player/char_controller.hpp"
#include "game/player/door.hpp"
#include "game/player/enemy_orbit.hpp"
#include "game/player/enemy_wall_spike.hpp"
#include "game/player/platform_broken_trigger.hpp"
#include "game/player/wall_fire_enemy.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/scene.hpp"
#include "platform/engine/engine.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"

namespace egg {

namespace {
constexpr float kPi = 3.14159265f;
// How far ahead and around the picture reaches: the plans look under 3 s ahead, and at most a
// few units up or down from the egg's height in that time.
constexpr float kLookSeconds = 3.2f;
constexpr float kBelow = 18.f, kAbove = 14.f;
constexpr int kCollectEvery = 15;  // frames: pieces come and go a few seconds apart

float wrap(float a) {
  while (a > kPi) a -= 2.f * kPi;
  while (a <= -kPi) a += 2.f * kPi;
  return a;
}

// A collider belongs to a tower piece when its topmost ancestor carries a TowerMovement, however
// deep it sits.
bool onPiece(const Collider& c) { return c.transform().top().gameObject().getComponent<TowerMovement>() != nullptr; }

template <class T>
T* inAncestors(const Transform& t) {
  for (const Transform* at = &t; at; at = at->parent())
    if (T* c = at->gameObject().getComponent<T>()) return c;
  return nullptr;
}
}  // namespace

TowerView::TowerView() = default;
TowerView::~TowerView() = default;

// Returns false when there is no active egg with a game in play; the picture of the last success
// is then left as it was. Otherwise the parts are read in a set order: addLedge and addHazard
// measure against radius_, angle0_, omega_ and now_, so those come first, and the caches are sized
// last, once the hazards are counted.
bool TowerView::look(Engine& engine) {
  Scene& scene = engine.scene;
  if (!egg_) egg_ = scene.find<CharController>();
  CharController* egg = egg_.get();
  if (!egg || !egg->isActiveAndEnabled() || !egg->manager || !egg->manager->gamePlaying) return false;
  // Between collections the lists are reused, so a piece or collider in them may be gone by now;
  // that is why each Ref is tested before use.
  if (framesToCollect_-- <= 0) {
    collect(engine);
    framesToCollect_ = kCollectEvery;
  }
  const SpawnRefRotation* rotator = scene.find<SpawnRefRotation>();
  omega_ = rotator ? glm::radians(rotator->rotationSpeed) : 0.f;
  sink_ = 0.f;
  // One speed stands for the whole tower: that of the first piece still there, or 0 with none.
  for (const Ref<TowerMovement>& p : pieces_)
    if (const TowerMovement* m = p.get()) {
      sink_ = m->moveSpeed;
      break;
    }
  const vec3 at = egg->transform().position();
  radius_ = std::hypot(at.x, at.z);
  angle0_ = std::atan2(at.x, at.z);
  if (const Collider* body = egg->getComponent<Collider>()) {
    const ShapeSnapshot s = ShapeSnapshot::of(*body);
    eggRadius_ = s.radius;
    eggHalf_ = s.halfSegment;
  }
  rayLength_ = egg->rayGroundedLength;
  gravity_ = egg->gravity;
  // The speed that just reaches a height under constant gravity is the root of 2gh: height 2 and
  // gravity 25 give 10.
  jumpSpeed_ = std::sqrt(2.f * egg->jumpHeight * egg->gravity);
  doubleSpeed_ = std::sqrt(2.f * egg->doubleJumpHeight * egg->gravity);
  now_ = Egg();
  now_.y = at.y;
  if (const Rigidbody* rb = egg->getComponent<Rigidbody>()) now_.vy = rb->velocity.y;
  now_.grounded = egg->isGrounded;
  now_.doubleUsed = egg->isDoubleJumping;
  now_.falling = egg->falling;

  ledges_.clear();
  hazards_.clear();
  spikes_ = 0;
  for (const Ref<Collider>& ref : solids_)
    if (const Collider* c = ref.get(); c && c->isActiveAndEnabled() && !c->isTrigger) addLedge(*c);
  for (const Ref<Collider>& ref : enemies_) {
    const Collider* c = ref.get();
    // Tests the component's own switch only, not its object's, because the flames below must be
    // counted while their object is off.
    if (!c || !c->isTrigger || !c->enabled()) continue;
    const Transform& t = c->transform();
    if (!onPiece(*c)) {
      if (c->isActiveAndEnabled()) addHazard(*c, Hazard::Motion::World);
      continue;
    }
    // Flames are switched on only as the egg comes near: count them wherever they could burn.
    const WallFireEnemy* fire = t.parent() ? t.parent()->gameObject().getComponent<WallFireEnemy>() : nullptr;
    if (fire && t.parent()->gameObject().activeInHierarchy()) {
      addHazard(*c, Hazard::Motion::Flame);
      continue;
    }
    if (!c->isActiveAndEnabled()) continue;
    // A closed door opens long before the egg reaches it; only one already moving is in the way.
    if (const Door* door = inAncestors<Door>(t); door && !door->inActivatorRange && !door->doorOpened) continue;
    if (c->gameObject().getComponent<EnemyOrbit>())
      addHazard(*c, Hazard::Motion::Orbit);
    else if (c->gameObject().getComponent<EnemyWallSpike>())
      addHazard(*c, Hazard::Motion::Spike);
    else
      addHazard(*c, Hazard::Motion::Still);
  }
  // The egg's true place in the world. Volumes off the tower do not turn with it, so step tests
  // them against this point.
  hereX_ = radius_ * std::sin(angle0_);
  hereZ_ = radius_ * std::cos(angle0_);
  for (FrameAngles& f : angles_) f.ready = false;
  ledgeLists_.clear();
  reach_.assign(hazards_.size() * kCachedFrames, 0);
  orbitSlot_.assign(hazards_.size(), -1);
  int orbits = 0;
  for (size_t h = 0; h < hazards_.size(); ++h)
    if (hazards_[h].motion == Hazard::Motion::Orbit) orbitSlot_[h] = orbits++;
  orbits_.resize(static_cast<size_t>(orbits) * kCachedFrames);
  orbitReady_.assign(orbits_.size(), false);
  return true;
}

// Works out once per picture what depends on the frame alone: the egg's x and z, and the ledges
// near enough in angle for the ray and for the push. Height is left out because it differs from
// plan to plan. step asks only for frames below kCachedFrames.
const TowerView::FrameAngles& TowerView::angles(int frame) const {
  FrameAngles& f = angles_[static_cast<size_t>(frame)];
  if (f.ready) return f;
  f.ready = true;
  const vec3 at = eggInPicture(frame, 0.f);
  f.eggX = at.x;
  f.eggZ = at.z;
  // The same sums step() makes, so a ledge left out is one it would have passed over.
  const float dt = kFrame;
  const float t = static_cast<float>(frame) * dt;
  const float rel = -omega_ * t;
  const float rayMargin = omega_ * 1.5f * dt;
  f.groundFrom = static_cast<int>(ledgeLists_.size());
  for (size_t i = 0; i < ledges_.size(); ++i)
    if (!(rel < ledges_[i].a0 || rel > ledges_[i].a1 - rayMargin)) ledgeLists_.push_back(static_cast<int>(i));
  f.groundCount = static_cast<int>(ledgeLists_.size()) - f.groundFrom;
  f.pushFrom = static_cast<int>(ledgeLists_.size());
  for (size_t i = 0; i < ledges_.size(); ++i) {
    const Ledge& l = ledges_[i];
    // The angle from the egg to the nearer end of the ledge, 0 when over it; times the radius it
    // is a length: 0.2 at radius 5 is 1 unit.
    const float da = rel < l.a0 ? l.a0 - rel : (rel > l.a1 ? rel - l.a1 : 0.f);
    if (!(da * radius_ >= eggRadius_)) ledgeLists_.push_back(static_cast<int>(i));
  }
  f.pushCount = static_cast<int>(ledgeLists_.size()) - f.pushFrom;
  return f;
}

// Holds for hazards whose place at a given frame is the same in each plan. A spike moves with the
// egg's approach, so step does not ask this for it. The margin equals that of the full distance
// test in step, so a hazard skipped here would have been skipped there.
bool TowerView::outOfReach(size_t h, int frame, const ShapeSnapshot& s, float x, float z) const {
  signed char& known = reach_[h * kCachedFrames + static_cast<size_t>(frame)];
  if (known == 0) {
    // Across alone the egg is no nearer than in all three directions.
    const float across = glm::length(vec3(x - s.centre.x, 0.f, z - s.centre.z));
    known = across > s.reach() + eggRadius_ + eggHalf_ + 1.f ? 1 : -1;
  }
  return known > 0;
}

// h must be an orbiting hazard, as orbitSlot_ is -1 for the others, and t must be the time of that
// frame, since the stored shape is found again by frame.
const ShapeSnapshot& TowerView::orbitAt(size_t h, int frame, float t) const {
  const size_t at = static_cast<size_t>(orbitSlot_[h]) * kCachedFrames + static_cast<size_t>(frame);
  if (!orbitReady_[at]) {
    const Hazard& hz = hazards_[h];
    orbits_[at] = hz.shape.moved(glm::angleAxis(hz.orbit * t, vec3(0.f, 1.f, 0.f)), vec3(0.f));
    orbitReady_[at] = true;
  }
  return orbits_[at];
}

void TowerView::collect(Engine& engine) {
  pieces_.clear();
  solids_.clear();
  enemies_.clear();
  engine.scene.findAll(foundPieces_);
  for (TowerMovement* m : foundPieces_) pieces_.emplace_back(m);
  for (const Ref<TowerMovement>& p : pieces_) {
    foundColliders_.clear();
    p->gameObject().getComponentsInChildren<Collider>(foundColliders_, true);
    for (Collider* c : foundColliders_) {
      if (c->gameObject().compareTag("Enemy"))
        enemies_.emplace_back(c);
      else if (!c->isTrigger && dynamic_cast<BoxCollider*>(c))
        solids_.emplace_back(c);
    }
  }
  // Volumes off the tower (the one under it) do not move with it.
  engine.scene.findAll(foundColliders_);
  for (Collider* c : foundColliders_)
    if (c->gameObject().compareTag("Enemy") && c->isTrigger && !onPiece(*c)) enemies_.emplace_back(c);
}

// Turns a box into a span of angles relative to the egg, keeping it only if its depth reaches the
// egg's circle. This takes the box's z side as pointing outward and its x side as lying along the
// circle.
void TowerView::addLedge(const Collider& c) {
  const ShapeSnapshot s = ShapeSnapshot::of(c);
  if (s.kind != ShapeSnapshot::Kind::Box) return;
  const float across = std::hypot(s.centre.x, s.centre.z);
  if (std::fabs(across - radius_) > s.halfExtents.z || across < 0.1f) return;
  const float mid = wrap(std::atan2(s.centre.x, s.centre.z) - angle0_);
  // Half the width seen from the axis: 1 unit at distance 5 is atan(0.2), about 0.197 radians.
  const float half = std::atan(s.halfExtents.x / across);
  const Ledge l{mid - half, mid + half, s.centre.y + s.halfExtents.y, s.centre.y - s.halfExtents.y,
                c.gameObject().getComponent<PlatformBrokenTrigger>() != nullptr};
  // With a positive omega_ the egg moves towards smaller angles in the picture, so the window
  // reaches far that way: for 0.5 it runs from -1.9 to 0.3.
  if (l.a0 > 0.3f || l.a1 < -(omega_ * kLookSeconds + 0.3f)) return;
  if (l.top < now_.y - kBelow || l.bottom > now_.y + kAbove) return;
  ledges_.push_back(l);
}

void TowerView::addHazard(const Collider& c, Hazard::Motion motion) {
  Hazard h;
  h.motion = motion;
  h.shape = ShapeSnapshot::of(c);
  const float reach = h.shape.reach();
  const bool spike = motion == Hazard::Motion::Spike;
  h.low = h.shape.centre.y - reach - (spike ? 3.f : 0.f);
  h.high = h.shape.centre.y + reach + (spike ? 3.f : 0.f);
  h.angle = std::atan2(h.shape.centre.x, h.shape.centre.z);
  if (motion != Hazard::Motion::World) {
    if (h.high < now_.y - kBelow || h.low > now_.y + kAbove) return;
    // Ghosts go round: any angle may meet the egg.
    if (motion != Hazard::Motion::Orbit) {
      const float rel = wrap(h.angle - angle0_);
      // The hazard's size as an angle plus 0.2 to spare: reach 1 at radius 5 gives 0.4, and a
      // spike, with 3 units of travel, gives 1.0.
      const float spread = (reach + (spike ? 3.f : 0.f)) / std::max(radius_, 1.f) + 0.2f;
      if (rel - spread > 0.3f || rel + spread < -(omega_ * kLookSeconds + 0.3f)) return;
    }
  }
  const Transform& t = c.transform();
  if (motion == Hazard::Motion::Orbit) {
    const EnemyOrbit* ghost = c.gameObject().getComponent<EnemyOrbit>();
    h.orbit = glm::radians(ghost->speed);
    // Its bob adds up frame by frame to about a dozen times the per-frame amplitude either way.
    const float bob = 12.f * std::fabs(ghost->movementAmplitude);
    if (h.shape.kind == ShapeSnapshot::Kind::Box)
      h.shape.halfExtents += vec3(bob);
    else
      h.shape.radius += bob;
  } else if (spike) {
    // Each spike needs a slot of its own in the Egg, as its position depends on the plan; once
    // kMaxSpikes slots are taken, further spikes are left out.
    if (spikes_ >= kMaxSpikes) return;
    const EnemyWallSpike* w = c.gameObject().getComponent<EnemyWallSpike>();
    h.axis = t.parent() ? glm::normalize(t.parent()->rotation() * vec3(0.f, 0.f, 1.f)) : vec3(0.f, 0.f, 1.f);
    h.speed = w->spikeSpeed;
    h.zIn = w->minPos;
    h.zOut = w->maxPos;
    h.range = w->activatorRange;
    h.trigger = t.position();
    h.spike = spikes_++;
    now_.spikeZ[h.spike] = t.localPosition().z;
    now_.spikeDir[h.spike] = static_cast<signed char>(w->goOut && !w->goIn ? -1 : 1);
  } else if (motion == Hazard::Motion::Flame) {
    const Transform* nozzle = t.parent();
    h.trigger = nozzle->position();
    h.range = nozzle->gameObject().getComponent<WallFireEnemy>()->activatorRange;
  }
  hazards_.push_back(h);
}

// y is the height in the world; sink_ times t is added because the picture holds still the pieces
// that sink in the game.
vec3 TowerView::eggInPicture(int frames, float y) const {
  const float t = static_cast<float>(frames) * kFrame;
  const float a = angle0_ - omega_ * t;
  return vec3(radius_ * std::sin(a), y + sink_ * t, radius_ * std::cos(a));
}

// Plays one frame in the order ray, gravity and move, push-out, hazards, flags, tap. grounded
// therefore tells of the place before the move, and a tap's new speed first moves the egg in the
// next step.
void TowerView::step(Egg& e, bool tap) const {
  const float dt = kFrame;
  const float t0 = static_cast<float>(e.frame) * dt;
  const float rel0 = -omega_ * t0;
  // Broken ledges are stored as index plus one, so that 0 can mean a free slot: ledge 0 is kept as
  // 1.
  auto isBroken = [&](size_t i) {
    for (short b : e.broken)
      if (b == static_cast<short>(i + 1)) return true;
    return false;
  };
  // Frames kept in the cache walk only the ledges their angles leave in play; later frames
  // (none of the bot's plans reach them) walk every ledge.
  const bool cached = e.frame + 1 < kCachedFrames;
  const FrameAngles* before = cached ? &angles(e.frame) : nullptr;
  // The controller's ray, before the step moves the egg. The game steps its physics at 50 Hz
  // under 60 Hz frames, so an edge may come a frame sooner than here: the ray misses a little
  // early in the picture, and a plan never counts on the last frame on a platform.
  {
    const float rayMargin = omega_ * 1.5f * dt;
    const float y = e.y + sink_ * t0;
    e.grounded = false;
    const int n = cached ? before->groundCount : static_cast<int>(ledges_.size());
    for (int k = 0; k < n; ++k) {
      const size_t i = cached ? static_cast<size_t>(ledgeLists_[static_cast<size_t>(before->groundFrom + k)])
                              : static_cast<size_t>(k);
      const Ledge& l = ledges_[i];
      if (rel0 < l.a0 || rel0 > l.a1 - rayMargin || y < l.top || y - l.top > rayLength_ || isBroken(i)) continue;
      e.grounded = true;
      break;
    }
  }
  // The step: the controller's gravity, then the platforms push the egg out up or down.
  e.vy -= gravity_ * dt;
  e.y += e.vy * dt;
  ++e.frame;
  const float t = static_cast<float>(e.frame) * dt;
  const float rel = -omega_ * t;
  float y = e.y + sink_ * t;
  const float r2 = eggRadius_ * eggRadius_;
  const FrameAngles* after = cached ? &angles(e.frame) : nullptr;
  {
    const int n = cached ? after->pushCount : static_cast<int>(ledges_.size());
    for (int k = 0; k < n; ++k) {
      const size_t i = cached ? static_cast<size_t>(ledgeLists_[static_cast<size_t>(after->pushFrom + k)])
                              : static_cast<size_t>(k);
      const Ledge& l = ledges_[i];
      // A quick way out that changes nothing while the egg's radius and half segment together are
      // at most 1.2.
      if (y < l.bottom - 1.2f || y > l.top + 1.2f) continue;
      const float da = rel < l.a0 ? l.a0 - rel : (rel > l.a1 ? rel - l.a1 : 0.f);
      const float d = da * radius_;
      if (d >= eggRadius_ || isBroken(i)) continue;
      // Beyond the ledge's end the round cap rests lower: radius 0.5 at distance 0.3 gives 0.4 in
      // place of 0.5.
      const float h = std::sqrt(r2 - d * d);
      const float support = l.top + eggHalf_ + h;
      const float ceiling = l.bottom - eggHalf_ - h;
      if (y >= support || y <= ceiling) continue;
      // The lower cap's centre decides the side: at or above the middle of the ledge the egg is
      // set on top, otherwise it is pushed down under the ledge.
      if (y - eggHalf_ >= 0.5f * (l.top + l.bottom)) {
        y = support;
        // -sink_ is the platform's own speed, so the egg rides along with it; a faster upward
        // speed, as just after a jump, is kept.
        if (e.vy < -sink_) e.vy = -sink_;
        if (l.breaks)
          for (short& b : e.broken)
            if (b == 0) {
              b = static_cast<short>(i + 1);
              break;
            }
      } else {
        y = ceiling;
        if (e.vy > -sink_) e.vy = -sink_;
      }
    }
  }
  e.y = y - sink_ * t;
  // Hazards, where they will be.
  const vec3 at = cached ? vec3(after->eggX, e.y + sink_ * t, after->eggZ) : eggInPicture(e.frame, e.y);
  const vec3 here(hereX_, e.y, hereZ_);
  for (size_t hi = 0; hi < hazards_.size(); ++hi) {
    const Hazard& hz = hazards_[hi];
    const ShapeSnapshot* s = &hz.shape;
    ShapeSnapshot slid;
    vec3 egg = at;
    switch (hz.motion) {
      case Hazard::Motion::World:
        egg = here;
        if (cached && outOfReach(hi, e.frame, *s, egg.x, egg.z)) continue;
        break;
      case Hazard::Motion::Still:
        if (cached && outOfReach(hi, e.frame, *s, egg.x, egg.z)) continue;
        break;
      case Hazard::Motion::Orbit:
        if (cached) {
          s = &orbitAt(hi, e.frame, t);
          if (outOfReach(hi, e.frame, *s, egg.x, egg.z)) continue;
        } else {
          slid = s->moved(glm::angleAxis(hz.orbit * t, vec3(0.f, 1.f, 0.f)), vec3(0.f));
          s = &slid;
        }
        break;
      case Hazard::Motion::Spike: {
        float& z = e.spikeZ[hz.spike];
        signed char& dir = e.spikeDir[hz.spike];
        const float z0 = now_.spikeZ[hz.spike];
        // The spike moves only while the egg is near, judged from where the spike stands in this
        // plan. It turns back at zIn towards smaller z and at zOut towards larger, with z carried
        // in the Egg from frame to frame.
        const vec3 centre = hz.trigger + hz.axis * (z - z0);
        if (glm::length(at - centre) <= hz.range + eggRadius_ + eggHalf_) {
          if (z >= hz.zIn) dir = -1;
          if (z <= hz.zOut) dir = 1;
          z += static_cast<float>(dir) * hz.speed * dt;
        }
        slid = s->moved(quat(1.f, 0.f, 0.f, 0.f), hz.axis * (z - z0));
        s = &slid;
        break;
      }
      case Hazard::Motion::Flame:
        if (glm::length(at - hz.trigger) > hz.range + eggRadius_ + eggHalf_) continue;
        break;
    }
    if (hz.motion != Hazard::Motion::World && (egg.y < hz.low - 1.5f || egg.y > hz.high + 1.5f)) continue;
    if (glm::length(egg - s->centre) > s->reach() + eggRadius_ + eggHalf_ + 1.f) continue;
    const float gap = capsuleGap(egg, eggRadius_, eggHalf_, *s);
    if (hz.motion != Hazard::Motion::World) e.clearance = std::min(e.clearance, gap);
    // Only the first death is dated; step goes on moving a dead egg, so the caller has to look at
    // dead.
    if (gap <= 0.f && !e.dead) {
      e.dead = true;
      e.diedAt = e.frame;
    }
  }
  // The frame hook: flags from the new speed, then the tap.
  if (e.vy < -0.1f) e.falling = true;
  if (e.vy > -0.1f) e.falling = false;
  if (e.grounded) {
    e.falling = false;
    e.doubleUsed = false;
  }
  if (!tap) return;
  // On the ground a tap jumps at full speed; in the air it counts only while falling and only
  // once, until grounded clears doubleUsed. A tap on the way up does nothing.
  if (e.grounded) {
    e.vy = jumpSpeed_;
  } else if (e.falling && !e.doubleUsed) {
    e.vy = doubleSpeed_;
    e.doubleUsed = true;
  }
}

}  // namespace egg
