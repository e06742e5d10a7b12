#pragma once
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "platform/core/math.hpp"
#include "platform/gl/gl_api.hpp"
#include "platform/gl/mesh_cache.hpp"
#include "platform/render/occluder.hpp"

namespace egg {

// Copies of meshes moved into the world on the CPU and drawn as one stream of triangles, for the
// lit program: where the vertex stage runs on the CPU (llvmpipe), every instance of an instanced
// draw is a pass of its own with a heap block for its shaded vertices, while a stream is one pass
// for each 1024 indices. Indexed, so each vertex is still shaded once. The program's per-instance
// attributes read one identity instance.
class WorldStream {
public:
  static constexpr size_t kFloatsPerVertex = 12;  // position, normal (both in the world), uv, colour

  WorldStream() = default;
  ~WorldStream();
  WorldStream(const WorldStream&) = delete;
  WorldStream& operator=(const WorldStream&) = delete;

  void init();
  void clear() {
    verts_.clear();
    indices_.clear();
  }
  // Appends the mesh's triangles under `model`, turned to the unmirrored winding when `model`
  // mirrors, leaving out those `viewProj` shows from behind (clockwise faces the viewer) or
  // puts wholly outside the view: the driver would shade their vertices only to drop them. With
  // `hidden`, also those it hides: a CPU rasterizer shades what lies behind an occluder in full.
  // With `under` (x0, y0, x1, y1 in normalized view coordinates), also those wholly inside it.
  void add(const GpuMesh& mesh, const glm::mat4& model, const vec4& color, const glm::mat4& viewProj,
           const OcclusionView* hidden = nullptr, const vec4* under = nullptr);
  GLsizei indexCount() const { return static_cast<GLsizei>(indices_.size()); }
  // Uploads what was added and binds the stream's vertex array.
  void upload();
  void bind() const { gl.BindVertexArray(vao_); }

private:
  std::vector<float> verts_;
  std::vector<uint32_t> indices_;
  std::vector<vec4> clip_;  // the vertices of the copy being added, in clip space
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, identityVbo_ = 0;
  size_t capacity_ = 0, indexCapacity_ = 0;
};

}  // namespace egg
