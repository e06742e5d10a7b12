/*
 * Gathers many meshes into one vertex and index list in world space, so they can share buffers.
 * init() sets up the vertex array once; add() transforms a mesh on the CPU and appends the
 * triangles that survive its culling tests; upload() sends both lists to GL. Because the positions
 * are already in world space, the instance matrices the program expects are fed as identity.
 */
#include "platform/gl/world_stream.hpp"

#include <algorithm>
#include <glm/gtc/matrix_inverse.hpp>
#include <iterator>

namespace egg {

WorldStream::~WorldStream() {
  if (!gl.DeleteBuffers) return;
  GLuint buffers[3] = {vbo_, ibo_, identityVbo_};
  // GL skips names that are zero, so this also holds before init().
  gl.DeleteBuffers(3, buffers);
  if (vao_) gl.DeleteVertexArrays(1, &vao_);
}

void WorldStream::init() {
  // The lit program's instance: a model matrix and a normal matrix, both identity.
  const float identity[16 + 9] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  gl.GenVertexArrays(1, &vao_);
  gl.GenBuffers(1, &vbo_);
  gl.GenBuffers(1, &ibo_);
  gl.GenBuffers(1, &identityVbo_);
  gl.BindVertexArray(vao_);
  // glVertexAttribPointer records the buffer bound at the time of the call, so the identity buffer
  // must be bound for the matrix columns and vbo_ only after them.
  gl.BindBuffer(GL_ARRAY_BUFFER, identityVbo_);
  gl.BufferData(GL_ARRAY_BUFFER, sizeof identity, identity, GL_STATIC_DRAW);
  const GLsizei instanceStride = sizeof identity;
  for (GLuint col = 0; col < 4; ++col) {
    gl.EnableVertexAttribArray(3 + col);
    gl.VertexAttribPointer(3 + col, 4, GL_FLOAT, GL_FALSE, instanceStride,
                           reinterpret_cast<const void*>(col * 4 * sizeof(float)));
    // A divisor of 1 advances per instance, so the vertices of a single instance all read the one
    // identity record.
    gl.VertexAttribDivisor(3 + col, 1);
  }
  for (GLuint col = 0; col < 3; ++col) {
    gl.EnableVertexAttribArray(7 + col);
    gl.VertexAttribPointer(7 + col, 3, GL_FLOAT, GL_FALSE, instanceStride,
                           reinterpret_cast<const void*>((16 + col * 3) * sizeof(float)));
    gl.VertexAttribDivisor(7 + col, 1);
  }
  gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
  const GLsizei stride = kFloatsPerVertex * sizeof(float);
  const struct {
    GLuint location;
    GLint size;
    size_t offset;
  } attributes[] = {{0, 3, 0}, {1, 3, 3}, {2, 2, 6}, {10, 4, 8}};
  // Position, normal, texture coordinates and colour at floats 0, 3, 6 and 8, the order add()
  // writes them in.
  for (const auto& a : attributes) {
    gl.EnableVertexAttribArray(a.location);
    gl.VertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(a.offset * sizeof(float)));
  }
  // The element buffer binding is part of the vertex array, so it is made while vao_ is bound.
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  gl.BindVertexArray(0);
}

namespace {

// Wholly beyond one side of the view volume.
bool outside(const vec4& a, const vec4& b, const vec4& c) {
  // The corners must all be past the same side; a triangle with corners beyond different sides may
  // still cross the view.
  for (int axis = 0; axis < 3; ++axis) {
    if (a[axis] > a.w && b[axis] > b.w && c[axis] > c.w) return true;
    if (a[axis] < -a.w && b[axis] < -b.w && c[axis] < -c.w) return true;
  }
  return false;
}

// Turned away: counter-clockwise on the screen, or no area. One crossing the eye's plane is kept
// for the rasterizer's clipping to settle.
bool backFacing(const vec4& a, const vec4& b, const vec4& c) {
  if (a.w <= 0.f || b.w <= 0.f || c.w <= 0.f) return false;
  const vec2 p(a.x / a.w, a.y / a.w), q(b.x / b.w, b.y / b.w), r(c.x / c.w, c.y / c.w);
  // Corners (0, 0), (1, 0), (0, 1) give 1 and are dropped; with the last two swapped they give -1
  // and stay.
  return (q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y) >= 0.f;
}

// `ndc` holds the least x and y in its first two parts and the greatest in the last two. A point
// at or behind the eye counts as not within, which keeps its triangle.
bool within(const vec4& p, const vec4& ndc) {
  if (p.w <= 1e-6f) return false;
  const float x = p.x / p.w, y = p.y / p.w;
  return x >= ndc.x && x <= ndc.z && y >= ndc.y && y <= ndc.w;
}

Bounds triangleBounds(const float* verts, uint32_t i0, uint32_t i1, uint32_t i2) {
  auto at = [verts](uint32_t i) {
    const float* p = verts + static_cast<size_t>(i) * WorldStream::kFloatsPerVertex;
    return vec3(p[0], p[1], p[2]);
  };
  Bounds b{at(i0), at(i0)};
  b.encapsulate(at(i1));
  b.encapsulate(at(i2));
  return b;
}

}  // namespace

void WorldStream::add(const GpuMesh& mesh, const glm::mat4& model, const vec4& color, const glm::mat4& viewProj,
                      const OcclusionView* hidden, const vec4* under) {
  // The inverse transpose keeps normals square to the surface under uneven scaling; they are not
  // brought back to unit length here.
  const glm::mat3 normal = glm::inverseTranspose(glm::mat3(model));
  const size_t count = mesh.vertices.size() / GpuMesh::kFloatsPerVertex;
  // Taken before the list grows: with 100 vertices stored, the mesh's index 5 becomes 105.
  const auto base = static_cast<uint32_t>(verts_.size() / kFloatsPerVertex);
  verts_.resize(verts_.size() + count * kFloatsPerVertex);
  // Scratch for this mesh alone, so it is indexed without `base`.
  clip_.resize(count);
  // Fetched after the resize, which may move the storage.
  float* out = verts_.data() + static_cast<size_t>(base) * kFloatsPerVertex;
  for (size_t i = 0; i < count; ++i) {
    const float* c = &mesh.vertices[i * GpuMesh::kFloatsPerVertex];
    const vec4 p = model * vec4(c[0], c[1], c[2], 1.f);
    const vec3 n = normal * vec3(c[3], c[4], c[5]);
    clip_[i] = viewProj * vec4(p.x, p.y, p.z, 1.f);
    const float v[kFloatsPerVertex] = {p.x, p.y, p.z, n.x, n.y, n.z, c[6], c[7], color.r, color.g, color.b, color.a};
    std::copy(std::begin(v), std::end(v), out);
    out += kFloatsPerVertex;
  }
  // A mirrored copy's triangles take their second and third corners the other way round, so
  // one winding suits every copy.
  const bool mirrored = glm::determinant(glm::mat3(model)) < 0;
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const uint32_t i0 = mesh.indices[t];
    const uint32_t i1 = mesh.indices[mirrored ? t + 2 : t + 1];
    const uint32_t i2 = mesh.indices[mirrored ? t + 1 : t + 2];
    const vec4 &a = clip_[i0], &b = clip_[i1], &c = clip_[i2];
    // The cheap clip-space tests come first and the occlusion query last. A dropped triangle loses
    // only its indices; the mesh's vertices stay in the list.
    if (outside(a, b, c) || backFacing(a, b, c)) continue;
    // The rectangle is convex, so three corners inside mean the whole triangle is.
    if (under && within(a, *under) && within(b, *under) && within(c, *under)) continue;
    if (hidden && hidden->hides(triangleBounds(verts_.data(), base + i0, base + i1, base + i2))) continue;
    indices_.insert(indices_.end(), {base + i0, base + i1, base + i2});
  }
}

void WorldStream::upload() {
  // Must come first: binding an element buffer changes whichever vertex array is bound.
  bind();
  uploadGrowing(GL_ARRAY_BUFFER, vbo_, verts_.data(), verts_.size() * sizeof(float), capacity_);
  uploadGrowing(GL_ELEMENT_ARRAY_BUFFER, ibo_, indices_.data(), indices_.size() * sizeof(uint32_t), indexCapacity_);
}

}  // namespace egg
