#pragma once
#include <unordered_map>
#include <vector>

#include "platform/gl/gl_api.hpp"
#include "platform/render/mesh_builder.hpp"

namespace egg {

struct GpuMesh {
  static constexpr size_t kFloatsPerCorner = 8;  // position, normal, uv
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  // Every triangle's corners in order, unindexed: for copies moved into the world on the CPU.
  std::vector<float> corners;
};

// Vertex and index buffers of every shape drawn so far, built once per distinct MeshSpec: a tower
// of hundreds of pieces uses a handful of specs.
class MeshCache {
public:
  MeshCache() = default;
  ~MeshCache();
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  const GpuMesh& get(const MeshSpec& meshSpec);
  size_t size() const { return meshes_.size(); }
  void clear();

private:
  std::unordered_map<MeshSpec, GpuMesh, MeshSpecHash> meshes_;
};

}  // namespace egg
