#pragma once
#include <string>

#include "platform/core/component.hpp"

namespace egg {

// Writes the coin count to the save file when the application quits. One survives scene loads;
// any later one removes itself.
class SaveManager final : public Component {
public:
  static Ref<SaveManager> manager;

  void reflect(Reflector& r) override;
  void onStart() override;
  void onQuit() override;
  void onBackground() override;

  void Save();
  void Load();

  std::string savePath() const;
};

}  // namespace egg
