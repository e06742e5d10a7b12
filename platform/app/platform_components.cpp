/*
 * Ties the platform's component classes to text names in the shared ComponentRegistry. The class
 * is the template argument and the name a separate string, so renaming a class leaves its
 * registered name unchanged. Another component needs its header included here and a line of its
 * own below.
 */
#include "platform/app/platform_components.hpp"

#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/data/component_registry.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

void registerPlatformComponents() {
  auto& r = ComponentRegistry::instance();
  r.add<Animator>("Animator");
  r.add<AudioSource>("AudioSource");
  r.add<Rigidbody>("Rigidbody");
  r.add<BoxCollider>("BoxCollider");
  r.add<SphereCollider>("SphereCollider");
  r.add<CapsuleCollider>("CapsuleCollider");
  r.add<RectTransform>("RectTransform");
  r.add<Image>("Image");
  r.add<Text>("Text");
  r.add<Button>("Button");
  r.add<MeshRenderer>("MeshRenderer");
  r.add<Camera>("Camera");
  r.add<ParticleSystem>("ParticleSystem");
}

}  // namespace egg
