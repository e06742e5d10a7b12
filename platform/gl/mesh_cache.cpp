/*
 * Turns mesh descriptions into vertex and index buffers the first time each is asked for, and
 * returns the stored ones afterwards. A CPU copy of the same data stays beside the buffers for
 * streaming. Both creating and clearing need the GL context current.
 */
#include "platform/gl/mesh_cache.hpp"

#include <vector>

namespace egg {

MeshCache::~MeshCache() { clear(); }

void MeshCache::clear() {
  if (gl.DeleteBuffers)
    for (auto& [meshSpec, m] : meshes_) {
      gl.DeleteVertexArrays(1, &m.vao);
      gl.DeleteBuffers(1, &m.vbo);
      gl.DeleteBuffers(1, &m.ibo);
    }
  meshes_.clear();
}

// The reference stays valid while other meshes are added, as an unordered_map does not move its
// elements; clear() ends it.
const GpuMesh& MeshCache::get(const MeshSpec& meshSpec) {
  auto it = meshes_.find(meshSpec);
  if (it != meshes_.end()) return it->second;

  const MeshData data = buildMesh(meshSpec);
  // Interleaved position, normal, uv.
  std::vector<float> v;
  v.reserve(data.positions.size() * 8);
  for (size_t i = 0; i < data.positions.size(); ++i) {
    const vec3& p = data.positions[i];
    // A mesh short of normals or uvs is padded with an upward normal and a zero uv.
    const vec3 n = i < data.normals.size() ? data.normals[i] : vec3(0, 1, 0);
    const vec2 t = i < data.uvs.size() ? data.uvs[i] : vec2(0.f);
    v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y});
  }
  GpuMesh m;
  gl.GenVertexArrays(1, &m.vao);
  gl.BindVertexArray(m.vao);
  gl.GenBuffers(1, &m.vbo);
  gl.BindBuffer(GL_ARRAY_BUFFER, m.vbo);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
  gl.GenBuffers(1, &m.ibo);
  // The index buffer binding is recorded in the bound vertex array, so drawing needs only the vao.
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                data.indices.data(), GL_STATIC_DRAW);
  const GLsizei stride = 8 * sizeof(float);
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
  gl.EnableVertexAttribArray(2);
  gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
  gl.BindVertexArray(0);
  m.indexCount = static_cast<GLsizei>(data.indices.size());
  m.vertices = std::move(v);
  m.indices = data.indices;
  return meshes_.emplace(meshSpec, m).first->second;
}

}  // namespace egg
