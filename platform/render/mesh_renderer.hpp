#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/material.hpp"
#include "platform/render/mesh_builder.hpp"
#include "platform/render/renderer.hpp"

namespace egg {

// Draws one procedural shape with one material. Materials are shared by name; material() gives
// this renderer its own copy on first use, so tinting it leaves every other renderer alone.
class MeshRenderer final : public Renderer {
public:
  std::string mesh = "cube";                             // "name [sizes...]", see mesh_builder.hpp
  int segments = 0;                                      // 0: the shape's default
  std::string materialName = MaterialLibrary::kDefault;  // "material" in scene data

  void reflect(Reflector& r) override;
  void onCreate() override;  // reports a bad mesh or material name once, at load

  // Wears the named (or given) material from now on; drops this renderer's own copy. A name
  // is looked up again when the library changes (a scene defining its materials late).
  void setMaterial(std::string_view name);
  void setMaterial(std::shared_ptr<const Material> m);
  // The material as shared with every renderer that names it.
  const std::shared_ptr<const Material>& sharedMaterial() const;
  // This renderer's own copy, made from the shared one on first use.
  Material& material();
  bool hasOwnMaterial() const { return own_ != nullptr; }
  // A pooled copy remade in place hands its own copy's storage to the renderer made in its
  // place, which fills it again on first use instead of asking the heap.
  std::shared_ptr<Material> takeStorage() { return own_ ? std::move(own_) : std::move(spare_); }
  void giveStorage(std::shared_ptr<Material> kept) { spare_ = std::move(kept); }
  // What is drawn: the own copy if there is one, else the shared material.
  const Material& drawnMaterial() const;

  const MeshSpec& meshSpec() const;  // a bad mesh text draws as a default cube
  Bounds localBounds() const;
  Bounds worldBounds() const override;

private:
  std::string who() const;

  mutable std::shared_ptr<const Material> shared_;
  mutable std::string resolvedName_;  // the name shared_ was resolved from
  mutable const MaterialLibrary* library_ = nullptr;
  mutable uint64_t generation_ = 0;  // of library_ when shared_ was resolved
  mutable bool given_ = false;       // shared_ was handed over, not looked up by name
  std::shared_ptr<Material> own_;
  std::shared_ptr<Material> spare_;  // storage for own_, kept from the renderer remade here
  mutable MeshSpec spec_;
  mutable Bounds localBounds_;
  // The text last parsed, inline: a renderer made again (a pooled copy) parses without the heap.
  mutable char parsedMesh_[64] = {};
  mutable std::string parsedLongMesh_;      // a text longer than that
  mutable size_t parsedLength_ = SIZE_MAX;  // none parsed yet
  mutable int parsedSegments_ = -1;
};

}  // namespace egg
