#pragma once
#include <string>

#include "platform/core/math.hpp"

namespace egg {

class Button;
class GameObject;
class Image;
class Scene;
struct InputState;

// The pointer hit test: the topmost image (latest in scene order) whose hit flag is on, on an
// active object, under the point. Null when the point hits no such image or lies off the canvas
// (a window's bars beside the view show nothing to press).
Image* uiHit(const Scene& scene, const vec2& canvasPoint);

// The button a hit on this object goes to: its own, or the nearest one above it that is active
// and enabled. Null when there is none.
Button* uiButtonOver(GameObject* hitObject);

// A click at a point: the button on the hit image's object, or the nearest one above it,
// receives it. Returns true when a button took the click.
bool uiClickAt(const Scene& scene, const vec2& canvasPoint);

// One pointer press at a point, as the UI's pass hands it out: the button the hit test gives it
// to is clicked (one that is not interactable takes the press all the same, doing nothing); a
// press that no button takes is the game's tap. Returns the button that took it, or null.
Button* uiPress(const Scene& scene, InputState& input, const vec2& canvasPoint);

// Where a real pointer would press the object at a scene path: the centre of the part of its
// rect that is on the canvas, if the hit test there reaches the object or one of its children.
// False, with the reason naming the path (no such object, not active, no size, off screen,
// covered by another object, takes no hits), when no pointer could press it now.
bool uiPressPoint(const Scene& scene, const std::string& path, vec2* canvasPoint, std::string* why = nullptr);
bool uiPressPoint(const Scene& scene, const GameObject& target, vec2* canvasPoint, std::string* why = nullptr);

// Clicks the object at a scene path through the same hit test a real click uses (at the point
// uiPressPoint gives), so an object off screen, covered by another image, or whose image ignores
// hits, is not clicked.
bool uiClickObject(const Scene& scene, const std::string& path, std::string* why = nullptr);

// The input phase's UI events: each press of the frame goes to the button under it or else to
// the game's tap (the presses are used up), and Escape, or the key's tap, presses the showing
// button marked for it, through the same hit test, so it can only do what a tap could.
void dispatchUiInput(const Scene& scene, InputState& input);

}  // namespace egg
