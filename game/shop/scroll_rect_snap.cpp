/*
 * Drives the shop's row of character buttons. onStart sizes the distance lists and takes the
 * spacing; onFrame then measures, wraps, picks the nearest button, eases the panel and rewrites
 * the flags, in that order, so the easing aims at positions already wrapped. StartDrag and EndDrag
 * switch the easing off and on through the shared dragging flag. UpdateButton stands apart: it
 * puts the panel straight at the place of the selected character.
 */
#include "game/shop/scroll_rect_snap.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "game/shop/character_selection.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

namespace {
// N of a button named "Button<N>" (N written as std::to_string writes it), else 0: read once a
// frame instead of building thirteen names to compare.
int buttonNumber(const GameObject* button) {
  if (!button) return 0;
  std::string_view name = button->name();
  constexpr std::string_view kPrefix = "Button";
  if (name.substr(0, kPrefix.size()) != kPrefix) return 0;
  name.remove_prefix(kPrefix.size());
  // A first digit of 1 to 9 rules out signs and leading zeros, so "Button07" gives 0.
  if (name.empty() || name.front() < '1' || name.front() > '9') return 0;
  int n = 0;
  const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
  // The whole rest must be digits: in "Button3x" from_chars reads 3 but stops at the x, so the
  // result is 0, as it is for a number too large for int.
  return ec == std::errc() && end == name.data() + name.size() ? n : 0;
}
}  // namespace

void ScrollRectSnap::reflect(Reflector& r) {
  r.field("panel", panel, FieldRule::mustGive());
  r.field("buttons", buttons, FieldRule::atLeast(2));
  r.field("center", center, FieldRule::mustGive());
  r.field("startButton", startButton);
  r.field("dragging", dragging);
  r.field("buttonDistance", buttonDistance);
  r.field("minButtonNum", minButtonNum);
  r.field("buttonLenght", buttonLenght);
  r.field("movementForce", movementForce);
  r.field("messageSend", messageSend);
  r.field("distanceToMessage", distanceToMessage);
  r.field("overCharacter01", overCharacter01);
  r.field("overCharacter02", overCharacter02);
  r.field("overCharacter03", overCharacter03);
  r.field("overCharacter04", overCharacter04);
  r.field("overCharacter05", overCharacter05);
  r.field("overCharacter06", overCharacter06);
  r.field("overCharacter07", overCharacter07);
  r.field("overCharacter08", overCharacter08);
  r.field("overCharacter09", overCharacter09);
  r.field("overCharacter10", overCharacter10);
  r.field("overCharacter11", overCharacter11);
  r.field("overCharacter12", overCharacter12);
  r.field("overCharacter13", overCharacter13);
  r.method("StartDrag", &ScrollRectSnap::StartDrag);
  r.method("EndDrag", &ScrollRectSnap::EndDrag);
  r.method("UpdateButton", &ScrollRectSnap::UpdateButton);
}

bool& ScrollRectSnap::overCharacter(int n) {
  bool* flags[] = {&overCharacter01, &overCharacter02, &overCharacter03, &overCharacter04, &overCharacter05,
                   &overCharacter06, &overCharacter07, &overCharacter08, &overCharacter09, &overCharacter10,
                   &overCharacter11, &overCharacter12, &overCharacter13};
  // An n outside 1 to 13 lands on the nearest end: 0 yields character 1's flag and 14 character
  // 13's.
  return *flags[std::clamp(n, 1, 13) - 1];
}

RectTransform* ScrollRectSnap::buttonRect(size_t i) const {
  GameObject* g = i < buttons.size() ? buttons[i].get() : nullptr;
  return g ? g->getComponent<RectTransform>() : nullptr;
}

void ScrollRectSnap::onStart() {
  buttonLenght = static_cast<int>(buttons.size());
  distance.assign(static_cast<size_t>(buttonLenght), 0.f);
  distanceReposition.assign(static_cast<size_t>(buttonLenght), 0.f);
  RectTransform* first = buttonRect(0);
  RectTransform* second = buttonRect(1);
  // One spacing stands for the whole row, so the buttons are expected to be evenly placed.
  if (first && second)
    buttonDistance = static_cast<int>(std::abs(second->anchoredPosition.x - first->anchoredPosition.x));
  if (panel) panel->anchoredPosition = vec2(static_cast<float>(300 - 300 * startButton), 0.f);
}

void ScrollRectSnap::onFrame() {
  const float centreX = center ? uiRect(center->gameObject()).centre.x : 0.f;
  const float wrap = static_cast<float>(buttonDistance * buttonLenght);
  // The buttons share a parent: its placement is worked out once for them all.
  const Transform* placedParent = nullptr;
  UiPlacement parentPlacement;
  for (size_t i = 0; i < buttons.size() && i < distance.size(); ++i) {
    GameObject* b = buttons[i].get();
    RectTransform* rt = buttonRect(i);
    float offset = 0.f;
    if (b) {
      const Transform* parent = b->transform().parent();
      if (!parent) {
        offset = centreX - uiRect(*b).centre.x;
      } else {
        if (parent != placedParent) {
          placedParent = parent;
          parentPlacement = uiPlacement(parent->gameObject());
        }
        offset = centreX - placeIn(parentPlacement, *b).rect.centre.x;
      }
    }
    // Kept from before any wrap, so a button carried over this frame is still ranked by its old
    // distance until the next.
    distanceReposition[i] = offset;
    distance[i] = std::abs(offset);
    if (!rt) continue;
    // A positive offset means the button lies left of the centre, so it moves right by a whole
    // row. With 13 buttons 300 apart, wrap is 3900 and one that was 2600 to the left ends 1300 to
    // the right.
    if (offset > kWrapDistance) rt->anchoredPosition.x += wrap;
    if (offset < -kWrapDistance) rt->anchoredPosition.x -= wrap;
    if (offset > kWrapDistance || offset < -kWrapDistance) placedParent = nullptr;  // in case it holds the next
  }

  const float nearest = distance.empty() ? 0.f : *std::min_element(distance.begin(), distance.end());
  // On a tie the last index wins; an empty list leaves minButtonNum as it was.
  for (size_t i = 0; i < distance.size(); ++i)
    if (distance[i] == nearest) minButtonNum = static_cast<int>(i);

  GameObject* atCentre = minButtonNum < static_cast<int>(buttons.size()) ? buttons[minButtonNum].get() : nullptr;
  if (!dragging)
    if (RectTransform* rt = buttonRect(static_cast<size_t>(minButtonNum))) LerpToButtons(-rt->anchoredPosition.x);

  // A button not named to the pattern gives 0, which lowers all 13 flags.
  const int centred = buttonNumber(atCentre);
  for (int n = 1; n <= 13; ++n) overCharacter(n) = n == centred;
}

void ScrollRectSnap::LerpToButtons(float position) {
  if (!panel) return;
  const float current = panel->anchoredPosition.x;
  // The cap of 1 keeps a long frame from overshooting. At 0.02 s and a force of 2.5, t is 0.05, so
  // a gap of 100 shrinks to 95.
  const float t = std::clamp(time().unscaledDelta * movementForce, 0.f, 1.f);
  float next = current + (position - current) * t;
  // Easing alone would only creep closer, so the last stretch, under distanceToMessage, is covered
  // in one step.
  if (std::abs(position - next) < distanceToMessage) next = position;
  const float reach = std::abs(position);
  if (std::abs(next) >= reach - 1.f && std::abs(next) <= reach + 1.f && !messageSend) messageSend = true;
  panel->anchoredPosition.x = next;
}

void ScrollRectSnap::StartDrag() {
  dragging = true;
  messageSend = false;
}

void ScrollRectSnap::EndDrag() { dragging = false; }

// With startButton 1, character 5 gives -300 - 600 * 3 = -2100. A number outside 1 to 13 leaves
// the panel where it is.
void ScrollRectSnap::UpdateButton() {
  if (!panel) return;
  const int s = startButton;
  const int k = CharacterSelection::characterSelected;
  int x = 0;
  if (k == 1) {
    x = 300 - 300 * s;
  } else if (k == 2) {
    x = -300 * s - 300;
  } else if (k >= 3 && k <= 13) {
    // From character 3 on, the steps are 600 apart.
    x = -300 * s - 600 * (k - 2);
  } else {
    return;
  }
  panel->anchoredPosition = vec2(static_cast<float>(x), 0.f);
}

}  // namespace egg
