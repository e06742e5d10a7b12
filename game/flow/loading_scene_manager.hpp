#pragma once
#include <memory>
#include <string>

#include "platform/core/component.hpp"

namespace egg {

class Image;
class SceneLoadOperation;

// The loading scene's one job: load the game scene in the background behind a filling bar.
class LoadingSceneManager final : public Component {
public:
  std::string sceneToLoad;
  Ref<Image> loadingBar;
  std::shared_ptr<SceneLoadOperation> async;

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;

private:
  Routine LoadScene();
  bool quitting_ = false;
};

}  // namespace egg
