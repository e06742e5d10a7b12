#pragma once
#include "platform/audio/audio_source.hpp"
#include "platform/audio/clip_ref.hpp"
#include "platform/core/component.hpp"

namespace egg {

// A door across the egg's way: swings open while the egg is near, in play or not, and eases
// shut starting a second after the egg has gone.
class Door final : public Component {
public:
  ObjectRef door;  // the swinging leaf
  float doorOpenDegrees = 0.f;
  float openDoorSpeed = 20.f;
  float closeDoorSpeed = 20.f;
  float activatorRange = 0.f;
  int activatorLayer = 0;  // layer mask
  bool inActivatorRange = false;
  bool doorOpened = false;
  Ref<AudioSource> doorAudioSource;
  ClipRef doorSfx;
  Ref<AudioSource> closeDoorAudioSource;
  ClipRef closeDoorSfx;

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;

  void Open();
  void Close();
  void PlaySound();
  void PlayCloseSound();
  Routine OpenDoor();
  Routine CloseDoor();

private:
  void easeLeaf(const quat& pose, float speed);
  quat startRot{1.f, 0.f, 0.f, 0.f};  // the leaf's closed pose
};

}  // namespace egg
