#pragma once
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/core/viewport.hpp"
#include "platform/gl/lit_program.hpp"
#include "platform/gl/mesh_cache.hpp"
#include "platform/gl/shader.hpp"
#include "platform/gl/world_stream.hpp"
#include "platform/render/occluder.hpp"
#include "platform/ui/ui_model.hpp"

namespace egg {

class Scene;
class MeshRenderer;
class ParticleSystem;

// Draws the 3D world as the active camera sees it: lit meshes (a directional
// light, a sky and ground ambient, shade deepening below the eye, a rim, fog into the sky), blob
// shadows on what they lie on, the sky gradient where nothing is, then blended meshes back to front, then particles as
// camera-facing discs. Only what RenderWorld holds is drawn, so headless and windowed runs see the same world.
class BlobShadow;
struct SkyGradient;

class SceneRenderer {
public:
  struct Stats {
    int meshes = 0, particles = 0, culled = 0;
    int draws = 0;      // draw calls of meshes: one per run of copies that share a mesh
    int triangles = 0;  // of meshes, handed to the driver
    int shadows = 0;    // blob shadows drawn
    int occluded = 0;   // meshes and shadows in view but wholly behind an occluder
  };

  // Links the programs every path draws with and those of the path set so far (a driver keeps
  // about a megabyte for each linked program): set the path before, where it is known.
  bool init(std::string* error);
  // Into the framebuffer and viewport bound now, over the camera's background (black without a
  // camera). The pixels of `hole` (drawable pixels, as the scissor counts them), which something
  // opaque will paint over, are left as they are: the view is drawn through bands around it,
  // and what lies wholly inside it is left out.
  void draw(const Scene& scene, float aspect, int particleBudget, const Viewport& hole = {});
  const Stats& stats() const { return stats_; }
  // Models on the canvas, over what the viewport bound now shows of it (1080 x 1920 reference
  // pixels): lit from the upper front, seen straight on, with a depth buffer of their own.
  void drawOnCanvas(const std::vector<UiModelPart>& parts);
  // Runs each program once, in the states a frame draws it with, on triangles of no area: drivers
  // that compile shaders at their first draw (llvmpipe takes tens of milliseconds) do it now,
  // into the framebuffer bound now, instead of in the first frame that shows the world.
  void warmUp();
  MeshCache& meshes() { return meshes_; }
  // The sky as a gradient behind the world, or the plain background colour: where every pixel
  // drawn is shaded whether covered or not (a CPU rasterizer), the gradient costs a whole
  // screen of fragments.
  // Turning it on after init links the sky's program then; if that fails, it stays off.
  void setSkyGradient(bool on);
  bool skyGradient() const { return skyGradient_; }
  // The world's meshes moved into the world on the CPU and drawn as one stream, a draw per run
  // of a texture, instead of a draw per mesh with its copies as instances: where the vertex
  // stage runs on the CPU, each instance costs the driver a pass and a heap block of its own.
  void setStreamWorld(bool on) { streamWorld_ = on; }
  // Meshes lit per vertex instead of per pixel: for a CPU rasterizer, which pays for every
  // pixel's shading and little for a vertex's. A path first taken after init links its
  // programs then; if that fails, the path stays as it was.
  void setVertexLighting(bool on);
  bool vertexLighting() const { return vertexLighting_; }

  // Procedural pictures a material may name in "texture" (the built-in few and the patterns of
  // PatternLibrary); others draw untextured.
  static bool knownTexture(const std::string& name);

private:
  struct Item {
    const MeshRenderer* renderer;
    glm::mat4 model;
    float depth;  // distance of its origin from the eye
    const GpuMesh* mesh = nullptr;
    bool mirrored = false;  // a mirroring scale: the winding turns around
  };
  // What the lit program reads per instance.
  struct Instance {
    float model[16];
    float normal[9];
    float color[4];
  };
  void addInstance(const Item& item);
  bool sameBatch(const Item& a, const Item& b) const;
  void uploadInstances();
  void drawBatch(const Item& item, size_t first, size_t count);
  void drawItems(const std::vector<Item>& items, size_t firstInstance);
  void streamItems(const glm::mat4& viewProj, const vec4* under);
  void drawPasses(const SkyGradient& sky, const GLint viewport[4]);
  void drawStreamRuns(size_t from, size_t to);
  void bindTexture(const MeshRenderer& r);
  // The blob shadows' quads, then the particles', into one buffer drawn in two ranges.
  void addShadows();
  void addParticles(const Scene& scene, const glm::mat4& view, int budget);
  void drawShadows();
  void drawParticles();
  void drawSky(const SkyGradient& sky, const GLint viewport[4]);
  GLuint texture(const std::string& name);
  // The lit programs of the path in use, and the one a batch draws with.
  std::span<const LitProgram* const> litInPath() const;
  // Links what the path set now draws with and is not linked yet.
  bool linkPathPrograms(std::string* error);
  void useLit(bool textured);

  LitProgram lit_[3];  // by LitProgram::Kind
  const LitProgram* const litByKind_[3] = {&lit_[0], &lit_[1], &lit_[2]};
  const LitProgram* litInUse_ = nullptr;
  bool vertexLighting_ = false;
  ShaderProgram particle_, shadow_, sky_;
  bool initialised_ = false;
  GLint uSkyTopS_ = -1, uSkyBottomS_ = -1, uRowsS_ = -1;
  GLuint skyVao_ = 0;
  bool skyGradient_ = true;
  GLint uPViewProj_ = -1, uSViewProj_ = -1;
  MeshCache meshes_;
  GLuint particleVao_ = 0, particleVbo_ = 0;
  size_t particleCapacity_ = 0;
  std::map<std::string, GLuint, std::less<>> textures_;
  std::set<std::string, std::less<>> reportedTextures_;
  std::vector<Item> opaque_, blended_;
  std::vector<const BlobShadow*> shadows_;
  OcclusionView occlusion_;
  std::vector<float> billboardVerts_;
  std::vector<Instance> instances_;
  GLuint instanceVbo_ = 0;
  size_t instanceCapacity_ = 0;
  struct StreamRun {
    const MeshRenderer* renderer;  // whose texture the run's items share
    GLsizei first;                 // indices into the stream
    GLsizei count;
    int items;
  };
  bool streamWorld_ = false;
  WorldStream stream_;
  std::vector<StreamRun> streamRuns_;
  size_t opaqueStreamRuns_ = 0;
  Stats stats_;

public:
  SceneRenderer() = default;
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;
};

}  // namespace egg
