/*
 * Turns the mesh text and the material name, public fields that may change at any moment, into a
 * parsed shape and a shared material when either is asked for. meshSpec() and sharedMaterial()
 * each keep their last result beside the inputs it came from and redo the work once those differ,
 * so writing the fields directly needs no notification. The bounds follow from the parsed shape,
 * and material() copies the shared material before handing out something writable.
 */
#include "platform/render/mesh_renderer.hpp"

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene.hpp"
#include "platform/render/render_world.hpp"

namespace egg {

void MeshRenderer::reflect(Reflector& r) {
  r.field("mesh", mesh);
  r.field("segments", segments);
  r.field("material", materialName);
}

void MeshRenderer::onCreate() {
  meshSpec();
  sharedMaterial();
}

std::string MeshRenderer::who() const { return "MeshRenderer on '" + gameObject().path() + "'"; }

void MeshRenderer::setMaterial(std::string_view name) {
  own_.reset();
  if (shared_ && name == resolvedName_ && name == materialName) return;  // worn already
  materialName.assign(name);
  shared_.reset();
  given_ = false;
}

void MeshRenderer::setMaterial(std::shared_ptr<const Material> m) {
  own_.reset();
  if (!m) {
    logLine(who() + ": no material given; drawing it with '" + MaterialLibrary::kDefault + "'");
    m = materialsOf(scene()).fallback();
  }
  // Both names are set alike so that sharedMaterial() sees no rename and keeps the handed
  // material.
  materialName = m->name;
  resolvedName_ = m->name;
  shared_ = std::move(m);
  given_ = true;
}

const std::shared_ptr<const Material>& MeshRenderer::sharedMaterial() const {
  const MaterialLibrary& lib = materialsOf(scene());
  const bool renamed = resolvedName_ != materialName;
  const bool libraryChanged = &lib != library_ || lib.generation() != generation_;
  // A material handed over outlives a change of library or generation, but a new materialName
  // still replaces it.
  if (!shared_ || renamed || (libraryChanged && !given_)) {
    // Who asks is named only when the name is unknown.
    if (auto found = lib.find(materialName))
      shared_ = std::move(found);
    else
      shared_ = lib.resolve(materialName, who());
    resolvedName_ = materialName;
    library_ = &lib;
    generation_ = lib.generation();
    given_ = false;
  }
  return shared_;
}

Material& MeshRenderer::material() {
  // The scene (or a caller) renamed the material since the copy was made: the copy is stale.
  if (own_ && resolvedName_ != materialName) own_.reset();
  if (!own_) {
    if (spare_) {  // storage kept from before the remake
      own_ = std::move(spare_);
      *own_ = *sharedMaterial();
    } else {
      own_ = std::make_shared<Material>(*sharedMaterial());
    }
    own_->name += " (Instance)";
  }
  return *own_;
}

const Material& MeshRenderer::drawnMaterial() const {
  if (own_ && resolvedName_ == materialName) return *own_;
  return *sharedMaterial();
}

const MeshSpec& MeshRenderer::meshSpec() const {
  // Texts of up to 64 characters are compared in the fixed buffer. It holds no terminator, so
  // parsedLength_ alone marks its end.
  const bool inline_ = mesh.size() <= sizeof parsedMesh_;
  const bool same = parsedLength_ == mesh.size() &&
                    (inline_ ? std::string_view(parsedMesh_, parsedLength_) == mesh : parsedLongMesh_ == mesh);
  if (!same || parsedSegments_ != segments) {
    std::string error;
    if (auto s = parseMeshSpec(mesh, segments, &error)) {
      spec_ = *s;
    } else {
      logLine(who() + ": " + error + "; drawing a cube");
      spec_ = defaultMeshSpec(MeshShape::Cube);
    }
    // A text that failed to parse is remembered too, so its message is logged once and not on
    // every call.
    if (inline_)
      mesh.copy(parsedMesh_, mesh.size());
    else
      parsedLongMesh_ = mesh;
    parsedLength_ = mesh.size();
    parsedSegments_ = segments;
    localBounds_ = egg::meshBounds(spec_);
  }
  return spec_;
}

Bounds MeshRenderer::localBounds() const {
  // Called for its side effect: it refreshes localBounds_ if mesh or segments changed.
  meshSpec();
  return localBounds_;
}

Bounds MeshRenderer::worldBounds() const { return localBounds().transformed(transform().worldMatrix()); }

}  // namespace egg
