#pragma once
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/component.hpp"

namespace egg {

class TextCatalogue;

// UI objects live on the canvas in portrait reference pixels (1080 x 1920).
class RectTransform final : public Component {
public:
  vec2 anchoredPosition{0.f};
  vec2 size{100.f, 100.f};
  vec2 anchor{0.5f, 0.5f};  // where on the parent the anchored position is measured from
  vec2 pivot{0.5f, 0.5f};

  void reflect(Reflector& r) override {
    r.field("anchoredPosition", anchoredPosition);
    r.field("size", size);
    r.field("anchor", anchor);
    r.field("pivot", pivot);
  }
};

enum class FillMethod { Horizontal, Vertical, Radial };

class Image final : public Component {
public:
  std::string sprite;
  vec4 color{1.f, 1.f, 1.f, 1.f};
  float fillAmount = 1.f;
  std::string fillMethod = "horizontal";  // horizontal, vertical or radial
  bool raycastTarget = true;              // receives pointer hits

  void reflect(Reflector& r) override {
    r.field("sprite", sprite);
    r.field("color", color);
    r.field("fillAmount", fillAmount);
    r.field("fillMethod", fillMethod);
    r.field("raycastTarget", raycastTarget);
  }
};

class Text final : public Component {
public:
  std::string text;

  // Labels refreshed every frame: the text is only replaced when it changed, so a steady label
  // neither allocates nor is laid out again.
  void show(std::string_view shown) {
    if (text != shown) text.assign(shown);
  }
  void showNumber(int value) {
    char buf[16];
    const char* end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    show(std::string_view(buf, static_cast<size_t>(end - buf)));
  }
  vec4 color{1.f, 1.f, 1.f, 1.f};
  float fontSize = 48.f;

  // `text` as a reader of `words` sees it (as written without a catalogue). Looked up again only
  // when the text or the catalogue's words changed since the last call, so a steady label costs
  // a comparison a frame. Valid until the next call.
  std::string_view translated(const TextCatalogue* words) const;

  void reflect(Reflector& r) override {
    r.field("text", text);
    r.field("color", color);
    r.field("fontSize", fontSize);
  }

private:
  mutable std::string translatedFrom_, translation_;
  mutable uint64_t translatedBy_ = 0;  // the catalogue's revision; 0: none looked up yet
};

class Button final : public Component {
public:
  EventList onClick;
  bool interactable = true;
  bool escapeKey = false;          // the Escape key presses this button (through the hit test) while it shows
  bool pressWhenSentAway = false;  // so does losing focus or going to the background: the pause button
  bool tapKey = false;             // Space (or a pad's A) presses it while it shows, instead of tapping

  void reflect(Reflector& r) override {
    r.field("onClick", onClick);
    r.field("interactable", interactable);
    r.field("escapeKey", escapeKey);
    r.field("pressWhenSentAway", pressWhenSentAway);
    r.field("tapKey", tapKey);
    r.method("Click", &Button::Click);
  }
  // What a tap on the button does when it reaches it through the hit test.
  void Click() {
    if (interactable && isActiveAndEnabled()) invokeEvent(onClick);
  }
};

}  // namespace egg
