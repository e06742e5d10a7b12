#include "platform/gl/gl_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/core/log.hpp"
#include "platform/core/scene.hpp"
#include "platform/gl/view_bands.hpp"
#include "platform/input/input_state.hpp"
#include "platform/render/render_world.hpp"

namespace egg {

std::unique_ptr<GlRenderer> GlRenderer::create(std::string* error, std::future<FontAtlas::Result> font) {
  if (!gl.Clear) {
    if (error) *error = "no GL context to draw with";
    return nullptr;
  }
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  const auto* name = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
  r->software_ = softwareRenderer(name ? name : "");
  // The path first, so the scene links only the programs it draws with.
  r->setSoftwarePath(r->software_);
  if (!r->scene_.init(error) || !r->ui_.init(error, std::move(font))) return nullptr;
  // Every program is linked: the compiler's parsed built-ins would stay resident for good, beside
  // the warm-up and the first scene's load. Variants a draw needs later come from the linked
  // programs, not from their sources.
  if (gl.ReleaseShaderCompiler) gl.ReleaseShaderCompiler();
  if (std::string e = glErrorText(); !e.empty()) {
    if (error) *error = "setting up the renderer: " + e;
    return nullptr;
  }
  return r;
}

bool GlRenderer::softwareRenderer(std::string_view name) {
  for (std::string_view cpu : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
    if (name.find(cpu) != std::string_view::npos) return true;
  return false;
}

GlRenderer::~GlRenderer() { releaseTarget(); }

void GlRenderer::setSoftwarePath(bool on) {
  softwarePath_ = on;
  scene_.setSkyGradient(!on);
  scene_.setVertexLighting(on);
  scene_.setStreamWorld(on);
}

void GlRenderer::releaseTarget() {
  if (!gl.DeleteFramebuffers) return;
  GLuint fbos[2] = {msFbo_, fbo_};
  GLuint rbs[4] = {msColor_, msDepth_, color_, depth_};
  gl.DeleteFramebuffers(2, fbos);
  gl.DeleteRenderbuffers(4, rbs);
  msFbo_ = msColor_ = msDepth_ = fbo_ = color_ = depth_ = 0;
  targetW_ = targetH_ = targetSamples_ = 0;
}

bool GlRenderer::prepareTarget(int w, int h, int samples) {
  if (fbo_ && w == targetW_ && h == targetH_ && samples == targetSamples_) return true;
  releaseTarget();
  auto make = [](GLuint& fbo, GLuint& color, GLuint& depth, int w, int h, int samples) {
    gl.GenFramebuffers(1, &fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.GenRenderbuffers(1, &color);
    gl.BindRenderbuffer(GL_RENDERBUFFER, color);
    if (samples > 1)
      gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    else
      gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    gl.GenRenderbuffers(1, &depth);
    gl.BindRenderbuffer(GL_RENDERBUFFER, depth);
    if (samples > 1)
      gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    else
      gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  };
  bool ok = make(fbo_, color_, depth_, w, h, 1);
  if (ok && samples > 1) ok = make(msFbo_, msColor_, msDepth_, w, h, samples);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    logLine("cannot make a " + std::to_string(w) + "x" + std::to_string(h) + " frame buffer with " +
            std::to_string(samples) + " samples; drawing straight to the window");
    releaseTarget();
    return false;
  }
  targetW_ = w;
  targetH_ = h;
  targetSamples_ = samples;
  return true;
}

void GlRenderer::warmUpAfterFirstFrame() {
  // The first frame should show as soon as it can; the second one (a loading screen, typically,
  // with time to spare) pays for the 3D programs the driver compiles at their first draw.
  if (framesDrawn_ != 1) return;
  scene_.warmUp();
}

// Nothing of the world shows behind the canvas's largest opaque box, and a CPU rasterizer would
// shade it all the same; a small box does not pay for drawing the view in bands around it.
Viewport GlRenderer::coveredPixels(const Viewport& view) const {
  const std::optional<UiDrawList::Box>& cover = uiList_.largestCover();
  if (!cover) return {};
  const Viewport px = pixelsWithin(view, cover->min, cover->max);
  const long long area = static_cast<long long>(px.width) * px.height;
  return area * 8 >= static_cast<long long>(view.width) * view.height ? px : Viewport{};
}

Viewport GlRenderer::draw(const Scene& scene, const InputState& input, int dw, int dh) {
  const QualityLevels& q = quality_ ? *quality_ : defaultQuality_;
  const QualityLevel& level = q.current();
  const Viewport view = fitPortrait(dw, dh);
  lastView_ = view;
  stats_ = {};
  if (RenderWorld* world = scene.services().find<RenderWorld>()) world->setAspect(Camera::kPortraitAspect);

  const int samples = std::clamp(q.appliedMsaaSamples(), 1, std::max(1, std::min(gl.maxSamples, sampleLimit_)));
  const float scale = softwarePath_ ? 1.f : level.renderScale;
  const int sw = std::max(1, static_cast<int>(std::lround(view.width * scale)));
  const int sh = std::max(1, static_cast<int>(std::lround(view.height * scale)));
  const bool direct = (samples <= 1 && sw == view.width && sh == view.height) || !prepareTarget(sw, sh, samples);

  // The bars beside (or above and below) the portrait view.
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.Disable(GL_SCISSOR_TEST);
  gl.Viewport(0, 0, dw, dh);
  gl.ClearColor(0, 0, 0, 1);
  gl.DepthMask(GL_TRUE);
  gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (view.width <= 0 || view.height <= 0) return view;
  uiList_.build(scene, input, SpriteRegistry::instance());
  const bool sceneShows = !uiList_.hidesScene();

  if (direct) {
    gl.Viewport(view.x, view.y, view.width, view.height);
    gl.Scissor(view.x, view.y, view.width, view.height);
    gl.Enable(GL_SCISSOR_TEST);  // the scene's clear stays inside the view
    if (sceneShows) scene_.draw(scene, Camera::kPortraitAspect, level.particleBudget, coveredPixels(view));
    warmUpAfterFirstFrame();
    gl.Disable(GL_SCISSOR_TEST);
    stats_.sceneWidth = view.width;
    stats_.sceneHeight = view.height;
  } else {
    gl.BindFramebuffer(GL_FRAMEBUFFER, samples > 1 ? msFbo_ : fbo_);
    gl.Viewport(0, 0, sw, sh);
    // Drawn smaller, the upscaling would blend the hole's pixels into those around it.
    Viewport hole = sw == view.width && sh == view.height ? coveredPixels(view) : Viewport{};
    hole.x -= view.x;
    hole.y -= view.y;
    if (sceneShows) scene_.draw(scene, Camera::kPortraitAspect, level.particleBudget, hole);
    warmUpAfterFirstFrame();
    if (samples > 1) {
      gl.BindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
      gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
      gl.BlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.BlitFramebuffer(0, 0, sw, sh, view.x, view.y, view.x + view.width, view.y + view.height, GL_COLOR_BUFFER_BIT,
                       sw == view.width && sh == view.height ? GL_NEAREST : GL_LINEAR);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    stats_.sceneWidth = sw;
    stats_.sceneHeight = sh;
    stats_.samples = samples;
  }

  gl.Viewport(view.x, view.y, view.width, view.height);
  ui_.setViewWidth(view.width);
  // A model on the canvas goes between the images before and after it, as an image would.
  size_t from = 0;
  const auto& items = uiList_.items();
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].kind != UiDrawItem::Kind::Model) continue;
    ui_.draw(uiList_, from, i);
    uiModelParts_.clear();
    items[i].model->parts({items[i].centre, items[i].half * 2.f}, uiModelParts_);
    scene_.drawOnCanvas(uiModelParts_);
    from = i + 1;
  }
  ui_.draw(uiList_, from);

  const SceneRenderer::Stats s = sceneShows ? scene_.stats() : SceneRenderer::Stats{};
  stats_.meshes = s.meshes;
  stats_.draws = s.draws;
  stats_.triangles = s.triangles;
  stats_.particles = s.particles;
  stats_.culled = s.culled;
  stats_.occluded = s.occluded;
  stats_.shadows = s.shadows;
  stats_.uiQuads = ui_.quadsDrawn();
  stats_.uiDraws = ui_.drawsIssued();
  ++framesDrawn_;
  if (std::string e = glErrorText(); !e.empty()) {
    static int reported = 0;
    if (reported++ < 5) logLine("GL reported while drawing: " + e);
  }
  return view;
}

}  // namespace egg
