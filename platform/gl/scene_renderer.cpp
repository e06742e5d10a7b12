/*
 * Draws the 3D world seen by the active camera, and single models on the canvas, with the GL
 * context current. draw() sorts visible renderers into opaque, blended and shadow lists, fills the
 * instance or stream buffer and the billboard buffer once, and then runs drawPasses() over the
 * whole view or once per band around a covered hole. Batches are cut from neighbours in the sorted
 * lists, so list order and buffer order have to agree. drawOnCanvas() reuses the opaque and
 * instance lists, so it may only run once the world is drawn. init() comes before any drawing.
 */
#include "platform/gl/scene_renderer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene.hpp"
#include "platform/gl/mip_chain.hpp"
#include "platform/gl/view_bands.hpp"
#include "platform/render/blob_shadow.hpp"
#include "platform/render/bounds.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/occluder.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/pattern_library.hpp"
#include "platform/render/render_world.hpp"
#include "platform/render/sky_gradient.hpp"

namespace egg {

namespace {

// Shared by the particle and shadow programs. The corners arrive in world space, already spread
// out on the CPU, so only the projection is left; aCorner runs from -1 to 1 across the quad and
// gives the fragment stage its distance from the centre.
constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vCorner = aCorner;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Solid out to 0.55 of the radius, then fading to nothing at 1, so the quad's corners, at about
// 1.41, are discarded. Brightness falls from 1.15 at the centre through 1.0 halfway out.
constexpr const char* kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float r = length(vCorner);
  float a = 1.0 - smoothstep(0.55, 1.0, r);
  if (a <= 0.0) discard;
  fragColor = vec4(vColor.rgb * (1.15 - 0.3 * r), vColor.a * a);
}
)";

// A soft disc darkening what it lies on, darkest at its centre.
constexpr const char* kShadowFragment = R"(
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float a = vColor.a * (1.0 - smoothstep(0.2, 1.0, length(vCorner)));
  fragColor = vec4(vColor.rgb, a);
}
)";

// One triangle over the whole view at the far plane, drawn after the opaque meshes: the depth
// test leaves it only the pixels nothing covers, which a GPU then never shades.
constexpr const char* kSkyVertex = R"(
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The same row formula as the fog's sky in the per-pixel lit program. The two have to change
// together, or distant meshes would fade into a colour other than the one behind them.
constexpr const char* kSkyFragment = R"(
uniform vec3 uSkyTop;
uniform vec3 uSkyBottom;
uniform vec2 uRows;
out vec4 fragColor;
void main() {
  fragColor = vec4(mix(uSkyBottom, uSkyTop, clamp((gl_FragCoord.y - uRows.x) * uRows.y, 0.0, 1.0)), 1.0);
}
)";

// Towards the light: from above, behind the viewer and a little to the right, turning with the
// camera so that an orbiting view never looks at the tower's dark side.
vec3 keyLight(const Camera& cam) {
  // Right and back are flattened to the horizontal, so pitching the camera does not tilt the
  // light. One that nearly vanishes, as back does when looking straight down, is replaced by a
  // fixed axis, since normalizing it would divide by almost zero.
  const quat q = cam.transform().rotation();
  vec3 right = q * kRight, back = -(q * kForward);
  right.y = back.y = 0.f;
  const vec3 dir = (glm::length(right) > 1e-3f ? glm::normalize(right) : kRight) * 0.35f +
                   (glm::length(back) > 1e-3f ? glm::normalize(back) : -kForward) * 0.5f + kUp * 0.8f;
  // The weights 0.35, 0.5 and 0.8 give a length of about 1.006, and the lit shader needs a unit
  // vector.
  return glm::normalize(dir);
}

// Small repeating pictures made here: the game ships no image files.
std::vector<uint8_t> makeTexture(const std::string& name, int size) {
  // Starts at 255 throughout, so alpha stays opaque: only the three colour bytes are written
  // below, all with one grey value.
  std::vector<uint8_t> px(static_cast<size_t>(size * size * 4), 255);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float v = 1.f;
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
      const float w = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
      if (name == "checker") {
        // Eight cells a side. At size 64 a cell is 8 texels, so texel (8, 0) falls in cell 1 + 0,
        // an odd sum, and is darkened.
        v = ((x * 8 / size) + (y * 8 / size)) % 2 ? 0.7f : 1.f;
      } else if (name == "stripes") {
        v = (y * 8 / size) % 2 ? 0.72f : 1.f;
      } else if (name == "dots") {
        // Six dots a side, each centred in its cell. The limit 0.09 is the square of a radius of
        // 0.3 cells, which saves a square root.
        const float cx = std::fmod(u * 6.f, 1.f) - 0.5f, cy = std::fmod(w * 6.f, 1.f) - 0.5f;
        v = cx * cx + cy * cy < 0.09f ? 0.65f : 1.f;
      } else if (name == "speckles") {
        const unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u;
        // Keeps the top five bits of the scrambled hash, so about one texel in 32 is dark. Nothing
        // random is involved: the same size gives the same picture each time.
        v = (h * 2654435761u >> 27) == 0 ? 0.6f : 1.f;
      } else if (name == "bricks") {
        const int row = y * 8 / size;
        // Odd rows shift by half a brick: at size 64, bricks are 16 texels wide and the shift is
        // 8. The brick cut by the right edge gets column 4 and its other half column 0; both are
        // even, so the tint matches where the texture repeats.
        const int col = (x + (row % 2) * size / 8) * 4 / size;
        const bool mortar = (y * 8) % size < 4 || ((x + (row % 2) * size / 8) * 4) % size < 4;
        v = mortar ? 0.62f : 0.92f + 0.08f * static_cast<float>((col + row) % 2);
      }
      const auto b = static_cast<uint8_t>(std::lround(v * 255.f));
      uint8_t* p = &px[static_cast<size_t>((y * size + x) * 4)];
      p[0] = p[1] = p[2] = b;
    }
  return px;
}

}  // namespace

// The names listed here have to match the branches of makeTexture(). One listed without a branch
// would come out plain white, and a branch missing from this list would never be reached through
// texture().
bool SceneRenderer::knownTexture(const std::string& name) {
  if (PatternLibrary::instance().find(name)) return true;
  return name == "checker" || name == "stripes" || name == "dots" || name == "speckles" || name == "bricks";
}

SceneRenderer::~SceneRenderer() {
  // Without loaded GL functions there is nothing to delete with. The checks on the ids below cover
  // a renderer whose init() stopped early or never ran.
  if (!gl.DeleteTextures) return;
  for (auto& [n, t] : textures_) gl.DeleteTextures(1, &t);
  if (particleVbo_) gl.DeleteBuffers(1, &particleVbo_);
  if (instanceVbo_) gl.DeleteBuffers(1, &instanceVbo_);
  if (particleVao_) gl.DeleteVertexArrays(1, &particleVao_);
  if (skyVao_) gl.DeleteVertexArrays(1, &skyVao_);
}

bool SceneRenderer::linkPathPrograms(std::string* error) {
  // The place of a program in lit_ doubles as its Kind, so the array has to keep the enum's order.
  // Programs already built are skipped, which makes it cheap to switch back to an earlier path.
  for (const LitProgram* p : litInPath()) {
    LitProgram& lit = lit_[p - lit_];
    if (!lit.built() && !lit.build(static_cast<LitProgram::Kind>(p - lit_), error)) return false;
  }
  if (skyGradient_ && !sky_.id()) {
    if (!sky_.build("sky", kSkyVertex, kSkyFragment, error)) return false;
    uSkyTopS_ = sky_.uniform("uSkyTop");
    uSkyBottomS_ = sky_.uniform("uSkyBottom");
    uRowsS_ = sky_.uniform("uRows");
  }
  return true;
}

// Before init() this only notes the choice, and init() then links just the programs of that path.
// Afterwards the missing programs are linked at once, and the old setting returns if that fails,
// so that drawing never picks an unbuilt program.
void SceneRenderer::setVertexLighting(bool on) {
  const bool was = vertexLighting_;
  vertexLighting_ = on;
  std::string error;
  if (initialised_ && !linkPathPrograms(&error)) {
    logLine("lighting stays " + std::string(was ? "per vertex" : "per pixel") + ": " + error);
    vertexLighting_ = was;
  }
  litInUse_ = nullptr;
}

// Like the lighting switch, only a stored choice until init() has run. If linking fails, the sky
// falls back to the plain background, which needs no program.
void SceneRenderer::setSkyGradient(bool on) {
  skyGradient_ = on;
  std::string error;
  if (initialised_ && !linkPathPrograms(&error)) {
    logLine("the sky stays plain: " + error);
    skyGradient_ = false;
  }
}

bool SceneRenderer::init(std::string* error) {
  if (!particle_.build("particle", kParticleVertex, kParticleFragment, error)) return false;
  if (!shadow_.build("shadow", kParticleVertex, kShadowFragment, error)) return false;
  uSViewProj_ = shadow_.uniform("uViewProj");
  if (!linkPathPrograms(error)) return false;
  // Set only after the first linking: until then the two setters above must not compile anything.
  initialised_ = true;
  gl.GenVertexArrays(1, &skyVao_);
  gl.GenBuffers(1, &instanceVbo_);
  stream_.init();
  uPViewProj_ = particle_.uniform("uViewProj");
  gl.GenVertexArrays(1, &particleVao_);
  gl.GenBuffers(1, &particleVbo_);
  gl.BindVertexArray(particleVao_);
  gl.BindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  // Nine floats a vertex: position, corner, colour, or 36 bytes with the colour at byte 20.
  // addShadows() and addParticles() write this same layout, and the vertex array remembers it for
  // both draws.
  const GLsizei stride = 9 * sizeof(float);
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
  gl.EnableVertexAttribArray(2);
  gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(5 * sizeof(float)));
  gl.BindVertexArray(0);
  return true;
}

// Returns the picture's texture, made on first use and kept under its name, or 0 for an unknown
// name. The unknown name is logged once only, as this is asked again for each batch drawn. A new
// texture is left bound.
GLuint SceneRenderer::texture(const std::string& name) {
  if (auto it = textures_.find(name); it != textures_.end()) return it->second;
  if (!knownTexture(name)) {
    if (reportedTextures_.insert(name).second) logLine("no picture named '" + name + "': drawn untextured");
    return 0;
  }
  // Patterns get more texels: an egg shows its whole picture at once, close to the camera.
  const auto pattern = PatternLibrary::instance().find(name);
  const int kSize = pattern ? 128 : 64;
  const auto px = pattern ? paintPattern(*pattern, kSize) : makeTexture(name, kSize);
  GLuint t = 0;
  gl.GenTextures(1, &t);
  gl.BindTexture(GL_TEXTURE_2D, t);
  texImageWithLevels(GL_RGBA8, GL_RGBA, kSize, kSize, px.data(), mipLevelsBelow(px.data(), kSize, kSize, 4));
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  textures_.emplace(name, t);
  return t;
}

void SceneRenderer::addInstance(const Item& item) {
  // A uneven scale would tilt normals if they used the model matrix. Scaled by 2 along x, a mesh
  // needs its normals scaled by 0.5 along x, which the inverse transpose gives; the shader
  // normalizes the result.
  const glm::mat3 normal = glm::inverseTranspose(glm::mat3(item.model));
  const vec4 c = item.renderer->drawnMaterial().color();
  Instance& in = instances_.emplace_back();
  std::copy_n(glm::value_ptr(item.model), 16, in.model);
  std::copy_n(glm::value_ptr(normal), 9, in.normal);
  in.color[0] = c.r;
  in.color[1] = c.g;
  in.color[2] = c.b;
  in.color[3] = c.a;
}

bool SceneRenderer::sameBatch(const Item& a, const Item& b) const {
  // Colour is not compared, because each instance carries its own. Comparing mesh addresses is
  // enough, as MeshCache holds one GpuMesh per spec.
  const Material& ma = a.renderer->drawnMaterial();
  const Material& mb = b.renderer->drawnMaterial();
  return a.mesh == b.mesh && ma.texture == mb.texture && a.mirrored == b.mirrored;
}

void SceneRenderer::uploadInstances() {
  // Opaque and blended copies go up together; each batch then finds its part by offset.
  uploadGrowing(instanceVbo_, instances_.data(), instances_.size() * sizeof(Instance), instanceCapacity_);
}

// One draw for `count` items that share a mesh, a texture and a winding, from instance `first`.
void SceneRenderer::drawBatch(const Item& item, size_t first, size_t count) {
  const MeshRenderer& r = *item.renderer;
  const GpuMesh& mesh = *item.mesh;
  // A mirroring scale turns the winding around.
  gl.FrontFace(item.mirrored ? GL_CCW : GL_CW);
  bindTexture(r);
  gl.BindVertexArray(mesh.vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const GLsizei stride = sizeof(Instance);
  const size_t base = first * sizeof(Instance);
  // The instanced draw call takes no first instance, so the offset goes into the attribute
  // pointers instead. For first = 5, the third model column starts 5 strides and 32 bytes into the
  // buffer.
  auto at = [base](size_t offset) { return reinterpret_cast<const void*>(base + offset); };
  for (GLuint col = 0; col < 4; ++col) {
    gl.EnableVertexAttribArray(3 + col);
    gl.VertexAttribPointer(3 + col, 4, GL_FLOAT, GL_FALSE, stride,
                           at(offsetof(Instance, model) + col * 4 * sizeof(float)));
    // Divisor 1 steps the attribute once per instance instead of once per vertex. These settings
    // live in the mesh's vertex array, which may serve several batches, so they are pointed anew
    // for each one.
    gl.VertexAttribDivisor(3 + col, 1);
  }
  for (GLuint col = 0; col < 3; ++col) {
    gl.EnableVertexAttribArray(7 + col);
    gl.VertexAttribPointer(7 + col, 3, GL_FLOAT, GL_FALSE, stride,
                           at(offsetof(Instance, normal) + col * 3 * sizeof(float)));
    gl.VertexAttribDivisor(7 + col, 1);
  }
  gl.EnableVertexAttribArray(10);
  gl.VertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
  gl.VertexAttribDivisor(10, 1);
  gl.DrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
  stats_.meshes += static_cast<int>(count);
  stats_.triangles += mesh.indexCount / 3 * static_cast<int>(count);
  ++stats_.draws;
}

void SceneRenderer::bindTexture(const MeshRenderer& r) {
  // The texture is resolved before the program is chosen: an unknown name yields 0, and the mesh
  // then draws with the untextured variant.
  GLuint tex = r.drawnMaterial().texture.empty() ? 0 : texture(r.drawnMaterial().texture);
  useLit(tex != 0);
  if (tex) gl.BindTexture(GL_TEXTURE_2D, tex);
}

// The opaque items, then the blended ones, into the stream: consecutive items with one texture
// make one run.
void SceneRenderer::streamItems(const glm::mat4& viewProj, const vec4* under) {
  stream_.clear();
  streamRuns_.clear();
  auto add = [this, &viewProj, under](const std::vector<Item>& items) {
    for (size_t i = 0; i < items.size();) {
      const GLsizei first = stream_.indexCount();
      // Runs only join neighbours, so the far-to-near order of blended items survives. Opaque
      // textures A, A, B make two runs, one of two items and one of one.
      const std::string& texture = items[i].renderer->drawnMaterial().texture;
      size_t j = i;
      for (; j < items.size() && items[j].renderer->drawnMaterial().texture == texture; ++j)
        stream_.add(*items[j].mesh, items[j].model, items[j].renderer->drawnMaterial().color(), viewProj, &occlusion_,
                    under);
      streamRuns_.push_back({items[i].renderer, first, stream_.indexCount() - first, static_cast<int>(j - i)});
      i = j;
    }
  };
  add(opaque_);
  // Marks where the blended runs begin, so drawPasses() can draw the two halves of one buffer at
  // different times.
  opaqueStreamRuns_ = streamRuns_.size();
  add(blended_);
  stream_.upload();
}

void SceneRenderer::drawStreamRuns(size_t from, size_t to) {
  if (from >= to) return;
  gl.FrontFace(GL_CW);
  stream_.bind();
  for (size_t i = from; i < to; ++i) {
    // GL wants the start of a run in bytes: a run from index 300 starts at byte 1200.
    const StreamRun& run = streamRuns_[i];
    stats_.meshes += run.items;
    if (run.count == 0) continue;  // every triangle turned away or out of view
    bindTexture(*run.renderer);
    stats_.triangles += run.count / 3;
    gl.DrawElements(GL_TRIANGLES, run.count, GL_UNSIGNED_INT,
                    reinterpret_cast<const void*>(static_cast<size_t>(run.first) * sizeof(uint32_t)));
    ++stats_.draws;
  }
}

// Consecutive items that can share a draw get one.
void SceneRenderer::drawItems(const std::vector<Item>& items, size_t firstInstance) {
  for (size_t i = 0; i < items.size();) {
    size_t j = i + 1;
    while (j < items.size() && sameBatch(items[i], items[j])) ++j;
    // Item i sits at firstInstance + i only because the instances were added in list order. With
    // 10 opaque items, the blended item at index 2 is instance 12.
    drawBatch(items[i], firstInstance + i, j - i);
    i = j;
  }
}

namespace {

// Wholly within `ndc` (x0, y0, x1, y1 of the view's normalized coordinates) and in front of the
// eye: every pixel it could touch lies there.
bool projectsWithin(const Bounds& b, const glm::mat4& viewProj, const vec4& ndc) {
  // The three bits of the corner number pick min or max per axis: corner 5 is max x, min y, max z.
  // A box in front of the eye projects inside the outline of its corners, so testing those eight
  // is enough.
  for (int corner = 0; corner < 8; ++corner) {
    const vec3 p((corner & 1) ? b.max.x : b.min.x, (corner & 2) ? b.max.y : b.min.y, (corner & 4) ? b.max.z : b.min.z);
    const vec4 c = viewProj * vec4(p, 1.f);
    // At or behind the eye the division would give a meaningless place, so the box counts as not
    // covered and gets drawn.
    if (c.w <= 1e-6f) return false;
    const float x = c.x / c.w, y = c.y / c.w;
    if (x < ndc.x || x > ndc.z || y < ndc.y || y > ndc.w) return false;
  }
  return true;
}

// A rectangle of the view's pixels in normalized view coordinates: x0, y0, x1, y1.
vec4 ndcOf(const Viewport& r, const Viewport& view) {
  // Sizes of at least 1 keep an empty view from dividing by zero. In a view 400 wide starting at x
  // 100, a rectangle from 200 to 400 runs from -0.5 to 0.5.
  const vec2 size(static_cast<float>(std::max(view.width, 1)), static_cast<float>(std::max(view.height, 1)));
  const vec2 lo = vec2(static_cast<float>(r.x - view.x), static_cast<float>(r.y - view.y)) / size * 2.f - 1.f;
  const vec2 hi = vec2(static_cast<float>(r.x + r.width - view.x), static_cast<float>(r.y + r.height - view.y)) / size *
                      2.f -
                  1.f;
  return {lo.x, lo.y, hi.x, hi.y};
}

}  // namespace

// Draws into the viewport the caller has set, with hole in the same pixel coordinates. An empty
// hole means the whole view is drawn. Gathering, sorting and uploading happen once, before any
// band is drawn.
void SceneRenderer::draw(const Scene& scene, float aspect, int particleBudget, const Viewport& hole) {
  stats_ = {};
  RenderWorld* world = scene.services().find<RenderWorld>();
  Camera* cam = world ? world->activeCamera() : nullptr;
  const vec4 bg = cam ? cam->backgroundColor : vec4(0, 0, 0, 1);
  GLint rows[4] = {0, 0, 1, 1};  // the viewport: x, y, width, height
  gl.GetIntegerv(GL_VIEWPORT, rows);
  // glClear obeys the depth mask, so with writes left off the old depths would survive.
  gl.DepthMask(GL_TRUE);
  // With no world or no active camera the view is only cleared, to black, and the figures stay at
  // zero.
  if (!cam) {
    gl.ClearColor(bg.r, bg.g, bg.b, 1.f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  // Without the gradient the sky is the plain background, and fog fades into that.
  const SkyGradient sky = skyGradient_ ? SkyGradient::of(bg) : SkyGradient{vec3(bg), vec3(bg)};
  // Once, whole: cleared through a scissor band, a CPU rasterizer shades the band as a quad.
  gl.ClearColor(bg.r, bg.g, bg.b, 1.f);
  gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  const glm::mat4 view = cam->viewMatrix();
  const glm::mat4 viewProj = cam->projectionMatrix(aspect) * view;
  const Frustum frustum(viewProj);
  const vec3 eye = cam->transform().position();

  // The view is drawn through bands around the hole; what lies wholly in it is not drawn at all.
  const Viewport area{rows[0], rows[1], rows[2], rows[3]};
  std::array<Viewport, 4> bands{};
  const int bandCount = hole.width > 0 && hole.height > 0 ? bandsAround(area, hole, bands) : 0;
  const vec4 holeNdc = ndcOf(hole, area);
  const vec4* under = bandCount > 0 ? &holeNdc : nullptr;

  opaque_.clear();
  blended_.clear();
  shadows_.clear();
  // Must precede the loop, which asks occlusion_ about each candidate as seen from this eye.
  occlusion_.reset(eye, world->occluders());
  for (Renderer* r : world->renderers()) {
    if (!r->alive() || !r->isActiveAndEnabled()) continue;
    auto* mr = dynamic_cast<MeshRenderer*>(r);
    if (!mr) {
      // Shadows take the same tests as meshes but have their own list, since their quads go into
      // the billboard buffer and are drawn in a pass of their own.
      if (auto* shadow = dynamic_cast<BlobShadow*>(r); shadow && shadow->shown()) {
        if (!frustum.intersects(shadow->worldBounds()))
          ++stats_.culled;
        else if (occlusion_.hides(shadow->worldBounds()) ||
                 (under && projectsWithin(shadow->worldBounds(), viewProj, *under)))
          ++stats_.occluded;
        else
          shadows_.push_back(shadow);
      }
      continue;
    }
    const Bounds bounds = mr->worldBounds();
    // The frustum test comes first, so something both out of view and hidden counts as culled, not
    // occluded.
    if (!frustum.intersects(bounds)) {
      ++stats_.culled;
      continue;
    }
    // A CPU rasterizer shades every pixel a mesh covers, depth test or not.
    if (occlusion_.hides(bounds) || (under && projectsWithin(bounds, viewProj, *under))) {
      ++stats_.occluded;
      continue;
    }
    Item item{mr, mr->transform().worldMatrix(), 0.f};
    // Measured from the eye to the mesh's origin, held in the matrix's fourth column, not to its
    // nearest surface. Large overlapping blended meshes can therefore sort differently from how
    // they look.
    item.depth = glm::length(vec3(item.model[3]) - eye);
    // The pointer survives later get() calls in this loop because the cache's map does not move
    // its elements. Clearing the cache while the lists are in use would leave it dangling.
    item.mesh = &meshes_.get(mr->meshSpec());
    // Negative when an odd number of axes is flipped: a scale of (-1, 1, 1) turns the winding,
    // (-1, -1, 1) does not.
    item.mirrored = glm::determinant(glm::mat3(item.model)) < 0;
    if (mr->drawnMaterial().color().a < 0.999f) {
      blended_.push_back(item);
    } else {
      opaque_.push_back(item);
    }
  }

  // One draw per mesh, texture and winding, each of its copies an instance: the driver sets up
  // a draw a few dozen times a frame less; streamed, one per texture. Within a draw, nearest
  // first, so that what stands behind fails the depth test before it is shaded.
  std::sort(opaque_.begin(), opaque_.end(), [stream = streamWorld_](const Item& a, const Item& b) {
    // These keys mirror sameBatch(). A condition added there belongs here too, or items that could
    // share a draw end up apart and each gets its own.
    if (!stream && a.mesh != b.mesh) return a.mesh < b.mesh;
    if (!stream && a.mirrored != b.mirrored) return a.mirrored < b.mirrored;
    const std::string& ta = a.renderer->drawnMaterial().texture;
    const std::string& tb = b.renderer->drawnMaterial().texture;
    if (ta != tb) return ta < tb;
    return a.depth < b.depth;
  });
  // Farthest first, as each blended surface has to mix with what is already behind it. Here
  // batching gives way to order: only neighbours that happen to match share a draw.
  std::sort(blended_.begin(), blended_.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });
  if (streamWorld_) {
    streamItems(viewProj, under);
  } else {
    instances_.clear();
    // Opaque first, then blended: drawPasses() counts on the blended instances starting at
    // opaque_.size().
    for (const Item& it : opaque_) addInstance(it);
    for (const Item& it : blended_) addInstance(it);
    uploadInstances();
  }
  billboardVerts_.clear();
  // Shadows go in before particles, because drawParticles() starts reading after six vertices per
  // shadow.
  addShadows();
  addParticles(scene, view, particleBudget);
  if (!billboardVerts_.empty())
    uploadGrowing(particleVbo_, billboardVerts_.data(), billboardVerts_.size() * sizeof(float), particleCapacity_);

  const vec3 light = keyLight(*cam);
  // gl_FragCoord counts from the bottom of the framebuffer, so the viewport's own y has to be
  // taken off. With y 100 and height 1600, pixel row 900 lands at 0.5 of the gradient.
  const vec2 rowsOfView(static_cast<float>(rows[1]), 1.f / static_cast<float>(std::max(rows[3], 1)));
  // All programs of the path get the frame's values now, since useLit() may switch between them in
  // mid-pass and sets none of these.
  for (const LitProgram* p : litInPath()) {
    p->use();
    p->setView(viewProj, light, eye);
    // Fog starts 30 units from the eye. At 95 it is (95 - 30) / 130 = 0.5, and the shader's cap of
    // 0.65 is reached at 114.5, so distant meshes never vanish entirely.
    p->setSky(sky, rowsOfView, vec2(30.f, 160.f));
  }
  particle_.use();
  gl.UniformMatrix4fv(uPViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
  if (!shadows_.empty()) {
    shadow_.use();
    gl.UniformMatrix4fv(uSViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
  }

  if (bandCount == 0) {
    drawPasses(sky, rows);
    return;
  }
  // The caller may have its own scissor box on, as GlRenderer does when drawing straight to the
  // window; it is put back after the bands.
  GLint scissor[4] = {0, 0, 0, 0};
  GLint scissorOn = 0;
  gl.GetIntegerv(GL_SCISSOR_BOX, scissor);
  gl.GetIntegerv(GL_SCISSOR_TEST, &scissorOn);
  gl.Enable(GL_SCISSOR_TEST);
  Stats once;
  for (int i = 0; i < bandCount; ++i) {
    const Viewport& b = bands[static_cast<size_t>(i)];
    // Only the scissor box differs between bands. The viewport stays whole, so geometry lands on
    // the same pixels in each and no seam shows.
    gl.Scissor(b.x, b.y, b.width, b.height);
    drawPasses(sky, rows);
    // Each pass adds to the mesh, draw and triangle counts, so four bands would report nearly four
    // times the work. The first band's figures are kept, with the culling counts gathered earlier.
    if (i == 0) once = stats_;
  }
  // The figures are those of the world drawn once.
  stats_ = once;
  gl.Scissor(scissor[0], scissor[1], scissor[2], scissor[3]);
  if (!scissorOn) gl.Disable(GL_SCISSOR_TEST);
}

// Everything prepared is drawn, inside the scissor box set now.
void SceneRenderer::drawPasses(const SkyGradient& sky, const GLint rows[4]) {
  // All the state is set afresh, because the previous band ended with depth test and culling off.
  gl.DepthMask(GL_TRUE);
  gl.Enable(GL_DEPTH_TEST);
  // Less-or-equal, not less: the sky's triangle lies exactly at the far plane, the depth the
  // buffer was cleared to, and would otherwise fail everywhere.
  gl.DepthFunc(GL_LEQUAL);
  gl.Enable(GL_CULL_FACE);
  gl.CullFace(GL_BACK);
  gl.Disable(GL_BLEND);
  // Other programs have been made current since the last lit draw, so the remembered one is
  // forgotten and useLit() has to bind again.
  litInUse_ = nullptr;
  gl.ActiveTexture(GL_TEXTURE0);
  if (streamWorld_)
    drawStreamRuns(0, opaqueStreamRuns_);
  else
    drawItems(opaque_, 0);
  // The last batch may have been a mirrored one and left the opposite winding.
  gl.FrontFace(GL_CW);
  if (skyGradient_) drawSky(sky, rows);
  if (!shadows_.empty()) drawShadows();
  // The sky and shadow passes bind their own programs, so the blended pass cannot rely on the one
  // bound before them.
  litInUse_ = nullptr;

  if (!blended_.empty()) {
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended meshes are still tested against opaque depth but leave none of their own, so they do
    // not cut out particles or one another.
    gl.DepthMask(GL_FALSE);
    if (streamWorld_)
      drawStreamRuns(opaqueStreamRuns_, streamRuns_.size());
    else
      drawItems(blended_, opaque_.size());
    // Writes have to be back on before the next depth clear, which would otherwise do nothing.
    gl.DepthMask(GL_TRUE);
  }
  gl.FrontFace(GL_CW);
  gl.BindVertexArray(0);

  drawParticles();
  gl.Disable(GL_CULL_FACE);
  gl.Disable(GL_DEPTH_TEST);
}

// Overwrites the world's opaque and instance lists. It always draws instanced, even when the world
// is streamed, and the canvas matrix of each part takes the place of a world matrix.
void SceneRenderer::drawOnCanvas(const std::vector<UiModelPart>& parts) {
  if (parts.empty()) return;
  opaque_.clear();
  for (const UiModelPart& p : parts) {
    Item item{p.renderer, p.canvas, -p.canvas[3][2]};
    item.mesh = &meshes_.get(p.renderer->meshSpec());
    item.mirrored = glm::determinant(glm::mat3(p.canvas)) < 0;
    opaque_.push_back(item);
  }
  // Only the few meshes of one model: their own depth suffices, and the world's is done with.
  gl.DepthMask(GL_TRUE);
  gl.Clear(GL_DEPTH_BUFFER_BIT);
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LEQUAL);
  gl.Disable(GL_CULL_FACE);
  gl.Disable(GL_BLEND);
  // Canvas units map straight to the view: x from 0 to 1080, y from 0 at the bottom to 1920. Parts
  // with z between -4000 and 4000 are kept, the larger z being nearer.
  const glm::mat4 viewProj = glm::ortho(0.f, 1080.f, 0.f, 1920.f, -4000.f, 4000.f);
  const vec3 light = glm::normalize(vec3(-0.35f, 0.8f, 0.6f));
  for (const LitProgram* p : litInPath()) {
    p->use();
    // The eye level with the canvas's foot: the world's shade below the eye stays out of the UI.
    p->setView(viewProj, light, vec3(540.f, 0.f, 100000.f));
    // Fog starting at 1e9 stays at zero although the eye is 100000 units away, so the black sky
    // never tints a model.
    p->setSky(SkyGradient{vec3(0.f), vec3(0.f)}, vec2(0.f, 1.f), vec2(1e9f, 2e9f));
  }
  litInUse_ = nullptr;
  gl.ActiveTexture(GL_TEXTURE0);
  instances_.clear();
  for (const Item& it : opaque_) addInstance(it);
  uploadInstances();
  drawItems(opaque_, 0);
  gl.FrontFace(GL_CW);
  gl.BindVertexArray(0);
  gl.Disable(GL_DEPTH_TEST);
}

// Per-pixel lighting uses the first program alone, per-vertex lighting the two after it. This
// rests on litByKind_ following the order of LitProgram::Kind.
std::span<const LitProgram* const> SceneRenderer::litInPath() const {
  const std::span<const LitProgram* const> all(litByKind_);
  return vertexLighting_ ? all.subspan(1) : all.first(1);
}

void SceneRenderer::useLit(bool textured) {
  const LitProgram* p = !vertexLighting_ ? &lit_[static_cast<int>(LitProgram::Kind::PerPixel)]
                        : textured       ? &lit_[static_cast<int>(LitProgram::Kind::PerVertexTextured)]
                                         : &lit_[static_cast<int>(LitProgram::Kind::PerVertexPlain)];
  // Switches programs only on a change, but sets the textured flag each time: the per-pixel
  // program serves both kinds of batch and branches on it.
  if (p != litInUse_) {
    p->use();
    litInUse_ = p;
  }
  p->setTextured(textured);
}

// Draws once with each program in the current path, under the states the passes use, so that a
// driver compiling at first draw does so here and not in mid-game. Lit programs are drawn twice,
// opaque and blended, as a driver may compile for each state.
void SceneRenderer::warmUp() {
  // Three vertices at one point: wide enough for both layouts, nothing rasterized.
  const float zeros[3 * 9] = {};
  GLuint vao = 0, vbo = 0;
  gl.GenVertexArrays(1, &vao);
  gl.GenBuffers(1, &vbo);
  gl.BindVertexArray(vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
  gl.BufferData(GL_ARRAY_BUFFER, sizeof zeros, zeros, GL_STATIC_DRAW);
  auto attribs = [](std::initializer_list<int> sizes) {
    GLsizei stride = 0;
    for (int s : sizes) stride += s;
    stride *= static_cast<GLsizei>(sizeof(float));
    size_t offset = 0;
    GLuint i = 0;
    for (int s : sizes) {
      gl.EnableVertexAttribArray(i);
      gl.VertexAttribPointer(i++, s, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
      offset += static_cast<size_t>(s) * sizeof(float);
    }
  };

  const glm::mat4 identity(1.f);
  const glm::mat3 normal(1.f);
  // Position, normal, uv: 32 bytes a vertex, so three vertices need 96 of the buffer's 108 bytes.
  // The billboard layout further down takes 36 each and uses all 108.
  attribs({3, 3, 2});
  for (const LitProgram* p : litInPath()) {
    p->use();
    p->setView(identity, vec3(0.f, 1.f, 0.f), vec3(0.f));
    p->setTextured(false);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.Enable(GL_CULL_FACE);
    gl.CullFace(GL_BACK);
    gl.Disable(GL_BLEND);
    gl.DepthMask(GL_TRUE);
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.DepthMask(GL_FALSE);
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
  }
  litInUse_ = nullptr;

  // Repoints the same three attributes. Blending on and depth writes off carry over from the loop
  // above, as in the particle pass.
  attribs({3, 2, 4});
  particle_.use();
  gl.UniformMatrix4fv(uPViewProj_, 1, GL_FALSE, glm::value_ptr(identity));
  gl.Disable(GL_CULL_FACE);
  gl.DrawArrays(GL_TRIANGLES, 0, 3);
  shadow_.use();
  gl.UniformMatrix4fv(uSViewProj_, 1, GL_FALSE, glm::value_ptr(identity));
  gl.DrawArrays(GL_TRIANGLES, 0, 3);

  // Back to what the next frame's clear and the canvas expect: depth writes on, blending and depth
  // test off.
  gl.DepthMask(GL_TRUE);
  gl.Disable(GL_BLEND);
  gl.Disable(GL_DEPTH_TEST);
  gl.BindVertexArray(0);
  gl.DeleteBuffers(1, &vbo);
  gl.DeleteVertexArrays(1, &vao);
}

void SceneRenderer::drawSky(const SkyGradient& sky, const GLint rows[4]) {
  sky_.use();
  gl.Uniform3f(uSkyTopS_, sky.top.r, sky.top.g, sky.top.b);
  gl.Uniform3f(uSkyBottomS_, sky.bottom.r, sky.bottom.g, sky.bottom.b);
  gl.Uniform2f(uRowsS_, static_cast<float>(rows[1]), 1.f / static_cast<float>(std::max(rows[3], 1)));
  // An empty vertex array: the shader makes its corners from gl_VertexID, yet a core profile
  // refuses to draw with none bound.
  gl.BindVertexArray(skyVao_);
  gl.DepthMask(GL_FALSE);
  // The triangle winds counter-clockwise while front faces are clockwise here, so culling would
  // remove it.
  gl.Disable(GL_CULL_FACE);
  gl.DrawArrays(GL_TRIANGLES, 0, 3);
  gl.DepthMask(GL_TRUE);
  gl.Enable(GL_CULL_FACE);
  gl.BindVertexArray(0);
}

void SceneRenderer::addShadows() {
  static constexpr float kCorners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  for (const BlobShadow* s : shadows_) {
    const vec3 n = s->normal();
    // Any direction not parallel to the normal will do for the cross product; x is swapped for z
    // when the normal leans towards x. For a normal of (0, 1, 0), across is (0, 0, -1) and along
    // is (1, 0, 0).
    const vec3 across = glm::normalize(glm::cross(n, std::abs(n.x) < 0.9f ? vec3(1, 0, 0) : vec3(0, 0, 1)));
    const vec3 along = glm::cross(across, n);
    for (const auto& k : kCorners) {
      // The quad is two radii wide, so the shader's fade reaches zero exactly at the shadow's
      // radius.
      const vec3 v = s->point() + (across * k[0] + along * k[1]) * s->radius();
      billboardVerts_.insert(billboardVerts_.end(), {v.x, v.y, v.z, k[0], k[1], 0.f, 0.f, 0.f, s->darkness()});
    }
  }
  stats_.shadows = static_cast<int>(shadows_.size());
}

void SceneRenderer::drawShadows() {
  shadow_.use();
  gl.BindVertexArray(particleVao_);
  gl.Enable(GL_BLEND);
  // Black blended by alpha darkens the ground: darkness 0.4 leaves 0.6 of it at the centre. The
  // zero and one factors keep the target's alpha as it was.
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  gl.DepthMask(GL_FALSE);
  gl.Disable(GL_CULL_FACE);
  gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(shadows_.size() * 6));
  gl.DepthMask(GL_TRUE);
  gl.Disable(GL_BLEND);
  gl.Enable(GL_CULL_FACE);
  gl.BindVertexArray(0);
}

void SceneRenderer::addParticles(const Scene& scene, const glm::mat4& view, int budget) {
  // The camera's right and up in the world, from the rows of the view matrix.
  const vec3 right(view[0][0], view[1][0], view[2][0]);
  const vec3 up(view[0][1], view[1][1], view[2][1]);
  const MaterialLibrary& lib = materialsOf(scene);
  int drawn = 0;
  static constexpr float kCorners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  for (Renderer* r : scene.services().get<RenderWorld>().renderers()) {
    // The budget is shared by all systems in list order. With 100 allowed, a system of 80 draws in
    // full and a following one of 50 draws only 20.
    if (drawn >= budget) break;
    if (!r->alive() || !r->isActiveAndEnabled()) continue;
    auto* ps = dynamic_cast<ParticleSystem*>(r);
    if (!ps || ps->particleCount() == 0) continue;
    const auto mat = lib.find(ps->materialName);
    const vec4 tint = mat ? mat->color() : vec4(1.f);
    const glm::mat4 toWorld = ps->worldSpace ? glm::mat4(1.f) : ps->transform().worldMatrix();
    for (const Particle& p : ps->particles()) {
      if (drawn >= budget) break;
      // A local system's matrix moves the particle's centre only; its size is not scaled by it.
      const vec3 c = ps->worldSpace ? p.position : vec3(toWorld * vec4(p.position, 1.f));
      const vec4 col = p.color * tint;
      const float half = p.size * 0.5f;
      for (const auto& k : kCorners) {
        // Spread along the camera's own axes, so the quad faces the viewer however the camera
        // turns.
        const vec3 v = c + (right * k[0] + up * k[1]) * half;
        billboardVerts_.insert(billboardVerts_.end(), {v.x, v.y, v.z, k[0], k[1], col.r, col.g, col.b, col.a});
      }
      ++drawn;
    }
  }
  stats_.particles = drawn;
}

void SceneRenderer::drawParticles() {
  // The count from addParticles() decides both whether to draw and how many vertices, so it must
  // not be reset between bands.
  if (stats_.particles == 0) return;
  particle_.use();
  gl.BindVertexArray(particleVao_);
  gl.Enable(GL_BLEND);
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Particles are hidden by opaque meshes but write no depth, so overlapping ones blend instead of
  // cutting each other off.
  gl.DepthMask(GL_FALSE);
  gl.Disable(GL_CULL_FACE);
  // After the shadows' quads in the one buffer.
  gl.DrawArrays(GL_TRIANGLES, static_cast<GLint>(shadows_.size() * 6), stats_.particles * 6);
  gl.DepthMask(GL_TRUE);
  gl.Disable(GL_BLEND);
  gl.BindVertexArray(0);
}

}  // namespace egg
