#include "game/player/death_cause.hpp"

#include <limits>

#include "game/common/shape_snapshot.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/tower_movement.hpp"
#include "game/gameover/game_over_menu.hpp"
#include "game/player/char_controller.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene.hpp"
#include "platform/engine/engine.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

namespace {
// The tower piece an object belongs to: its top object, when that carries TowerMovement.
GameObject* pieceOf(const Transform& t) {
  GameObject& top = t.top().gameObject();
  return top.getComponent<TowerMovement>() ? &top : nullptr;
}

// The hazard as the piece holds it: the object right under the piece (Bomb1, not its trigger).
const GameObject& hazardRoot(const Transform& t) {
  const Transform* at = &t;
  while (at->parent() && at->parent()->parent()) at = at->parent();
  return at->gameObject();
}
}  // namespace

void DeathCause::reflect(Reflector& r) {
  r.field("killZone", killZone);
  r.field("causeText", causeText);
  r.field("piece", piece);
  r.field("landings", landings);
  r.field("cause", cause);
  r.field("hazard", hazard);
}

void DeathCause::onStart() {
  egg_ = scene().find<CharController>();
  manager_ = scene().find<LevelManager>();
  menu_ = scene().find<GameOverMenu>();
}

std::string DeathCause::describe(const std::string& what) {
  static const std::pair<const char*, const char*> kWords[] = {
      {"fall", "Fell off the tower"},
      {"bomb", "Blown up by a bomb"},
      {"door", "Hit by a door"},
      {"ghost", "Caught by a ghost"},
      {"wallSpike", "Hit by a wall spike"},
      {"eyeMonster", "Ran into the eye monster"},
      {"wallFire", "Burnt by a wall fire"},
  };
  for (auto& [key, words] : kWords)
    if (what == key) return words;
  return what.empty() ? std::string() : "Hit by " + what;
}

// Both hooks watch: a death found after the last physics step of a frame is named in that
// frame, before anything draws.
void DeathCause::onPhysicsStep() { watch(); }
void DeathCause::onFrame() {
  watch();
  // A new best's celebration takes the cause's place on the screen while it lasts.
  if (Text* t = causeText.get()) {
    GameOverMenu* menu = menu_.get();
    t->setEnabled(!(menu && menu->newBestEffects && menu->newBestEffects->activeInHierarchy()));
  }
}

void DeathCause::watch() {
  LevelManager* lm = manager_.get();
  CharController* egg = egg_.get();
  if (!lm || !egg) return;
  if (lm->gamePlaying) {
    if (!playing_) {  // a new run, or a continued one
      playing_ = true;
      cause.clear();
      hazard.clear();
      if (Text* t = causeText.get()) t->show("");
    }
    if (egg->isActiveAndEnabled() && egg->isGrounded) noteGround();
    return;
  }
  // The cause stays up through the game-over panel and goes with it.
  if (lm->inGameOverScene)
    sawGameOver_ = true;
  else if (sawGameOver_) {
    sawGameOver_ = false;
    if (Text* t = causeText.get()) t->show("");
  }
  if (!playing_) return;
  playing_ = false;
  // The egg's own hook ended the run; the egg is hidden where it touched the killer.
  if (!egg->gameObject().activeSelf()) findKiller();
  standingOn_ = ObjectRef();
}

void DeathCause::noteGround() {
  PhysicsWorld* world = engine().physics();
  if (!world) return;
  RaycastHit hit;
  const Transform& t = egg_->transform();
  if (!world->raycast(t.position(), -glm::normalize(t.up()), egg_->rayGroundedLength, hit) || !hit.collider) return;
  GameObject* p = pieceOf(hit.collider->transform());
  if (!p || standingOn_.get() == p) return;
  standingOn_ = ObjectRef(p);
  piece = p->templateName();
  ++landings;
}

void DeathCause::findKiller() {
  const Collider* body = egg_->getComponent<Collider>();
  if (!body) return;
  const ShapeSnapshot egg = ShapeSnapshot::of(*body);
  const Collider* killer = nullptr;
  float nearest = std::numeric_limits<float>::max();
  for (Collider* c : scene().findAll<Collider>()) {
    if (!c->isTrigger || !c->isActiveAndEnabled() || !c->gameObject().compareTag("Enemy")) continue;
    const float gap = capsuleGap(egg.centre, egg.radius, egg.halfSegment, ShapeSnapshot::of(*c));
    if (gap < nearest) {
      nearest = gap;
      killer = c;
    }
  }
  if (!killer) return;
  const Transform& kt = killer->transform();
  if (killZone.get() && (&killer->gameObject() == killZone.get() || kt.isChildOf(killZone.get()->transform()))) {
    cause = "fall";
    hazard = killZone.get()->name();
  } else {
    const GameObject& root = hazardRoot(kt);
    cause = root.templateName().empty() ? root.name() : root.templateName();
    hazard = root.name();
    if (GameObject* p = pieceOf(kt)) piece = p->templateName();
  }
  if (Text* t = causeText.get()) t->show(describe(cause));
  logLine("Run ended: " + cause + " (" + hazard + ") on " + (piece.empty() ? std::string("no piece") : piece));
}

}  // namespace egg
