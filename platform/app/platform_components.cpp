#include "platform/app/platform_components.hpp"

#include "platform/audio/audio_source.hpp"
#include "platform/data/component_registry.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

void registerPlatformComponents() {
  auto& r = ComponentRegistry::instance();
  r.add<AudioSource>("AudioSource");
  r.add<Rigidbody>("Rigidbody");
  r.add<RectTransform>("RectTransform");
  r.add<Image>("Image");
  r.add<Text>("Text");
  r.add<Button>("Button");
}

}  // namespace egg
