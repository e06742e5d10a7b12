#pragma once
#include <vector>

#include "platform/core/component.hpp"

namespace egg {

class RectTransform;

// The shop's endless character carousel. Every frame it measures each button against the centre,
// carries a button that drifted more than 2500 canvas units to one side over to the other, finds
// the button nearest the centre, eases the row onto it while no drag is under way, and raises the
// one flag of the character there. The scene's drag handling moves the row while the player drags.
class ScrollRectSnap final : public Component {
public:
  static constexpr float kWrapDistance = 2500.f;

  Ref<RectTransform> panel;
  std::vector<ObjectRef> buttons;  // "Button1" .. "Button13"
  Ref<RectTransform> center;
  int startButton = 1;
  std::vector<float> distance;            // per button, |centre x - button x| this frame
  std::vector<float> distanceReposition;  // per button, centre x - button x this frame
  bool dragging = false;
  int buttonDistance = 0;
  int minButtonNum = 0;
  int buttonLenght = 0;
  float movementForce = 2.5f;
  bool messageSend = false;
  float distanceToMessage = 15.f;
  bool overCharacter01 = false, overCharacter02 = false, overCharacter03 = false, overCharacter04 = false;
  bool overCharacter05 = false, overCharacter06 = false, overCharacter07 = false, overCharacter08 = false;
  bool overCharacter09 = false, overCharacter10 = false, overCharacter11 = false, overCharacter12 = false;
  bool overCharacter13 = false;

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;

  void StartDrag();
  void EndDrag();
  void UpdateButton();
  void LerpToButtons(float position);

  // overCharacter01 .. overCharacter13 by number, 1 to 13.
  bool& overCharacter(int n);

private:
  RectTransform* buttonRect(size_t i) const;
};

}  // namespace egg
