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
// active object, under the point. Null when the point hits no such image.
Image* uiHit(const Scene& scene, const vec2& canvasPoint);

// The button a hit on this object goes to: its own, or the nearest one above it that is active
// and enabled. Null when there is none.
Button* uiButtonOver(GameObject* hitObject);

// A click at a point: the button on the hit image's object, or the nearest one above it,
// receives it. Returns true when a button took the click.
bool uiClickAt(const Scene& scene, const vec2& canvasPoint);

// Clicks the object at a scene path through the same hit test a real click uses (the centre of
// its rect), so an object covered by another image, or whose image ignores hits, is not clicked.
bool uiClickObject(const Scene& scene, const std::string& path, std::string* why = nullptr);

// The input phase's UI events: a click goes to the button under it, and Escape presses
// the showing button marked for it, through the same hit test, so it can only do what a tap could.
void dispatchUiInput(const Scene& scene, const InputState& input);

}  // namespace egg
