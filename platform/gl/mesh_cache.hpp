#pragma once
#include <unordered_map>
#include <vector>

#include "platform/gl/gl_api.hpp"
#include "platform/render/mesh_builder.hpp"

namespace egg {

struct GpuMesh {
  static constexpr size_t kFloatsPerVertex = 8;  // position, normal, uv
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  // What the buffers hold, for copies moved into the world on the CPU.
  std::vector<float> vertices;
  std::vector<uint32_t> indices;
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
