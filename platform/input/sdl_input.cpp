/*
 * Keeps two kinds of state between calls: levels that last until their release or a loss of focus
 * (mouse, Space, finger, pad button), and one-frame records (presses, key tap, pause, sent away).
 * handle() takes the events one at a time and updates both; writeTo() closes the frame by copying
 * them out and clearing only the one-frame records. A press and its release within one frame
 * therefore still reach the game as a press, though nothing is held any more.
 */
#include "platform/input/sdl_input.hpp"

#include <SDL2/SDL.h>

namespace egg {

bool SdlInput::sendsAway(const SDL_Event& e) {
  if (e.type == SDL_APP_WILLENTERBACKGROUND || e.type == SDL_APP_DIDENTERBACKGROUND) return true;
  // `e` is a union, so e.window may be read only once the type is known to be a window event.
  if (e.type != SDL_WINDOWEVENT) return false;
  const auto w = e.window.event;
  return w == SDL_WINDOWEVENT_FOCUS_LOST || w == SDL_WINDOWEVENT_MINIMIZED || w == SDL_WINDOWEVENT_HIDDEN;
}

void SdlInput::handle(const SDL_Event& e, const CanvasMapping& mapping) {
  if (sendsAway(e)) sentAway_ = true;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      // SDL can report a touch a second time as a mouse event carrying this id. Without the test
      // one tap would add two presses, here and under SDL_FINGERDOWN.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      mouseDown_ = true;
      position_ = mapping.fromWindowPoint(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      presses_.addPress(position_);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      mouseDown_ = false;
      position_ = mapping.fromWindowPoint(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      break;
    case SDL_MOUSEMOTION:
      // A held finger owns position_, so a mouse moving meanwhile must not pull it away.
      if (e.motion.which == SDL_TOUCH_MOUSEID || fingerDown_) break;
      position_ = mapping.fromWindowPoint(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      break;
    case SDL_FINGERDOWN:
      // A second finger is another press, but the first one stays the pointer that is held.
      if (!fingerDown_) {
        fingerDown_ = true;
        fingerId_ = static_cast<long long>(e.tfinger.fingerId);
        position_ = mapping.fromNormalized(e.tfinger.x, e.tfinger.y);
      }
      // Runs for each finger: with one finger held and a second landing, a press is added at the
      // second's place while position_ stays with the first.
      presses_.addPress(mapping.fromNormalized(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_FINGERMOTION:
      if (fingerDown_ && static_cast<long long>(e.tfinger.fingerId) == fingerId_)
        position_ = mapping.fromNormalized(e.tfinger.x, e.tfinger.y);
      break;
    case SDL_FINGERUP:
      // Only the finger that took the pointer can release it. If it lifts while another still
      // rests on the screen, that other one's motion is ignored, since fingerDown_ is now false.
      if (fingerDown_ && static_cast<long long>(e.tfinger.fingerId) == fingerId_) {
        fingerDown_ = false;
        position_ = mapping.fromNormalized(e.tfinger.x, e.tfinger.y);
      }
      break;
    case SDL_KEYDOWN:
      // The system repeats key-down while a key is held; counting those would tap again and again.
      if (e.key.repeat) break;
      if (e.key.keysym.scancode == SDL_SCANCODE_SPACE) {
        spaceDown_ = true;
        keyTapped_ = true;
      } else if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
        escape_ = true;
      }
      break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      pads_.handle(e);
      if (e.type == SDL_CONTROLLERDEVICEREMOVED) padDown_ = false;  // its release will never come
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      // Like Space, A taps for the game alone: a pad has no place on the screen to click.
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) {
        padDown_ = true;
        keyTapped_ = true;
      } else if (e.cbutton.button == SDL_CONTROLLER_BUTTON_START || e.cbutton.button == SDL_CONTROLLER_BUTTON_B) {
        escape_ = true;
      }
      break;
    case SDL_CONTROLLERBUTTONUP:
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) padDown_ = false;
      break;
    case SDL_KEYUP:
      if (e.key.keysym.scancode == SDL_SCANCODE_SPACE) spaceDown_ = false;
      break;
    case SDL_WINDOWEVENT:
      // A button released outside a window that lost focus never reports its release.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) mouseDown_ = spaceDown_ = fingerDown_ = padDown_ = false;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND: mouseDown_ = spaceDown_ = fingerDown_ = padDown_ = false; break;
    default: break;
  }
}

void SdlInput::writeTo(InputState& state) {
  // The sources are tracked apart so that letting go of one, say Space, does not end a hold the
  // mouse still keeps.
  const bool held = mouseDown_ || spaceDown_ || fingerDown_ || padDown_;
  state.tap.pressedThisFrame = keyTapped_;
  state.tap.down = held;
  state.tap.position = position_;
  state.ui.pressAt = presses_.pressAt;
  state.ui.presses = presses_.presses;
  state.ui.down = held;
  state.ui.position = position_;
  state.ui.escapePressedThisFrame = escape_;
  state.ui.sentAwayThisFrame = sentAway_;
  keyTapped_ = escape_ = sentAway_ = false;
  // Resetting the count is enough: old points stay in pressAt but lie beyond `presses`, and
  // addPress() overwrites them from index 0.
  presses_.presses = 0;
}

}  // namespace egg
