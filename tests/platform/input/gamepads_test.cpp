// A game controller through SDL's virtual joystick: plugged in during play, A taps, Start and B
// are the pause key, and unplugging it mid-press releases the tap.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "platform/input/sdl_input.hpp"

namespace egg {
namespace {

// Feeds a virtual SDL controller into an SdlInput and checks the InputState that results. plugIn()
// and press() change the pad and then pass SDL's queued events to the input. frame() copies the
// outcome into state, so expectations on state need a frame() after the press. unplug() does not
// drain, so its caller must do so before the input can learn of the removal.
class VirtualPad : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    drain();
  }
  void TearDown() override {
    unplug();
    drain();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  void plugIn() {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(index)) << "no mapping for the virtual pad";
    joystick = SDL_JoystickOpen(index);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    virtualIndex = index;
    drain();
  }
  void unplug() {
    // With no pad open this does nothing, so TearDown can call it even when plugIn() stopped
    // before opening one.
    if (!joystick) return;
    SDL_JoystickClose(joystick);
    joystick = nullptr;
    SDL_JoystickDetachVirtual(virtualIndex);
  }
  void press(SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0);
    drain();
  }
  // Everything SDL has to say goes through the input, as the window's event pump does.
  void drain() {
    // A virtual button's new value becomes an event only when the joysticks are updated, so both
    // updates come before the queue is read.
    SDL_JoystickUpdate();
    SDL_GameControllerUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e)) in.handle(e, map);
  }
  void frame() { in.writeTo(state); }

  CanvasMapping map{vec2(540, 960), vec2(540, 960), fitPortrait(540, 960)};
  SdlInput in;
  InputState state;
  SDL_Joystick* joystick = nullptr;
  int virtualIndex = -1;
};

TEST_F(VirtualPad, ATapsStartAndBArePauseAndHotPlugWorks) {
  EXPECT_EQ(in.gamepads(), 0u);
  plugIn();
  EXPECT_EQ(in.gamepads(), 1u);

  press(SDL_CONTROLLER_BUTTON_A, true);
  frame();
  EXPECT_TRUE(state.tap.pressedThisFrame);
  EXPECT_TRUE(state.tap.down);
  EXPECT_EQ(state.ui.presses, 0) << "a pad has no place on the screen to press";
  frame();
  EXPECT_FALSE(state.tap.pressedThisFrame) << "one press, one tap";
  EXPECT_TRUE(state.tap.down);
  press(SDL_CONTROLLER_BUTTON_A, false);
  frame();
  EXPECT_FALSE(state.tap.down);

  // Down and up both arrive before the single frame(), so the pause must be remembered from the
  // press, not read from the button's current state.
  for (auto b : {SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_B}) {
    press(b, true);
    press(b, false);
    frame();
    EXPECT_TRUE(state.ui.escapePressedThisFrame) << b;
    EXPECT_FALSE(state.tap.pressedThisFrame) << b;
  }

  press(SDL_CONTROLLER_BUTTON_A, true);
  unplug();
  drain();
  frame();
  EXPECT_EQ(in.gamepads(), 0u);
  EXPECT_FALSE(state.tap.down) << "a pad pulled out mid-press never reports the release";

  plugIn();  // and back during the same game
  EXPECT_EQ(in.gamepads(), 1u);
  press(SDL_CONTROLLER_BUTTON_A, true);
  frame();
  EXPECT_TRUE(state.tap.pressedThisFrame);
}

}  // namespace
}  // namespace egg
