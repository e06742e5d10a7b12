#pragma once
#include <cstddef>
#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace egg {

// The game controllers plugged in now: opened as SDL announces them (at start-up too) and closed
// as they go, so a pad can come and go during a run.
class Gamepads {
public:
  Gamepads() = default;
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // Device added and removed events; false for any other event.
  bool handle(const SDL_Event& e);
  size_t count() const { return pads_.size(); }

private:
  std::vector<_SDL_GameController*> pads_;
};

}  // namespace egg
