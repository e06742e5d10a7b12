/*
 * Connects scene data to the engine's own component, material and animation code. One call fills
 * two shared singletons: the hooks that handle whole sections of a scene file, and the registry
 * that ties a type name to a component class. An animation parse error is rethrown as a
 * SceneError, so it carries the file as well as the JSON path.
 */
#include "platform/engine/platform_components.hpp"

#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/component_registry.hpp"
#include "platform/data/scene_error.hpp"
#include "platform/data/scene_sections.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/blob_shadow.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/material.hpp"
#include "platform/render/material_tint_follow.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/occluder.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/ui/ui_click_sound.hpp"
#include "platform/ui/ui_drag.hpp"
#include "platform/ui/ui_model.hpp"
#include "platform/ui/ui_tint.hpp"
#include "platform/ui/ui_triggers.hpp"
#include "platform/ui/ui_widgets.hpp"

namespace egg {

namespace {

void registerSceneSections() {
  SceneSectionReaders& readers = SceneSectionReaders::instance();
  readers.checkMaterials = [](const nlohmann::json& materials, const std::string& file, const std::string& path) {
    // A throwaway library: defining into it runs the checks, and the result is dropped on return,
    // so the materials in use are not touched.
    MaterialLibrary check;  // throws a SceneError naming the entry
    check.defineFromJson(materials, file, path);
  };
  readers.readAnimator = [](const nlohmann::json& j, const std::string& file,
                            const std::string& path) -> std::shared_ptr<const AnimControllerData> {
    try {
      return std::make_shared<AnimControllerData>(parseAnimController(j, path));
    } catch (const AnimDataError& e) {
      // The message starts with the JSON path already.
      std::string m = e.what();
      // Splits at the first ": " only. "a.b: bad value: 7" gives the path "a.b" and the message
      // "bad value: 7"; text without the separator keeps the section's own path and is passed on
      // whole.
      auto colon = m.find(": ");
      throw SceneError(file, colon == std::string::npos ? path : m.substr(0, colon),
                       colon == std::string::npos ? m : m.substr(colon + 2));
    }
  };
}

}  // namespace

void registerPlatformComponents() {
  registerSceneSections();
  auto& r = ComponentRegistry::instance();
  // The string is the key the class is registered under, so renaming a class must not change it
  // while scene data still uses the old name.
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
  r.add<UiClickSound>("UiClickSound");
  r.add<DragHandler>("DragHandler");
  r.add<UiCollider>("UiCollider");
  r.add<UiMaterialTint>("UiMaterialTint");
  r.add<UiModel>("UiModel");
  r.add<MeshRenderer>("MeshRenderer");
  r.add<MaterialTintFollow>("MaterialTintFollow");
  r.add<Camera>("Camera");
  r.add<ParticleSystem>("ParticleSystem");
  r.add<BlobShadow>("BlobShadow");
  r.add<Occluder>("Occluder");
}

}  // namespace egg
