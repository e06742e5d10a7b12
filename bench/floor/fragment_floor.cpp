// Where the floor of the world's fragments lies for one played frame: the game's own frame and
// its canvas alone counted by the driver (fragment shader invocations, as Mesa's GALLIUM_HUD
// counts them), and an ID picture of the same frame naming the triangle that owns each visible
// pixel, for bench/fragment_floor.py to count the 4x4 blocks any drawing would have to shade.
//
//   eggspire_fragment_floor OUT_DIR [--at SECONDS] [--seed N]
//   eggspire_fragment_floor --window HOLD_SECONDS [--at SECONDS] [--seed N]
//
// The frame is that of `eggspire --headless --bot` at the same time and seed (the level is the
// one the bot has climbed to by then).
//
// Offscreen it opens a desktop GL 3.3 context (llvmpipe's counters are queries there) and writes
// OUT_DIR/frame.json, OUT_DIR/ids.u32 and the counted picture OUT_DIR/frame.png. With --window
// it opens the game's own window and context and draws the same frame again and again for
// HOLD_SECONDS, for GALLIUM_HUD to count.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glm/gtc/type_ptr.hpp>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/headless_runner.hpp"
#include "game/flow/level_manager.hpp"
#include "platform/app/window.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/gl/gl_api.hpp"
#include "platform/gl/gl_renderer.hpp"
#include "platform/gl/mesh_cache.hpp"
#include "platform/gl/shader.hpp"
#include "platform/render/blob_shadow.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/render_world.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

using egg::gl;

constexpr int kWidth = 540, kHeight = 960;
constexpr GLenum kFragmentShaderInvocations = 0x82F4;  // GL_ARB_pipeline_statistics_query
constexpr GLenum kSamplesPassed = 0x8914;
constexpr GLenum kQueryResult = 0x8866;

struct Options {
  std::string out;
  double holdSeconds = 0;  // --window
  double at = 8;
  unsigned long long seed = 1;
};

bool parse(int argc, char** argv, Options& o, std::string& why) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    try {
      if (a == "--window" && hasValue)
        o.holdSeconds = std::stod(argv[++i]);
      else if (a == "--at" && hasValue)
        o.at = std::stod(argv[++i]);
      else if (a == "--seed" && hasValue)
        o.seed = std::stoull(argv[++i]);
      else if (!a.starts_with("--") && o.out.empty())
        o.out = a;
      else {
        why = "unknown or incomplete argument '" + a + "'";
        return false;
      }
    } catch (const std::exception&) {
      why = "not a number after " + a + ": '" + argv[i] + "'";
      return false;
    }
  }
  if (o.at < 0.5 || o.at > 3600) why = "--at must be 0.5 to 3600 seconds";
  if (o.holdSeconds == 0 && o.out.empty()) why = "no output folder given";
  if (o.holdSeconds < 0 || o.holdSeconds > 600) why = "--window must be 0 to 600 seconds";
  return why.empty();
}

// The queries are no part of the game's entry points: looked up here, for the desktop context.
struct Queries {
  void (*gen)(GLsizei, GLuint*) = nullptr;
  void (*begin)(GLenum, GLuint) = nullptr;
  void (*end)(GLenum) = nullptr;
  void (*result)(GLuint, GLenum, uint64_t*) = nullptr;
  GLuint invocations = 0, samples = 0;

  bool load() {
    gen = reinterpret_cast<decltype(gen)>(SDL_GL_GetProcAddress("glGenQueries"));
    begin = reinterpret_cast<decltype(begin)>(SDL_GL_GetProcAddress("glBeginQuery"));
    end = reinterpret_cast<decltype(end)>(SDL_GL_GetProcAddress("glEndQuery"));
    result = reinterpret_cast<decltype(result)>(SDL_GL_GetProcAddress("glGetQueryObjectui64v"));
    if (!gen || !begin || !end || !result || !SDL_GL_ExtensionSupported("GL_ARB_pipeline_statistics_query"))
      return false;
    gen(1, &invocations);
    gen(1, &samples);
    return true;
  }
  // Fragment shader invocations and samples passed of what `draw` does.
  template <class F>
  std::pair<uint64_t, uint64_t> count(F&& draw) {
    begin(kFragmentShaderInvocations, invocations);
    begin(kSamplesPassed, samples);
    draw();
    end(kSamplesPassed);
    end(kFragmentShaderInvocations);
    uint64_t inv = 0, passed = 0;
    result(invocations, kQueryResult, &inv);
    result(samples, kQueryResult, &passed);
    return {inv, passed};
  }
};

// The triangles of the ID pass: the world's position, and the ID every vertex of a triangle carries.
constexpr const char* kIdVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in float aId;
layout(location = 2) in vec2 aCorner;
uniform mat4 uViewProj;
flat out float vId;
out vec2 vCorner;
void main() {
  vId = aId;
  vCorner = aCorner;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// A billboard's pixels outside its disc are transparent in the game's own shaders: not counted.
constexpr const char* kIdFragment = R"(
flat in float vId;
in vec2 vCorner;
uniform float uDisc;
out vec4 fragColor;
void main() {
  if (uDisc > 0.5 && length(vCorner) >= 1.0) discard;
  uint id = uint(vId + 0.5);
  fragColor = vec4(float(id & 255u), float((id >> 8) & 255u), float((id >> 16) & 255u), 0.0) / 255.0;
}
)";

struct Object {
  std::string name, kind;
  uint32_t firstId = 0;
  int triangles = 0;
  int layer = 0;  // 0: the opaque world; each blended object a layer of its own
};

// An ID picture per layer of the frame: the opaque world's nearest surface, then each blended
// mesh, blob shadow and particle system as it passes the depth test against the opaque world.
class IdPass {
public:
  bool init(std::string* error) {
    if (!program_.build("ids", kIdVertex, kIdFragment, error)) return false;
    gl.GenFramebuffers(1, &fbo_);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl.GenRenderbuffers(1, &color_);
    gl.BindRenderbuffer(GL_RENDERBUFFER, color_);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    gl.GenRenderbuffers(1, &depth_);
    gl.BindRenderbuffer(GL_RENDERBUFFER, depth_);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const bool ok = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok && error) *error = "cannot make the ID pass's frame buffer";
    gl.GenVertexArrays(1, &vao_);
    gl.GenBuffers(1, &vbo_);
    gl.BindVertexArray(vao_);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = 6 * sizeof(float);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(4 * sizeof(float)));
    gl.BindVertexArray(0);
    return ok;
  }

  // Every layer of the scene's frame as the active camera sees it; false without a camera.
  bool draw(const egg::Scene& scene, int particleBudget) {
    auto* world = scene.services().find<egg::RenderWorld>();
    egg::Camera* cam = world ? world->activeCamera() : nullptr;
    if (!cam) return false;
    const glm::mat4 view = cam->viewMatrix();
    const glm::mat4 viewProj = cam->projectionMatrix(egg::Camera::kPortraitAspect) * view;
    const egg::Frustum frustum(viewProj);
    std::vector<const egg::MeshRenderer*> blended;
    std::vector<const egg::BlobShadow*> shadows;
    std::vector<const egg::ParticleSystem*> systems;
    verts_.clear();
    for (egg::Renderer* r : world->renderers()) {
      if (!r->alive() || !r->isActiveAndEnabled()) continue;
      if (auto* shadow = dynamic_cast<egg::BlobShadow*>(r)) {
        if (shadow->shown()) shadows.push_back(shadow);
      } else if (auto* ps = dynamic_cast<egg::ParticleSystem*>(r)) {
        if (ps->particleCount() > 0) systems.push_back(ps);
      } else if (auto* mr = dynamic_cast<egg::MeshRenderer*>(r); mr && frustum.intersects(mr->worldBounds())) {
        if (mr->drawnMaterial().color().a < 0.999f)
          blended.push_back(mr);
        else
          addMesh(*mr, 0);
      }
    }

    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl.Viewport(0, 0, kWidth, kHeight);
    gl.Disable(GL_SCISSOR_TEST);
    gl.Disable(GL_BLEND);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.DepthMask(GL_TRUE);
    gl.ClearColor(0, 0, 0, 0);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    program_.use();
    gl.UniformMatrix4fv(program_.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    drawVerts(true, false);
    readLayer();

    // The blended ones write no depth in the game: each is tested against the opaque world alone.
    gl.DepthMask(GL_FALSE);
    for (const egg::MeshRenderer* mr : blended) {
      verts_.clear();
      addMesh(*mr, layers_);
      drawLayer(true, false);
    }
    for (const egg::BlobShadow* s : shadows) {
      verts_.clear();
      addShadow(*s);
      drawLayer(false, true);
    }
    const egg::vec3 right(view[0][0], view[1][0], view[2][0]), up(view[0][1], view[1][1], view[2][1]);
    int budget = particleBudget;
    for (const egg::ParticleSystem* ps : systems) {
      if (budget <= 0) break;
      verts_.clear();
      budget -= addParticles(*ps, right, up, budget);
      drawLayer(false, true);
    }
    gl.DepthMask(GL_TRUE);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
  }

  ~IdPass() {
    if (!gl.DeleteFramebuffers) return;
    gl.DeleteFramebuffers(1, &fbo_);
    GLuint rbs[2] = {color_, depth_};
    gl.DeleteRenderbuffers(2, rbs);
    gl.DeleteBuffers(1, &vbo_);
    gl.DeleteVertexArrays(1, &vao_);
  }

  // IDs travel as floats, exact below 2^24.
  bool idsExact() const { return nextId_ < (1u << 24); }
  const std::vector<Object>& objects() const { return objects_; }
  int layers() const { return layers_; }
  const std::vector<uint32_t>& ids() const { return ids_; }

private:
  Object& begin(std::string name, std::string kind, int layer) {
    Object& o = objects_.emplace_back();
    o.name = std::move(name);
    o.kind = std::move(kind);
    o.firstId = nextId_;
    o.layer = layer;
    return o;
  }
  void vertex(const egg::vec3& p, uint32_t id, float cx = 0, float cy = 0) {
    verts_.insert(verts_.end(), {p.x, p.y, p.z, static_cast<float>(id), cx, cy});
  }

  // Each triangle its own ID, wound as the game draws it (a mirroring model turned around).
  void addMesh(const egg::MeshRenderer& mr, int layer) {
    const egg::GpuMesh& mesh = meshes_.get(mr.meshSpec());
    const glm::mat4 model = mr.transform().worldMatrix();
    const bool mirrored = glm::determinant(glm::mat3(model)) < 0;
    Object& o = begin(mr.gameObject().path(), egg::meshShapeName(mr.meshSpec().shape), layer);
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
      const uint32_t id = nextId_++;
      for (size_t k : {size_t(0), mirrored ? size_t(2) : size_t(1), mirrored ? size_t(1) : size_t(2)}) {
        const float* v = &mesh.vertices[mesh.indices[t + k] * egg::GpuMesh::kFloatsPerVertex];
        vertex(egg::vec3(model * glm::vec4(v[0], v[1], v[2], 1.f)), id);
      }
      ++o.triangles;
    }
  }

  void quad(const egg::vec3& c, const egg::vec3& a, const egg::vec3& b) {
    static constexpr float kCorners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    const uint32_t first = nextId_;
    nextId_ += 2;
    for (int i = 0; i < 6; ++i)
      vertex(c + a * kCorners[i][0] + b * kCorners[i][1], first + (i < 3 ? 0 : 1), kCorners[i][0], kCorners[i][1]);
  }

  void addShadow(const egg::BlobShadow& s) {
    Object& o = begin(s.gameObject().path(), "shadow", layers_);
    const egg::vec3 n = s.normal();
    const egg::vec3 across = glm::normalize(
        glm::cross(n, std::abs(n.x) < 0.9f ? egg::vec3(1, 0, 0) : egg::vec3(0, 0, 1)));
    const egg::vec3 along = glm::cross(across, n);
    quad(s.point(), across * s.radius(), along * s.radius());
    o.triangles = 2;
  }

  int addParticles(const egg::ParticleSystem& ps, const egg::vec3& right, const egg::vec3& up, int budget) {
    Object& o = begin(ps.gameObject().path(), "particles", layers_);
    const glm::mat4 toWorld = ps.worldSpace ? glm::mat4(1.f) : ps.transform().worldMatrix();
    int n = 0;
    for (const egg::Particle& p : ps.particles()) {
      if (n >= budget) break;
      const egg::vec3 c = ps.worldSpace ? p.position : egg::vec3(toWorld * glm::vec4(p.position, 1.f));
      quad(c, right * (p.size * 0.5f), up * (p.size * 0.5f));
      ++n;
    }
    o.triangles = 2 * n;
    return n;
  }

  void drawVerts(bool culled, bool disc) {
    if (culled) {
      gl.Enable(GL_CULL_FACE);
      gl.CullFace(GL_BACK);
      gl.FrontFace(GL_CW);
    } else {
      gl.Disable(GL_CULL_FACE);
    }
    gl.Uniform1f(program_.uniform("uDisc"), disc ? 1.f : 0.f);
    gl.BindVertexArray(vao_);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(float)), verts_.data(),
                  GL_STREAM_DRAW);
    gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts_.size() / 6));
    gl.BindVertexArray(0);
  }

  void drawLayer(bool culled, bool disc) {
    gl.Clear(GL_COLOR_BUFFER_BIT);
    drawVerts(culled, disc);
    readLayer();
  }

  void readLayer() {
    std::vector<uint8_t> px(static_cast<size_t>(kWidth) * kHeight * 4);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    for (size_t i = 0; i < px.size(); i += 4) ids_.push_back(px[i] | px[i + 1] << 8 | px[i + 2] << 16);
    ++layers_;
  }

  egg::ShaderProgram program_;
  egg::MeshCache meshes_;
  GLuint fbo_ = 0, color_ = 0, depth_ = 0, vao_ = 0, vbo_ = 0;
  std::vector<float> verts_;
  std::vector<Object> objects_;
  std::vector<uint32_t> ids_;  // layer after layer, rows from the bottom
  uint32_t nextId_ = 1;        // 0: nothing drawn there
  int layers_ = 0;
};

// A desktop GL 3.3 context on SDL's offscreen driver: llvmpipe as the game's, with its counters.
struct DesktopContext {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool open(std::string* error) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || SDL_GL_LoadLibrary(nullptr) != 0) {
      *error = std::string("cannot start the video system and OpenGL: ") + SDL_GetError();
      return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window = SDL_CreateWindow("fragment floor", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
      *error = std::string("cannot make a desktop GL 3.3 context: ") + SDL_GetError();
      return false;
    }
    return egg::loadGl(false, error);
  }
  // The video system and the driver stay to the exit, as the game's window keeps them: a driver
  // unloaded before it shows its own leaks to the leak checker without their names.
  ~DesktopContext() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
  }
};

// A fresh launch with the bot playing, up to the frame wanted.
std::unique_ptr<egg::HeadlessRun> playTo(const Options& o, const std::string& data, std::string* error) {
  egg::RunOptions ro;
  ro.headless = true;
  ro.bot = true;
  ro.seed = o.seed;
  ro.dataFolder = data;
  auto run = std::make_unique<egg::HeadlessRun>(ro);
  // As `eggspire --headless --bot --screenshot` plays: the bot presses play on the menu.
  run->frame();
  run->runUntil(o.at);
  auto* manager = run->engine().scene.find<egg::LevelManager>();
  if (!manager || !manager->gamePlaying) {
    *error = "the run was over before " + nlohmann::json(o.at).dump() + " s: pick another --at or --seed";
    return nullptr;
  }
  return run;
}

void setCameras(egg::Scene& scene, bool on) {
  if (auto* world = scene.services().find<egg::RenderWorld>()) {
    const std::vector<egg::Camera*> cams = world->cameras();
    for (egg::Camera* c : cams) c->setEnabled(on);
  }
}

int holdInWindow(const Options& o) {
  std::string error;
  egg::WindowConfig config;
  config.width = kWidth;
  config.height = kHeight;
  std::unique_ptr<egg::Window> window = egg::Window::open(config, &error);
  egg::test::TempFolder data;
  std::unique_ptr<egg::HeadlessRun> run = window ? playTo(o, data.path(), &error) : nullptr;
  std::unique_ptr<egg::GlRenderer> renderer = run ? egg::GlRenderer::create(&error) : nullptr;
  if (!renderer) {
    std::cerr << "eggspire_fragment_floor: " << error << '\n';
    return 1;
  }
  if (renderer->softwareRasterizer()) renderer->limitSamples(1);
  renderer->setQuality(&run->engine().quality);
  const Uint64 end = SDL_GetPerformanceCounter() + static_cast<Uint64>(o.holdSeconds * SDL_GetPerformanceFrequency());
  int frames = 0;
  while (SDL_GetPerformanceCounter() < end) {
    window->pumpEvents(nullptr);
    renderer->draw(run->engine().scene, run->engine().input, window->drawableWidth(), window->drawableHeight());
    window->swap();
    ++frames;
  }
  std::cout << nlohmann::json{{"context", window->glDescription()}, {"frames", frames}}.dump() << '\n';
  return 0;
}

int measureOffscreen(const Options& o) {
  std::string error;
  std::error_code made;  // a folder that cannot be made shows as a file that cannot be written
  std::filesystem::create_directories(o.out, made);
  DesktopContext context;
  Queries queries;
  egg::test::TempFolder data;
  std::unique_ptr<egg::HeadlessRun> run = context.open(&error) ? playTo(o, data.path(), &error) : nullptr;
  std::unique_ptr<egg::GlRenderer> renderer = run ? egg::GlRenderer::create(&error) : nullptr;
  IdPass ids;
  if (renderer && !queries.load())
    error = "the context counts no fragment shader invocations";
  else if (renderer && !ids.init(&error))
    renderer.reset();
  if (!renderer || !error.empty()) {
    std::cerr << "eggspire_fragment_floor: " << error << '\n';
    return 1;
  }
  if (renderer->softwareRasterizer()) renderer->limitSamples(1);
  egg::Engine& engine = run->engine();
  renderer->setQuality(&engine.quality);
  auto drawFrame = [&] {
    renderer->draw(engine.scene, engine.input, kWidth, kHeight);
    SDL_GL_SwapWindow(context.window);
  };
  // The first two draws link, compile and warm up: the frame counted is a steady one.
  for (int i = 0; i < 3; ++i) drawFrame();
  const auto frame = queries.count([&] { renderer->draw(engine.scene, engine.input, kWidth, kHeight); });
  const egg::GlRenderer::Stats stats = renderer->stats();
  // The picture counted, to hold beside the ID pictures.
  if (!renderer->readView().writePng(o.out + "/frame.png", &error)) {
    std::cerr << "eggspire_fragment_floor: " << error << '\n';
    return 1;
  }
  SDL_GL_SwapWindow(context.window);
  const auto again = queries.count([&] { renderer->draw(engine.scene, engine.input, kWidth, kHeight); });
  SDL_GL_SwapWindow(context.window);
  if (again.first != frame.first) {
    std::cerr << "eggspire_fragment_floor: the same frame counted " << frame.first << " and then " << again.first
              << " fragment shader invocations\n";
    return 1;
  }

  if (!ids.draw(engine.scene, engine.quality.current().particleBudget)) {
    std::cerr << "eggspire_fragment_floor: no active camera in the frame\n";
    return 1;
  }
  if (!ids.idsExact()) {
    std::cerr << "eggspire_fragment_floor: more triangles in view than the ID pass can name\n";
    return 1;
  }
  setCameras(engine.scene, false);
  const auto canvas = queries.count([&] { renderer->draw(engine.scene, engine.input, kWidth, kHeight); });
  const int canvasQuads = renderer->stats().uiQuads;
  setCameras(engine.scene, true);

  const std::string idsFile = o.out + "/ids.u32";
  std::ofstream f(idsFile, std::ios::binary);
  f.write(reinterpret_cast<const char*>(ids.ids().data()), static_cast<std::streamsize>(ids.ids().size() * 4));
  if (!f) {
    std::cerr << "eggspire_fragment_floor: cannot write " << idsFile << '\n';
    return 1;
  }
  nlohmann::json objects = nlohmann::json::array();
  for (const Object& ob : ids.objects())
    objects.push_back({{"name", ob.name},
                       {"kind", ob.kind},
                       {"first", ob.firstId},
                       {"triangles", ob.triangles},
                       {"layer", ob.layer}});
  auto* manager = engine.scene.find<egg::LevelManager>();
  const nlohmann::json report = {
      {"context", reinterpret_cast<const char*>(gl.GetString(GL_VERSION))},
      {"renderer", reinterpret_cast<const char*>(gl.GetString(GL_RENDERER))},
      {"level", manager ? manager->playerInLevel : 0},
      {"at", o.at},
      {"seed", o.seed},
      {"frame", run->frames()},
      {"spawned", manager ? manager->totalTowersSpawned : 0},
      {"width", kWidth},
      {"height", kHeight},
      {"frame_invocations", frame.first},
      {"frame_samples_passed", frame.second},
      {"world_draws", stats.draws},
      {"world_triangles", stats.triangles},
      {"canvas_invocations", canvas.first},
      {"canvas_samples_passed", canvas.second},
      {"canvas_quads", canvasQuads},
      {"layers", ids.layers()},
      {"objects", objects},
  };
  std::ofstream(o.out + "/frame.json") << report.dump(1) << '\n';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (std::string why; !parse(argc, argv, o, why)) {
    std::cerr << "eggspire_fragment_floor: " << why << "\nusage: eggspire_fragment_floor OUT_DIR | --window SECONDS"
              << " [--at SECONDS] [--seed N]\n";
    return 2;
  }
  egg::Log::instance().setEcho(false);
  return o.holdSeconds > 0 ? holdInWindow(o) : measureOffscreen(o);
}
