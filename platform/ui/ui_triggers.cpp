/*
 * Tracks which UI rectangles overlap and tells the listeners on both objects when a pair meets or
 * parts. One pass per fixed step serves the whole scene, whichever collider is stepped first. It
 * measures the areas, drops ended pairs and records new ones on both sides, and only then calls
 * the hooks, exits before enters, so listeners run once the pair lists are settled.
 */
#include "platform/ui/ui_triggers.hpp"

#include <algorithm>

#include "platform/core/game_object.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

namespace {
bool overlaps(const UiRect& a, const UiRect& b) {
  const vec2 gap = glm::abs(a.centre - b.centre);
  const vec2 reach = (a.size + b.size) * 0.5f;
  // Strict, so rects that only share an edge do not overlap: widths 100 and 60 reach 80, and
  // centres 80 apart miss.
  return gap.x < reach.x && gap.y < reach.y;
}

template <class Fn>
void tell(UiCollider& receiver, Fn&& hook) {
  GameObject& g = receiver.gameObject();
  // Indexed, with the size read again each turn, because a hook may add components and that would
  // invalidate iterators.
  for (size_t i = 0; i < g.components().size(); ++i) {
    if (!g.alive() || !g.activeInHierarchy()) return;
    Component* c = g.components()[i].get();
    if (!c->alive() || !c->created()) continue;
    if (auto* l = dynamic_cast<UiTriggerListener*>(c)) hook(*l);
  }
}

bool taking(const UiCollider& c) { return c.alive() && c.isActiveAndEnabled() && c.created(); }
}  // namespace

void UiCollider::reflect(Reflector& r) {
  r.field("size", size);
  r.field("offset", offset);
}

UiRect UiCollider::area() const {
  UiRect rect = uiRect(gameObject());
  // An axis left at 0 keeps the rect's own extent: size (200, 0) at scale 0.5 gives a width of 100
  // and the rect's height.
  if (size.x > 0 || size.y > 0) {
    vec2 scale{1.f};
    for (const Transform* t = &transform(); t; t = t->parent()) scale *= vec2(t->localScale());
    if (size.x > 0) rect.size.x = size.x * scale.x;
    if (size.y > 0) rect.size.y = size.y * scale.y;
  }
  rect.centre += offset;
  return rect;
}

bool UiCollider::touching(const UiCollider& other) const {
  return std::any_of(touching_.begin(), touching_.end(), [&](const Ref<UiCollider>& r) { return r.get() == &other; });
}

void UiCollider::onPhysicsStep() {
  // updateOverlaps stamps every collider it finds with this time, so the others' calls in the same
  // step return here.
  if (steppedAt_ == time().fixedTime) return;
  updateOverlaps(scene());
}

void UiCollider::onDisable() {
  // Its partners keep the pair and hear the exit at the next step.
  touching_.clear();
}

void UiCollider::updateOverlaps(Scene& scene) {
  const double now = scene.time().fixedTime;
  std::vector<UiCollider*> all = scene.findAll<UiCollider>();
  std::vector<UiCollider*> live;
  std::vector<UiRect> areas;
  for (UiCollider* c : all) {
    c->steppedAt_ = now;
    if (!taking(*c)) continue;
    live.push_back(c);
    areas.push_back(c->area());
  }

  struct Change {
    Ref<UiCollider> a, b;
  };
  std::vector<Change> exits, enters;
  // Exits: pairs held from the last step that no longer overlap or whose partner is gone. Each
  // pair is held on both sides; the side earlier in scene order reports it.
  for (UiCollider* c : all) {
    if (!taking(*c)) continue;
    for (auto it = c->touching_.begin(); it != c->touching_.end();) {
      UiCollider* o = it->get();
      if (!o) {
        it = c->touching_.erase(it);  // destroyed: ends silently
        continue;
      }
      if (taking(*o) && overlaps(c->area(), o->area())) {
        ++it;
        continue;
      }
      exits.push_back({c, o});
      // Taking c off the partner's list keeps the later side from reporting the same exit twice. A
      // disabled partner has already emptied its list.
      if (taking(*o)) {
        auto& back = o->touching_;
        back.erase(std::remove_if(back.begin(), back.end(), [&](const Ref<UiCollider>& r) { return r.get() == c; }),
                   back.end());
      }
      it = c->touching_.erase(it);
    }
  }
  for (size_t i = 0; i < live.size(); ++i)
    for (size_t j = i + 1; j < live.size(); ++j) {
      if (!overlaps(areas[i], areas[j]) || live[i]->touching(*live[j])) continue;
      live[i]->touching_.push_back(live[j]);
      live[j]->touching_.push_back(live[i]);
      enters.push_back({live[i], live[j]});
    }

  // Hooks may switch things off or destroy them: each report checks both sides again.
  for (auto& p : exits) {
    if (!p.a || !p.b) continue;
    UiCollider& a = *p.a;
    UiCollider& b = *p.b;
    if (taking(a)) tell(a, [&](UiTriggerListener& l) { l.onUiTriggerExit(b); });
    // The hook on a may have destroyed b, so the reference is tested again before b is used.
    if (p.b && taking(b)) tell(b, [&](UiTriggerListener& l) { l.onUiTriggerExit(a); });
  }
  for (auto& p : enters) {
    if (!p.a || !p.b) continue;
    UiCollider& a = *p.a;
    UiCollider& b = *p.b;
    tell(a, [&](UiTriggerListener& l) { l.onUiTriggerEnter(b); });
    if (p.a && p.b) tell(b, [&](UiTriggerListener& l) { l.onUiTriggerEnter(a); });
  }
}

}  // namespace egg
