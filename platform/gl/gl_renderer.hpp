#pragma once
#include <algorithm>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/viewport.hpp"
#include "platform/gl/scene_renderer.hpp"
#include "platform/gl/screenshot.hpp"
#include "platform/gl/ui_renderer.hpp"
#include "platform/render/quality.hpp"
#include "platform/ui/ui_draw_list.hpp"
#include "platform/ui/ui_model.hpp"

namespace egg {

class Scene;
struct InputState;

// Draws one engine's frame with the GL context current: the scene at the quality level's render
// scale and multisampling into the portrait view, black bars around it, the canvas on top at
// full resolution.
class GlRenderer {
public:
  struct Stats {
    int meshes = 0, particles = 0, culled = 0, uiQuads = 0, uiDraws = 0, shadows = 0, occluded = 0;
    int draws = 0;      // draw calls of the world's meshes
    int triangles = 0;  // of the world's meshes, handed to the driver
    int sceneWidth = 0, sceneHeight = 0, samples = 1;
  };

  // Null with the reason (a shader the driver refused, say) in error.
  // `font` is a bake of the UI font started beforehand, if any.
  static std::unique_ptr<GlRenderer> create(std::string* error, std::future<FontAtlas::Result> font = {});
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // The levels to follow; null keeps the default level. Not owned.
  void setQuality(const QualityLevels* q) { quality_ = q; }
  // At most this many samples whatever the quality level asks (1: never multisampled).
  void limitSamples(int samples) { sampleLimit_ = std::max(1, samples); }
  // A driver that rasterizes on the CPU (Mesa's llvmpipe or softpipe, SwiftShader): there
  // multisampling costs the frame rate and tens of megabytes.
  bool softwareRasterizer() const { return software_; }
  // Whether the context's renderer (GL_RENDERER) rasterizes on the CPU.
  static bool softwareRenderer(std::string_view name);
  // The sky gradient behind the world; off by default on a CPU rasterizer, which would shade
  // it over the whole view (see SceneRenderer::setSkyGradient).
  void setSkyGradient(bool on) { scene_.setSkyGradient(on); }
  // The world drawn as one stream of triangles moved on the CPU, or instanced; streamed by
  // default on a CPU rasterizer (see SceneRenderer::setStreamWorld).
  void setStreamWorld(bool on) { scene_.setStreamWorld(on); }
  // The drawing for a CPU rasterizer, on by default there: lighting per vertex, the plain sky,
  // and the scene never drawn smaller than the view, whose upscaling would shade a whole view
  // of fragments to save fewer. Off, the quality level's render scale is followed.
  void setSoftwarePath(bool on);
  bool softwarePath() const { return softwarePath_; }
  // Draws into the default framebuffer of a drawable area of this size; returns the view used.
  Viewport draw(const Scene& scene, const InputState& input, int drawableWidth, int drawableHeight);
  // The view of the frame just drawn, read back before the swap.
  Screenshot readView() const { return readFrame(lastView_); }
  const Stats& stats() const { return stats_; }
  // The shader compiler is released once create() has linked every program, and the second
  // draw warms the programs up: after each, what the driver freed may be handed back.
  bool warmedUpInLastDraw() const { return framesDrawn_ == 2; }

private:
  GlRenderer() = default;
  bool prepareTarget(int width, int height, int samples);
  void releaseTarget();
  void warmUpAfterFirstFrame();
  Viewport coveredPixels(const Viewport& view) const;

  SceneRenderer scene_;
  UiRenderer ui_;
  UiDrawList uiList_;
  std::vector<UiModelPart> uiModelParts_;  // reused by every model on the canvas
  const QualityLevels* quality_ = nullptr;
  QualityLevels defaultQuality_;
  Viewport lastView_;
  int sampleLimit_ = 64;
  bool software_ = false;
  bool softwarePath_ = false;
  int framesDrawn_ = 0;
  Stats stats_;
  // Offscreen scene target: multisampled buffers resolved into a single-sampled one, or just the
  // single-sampled one when the scene is drawn smaller than the view.
  GLuint msFbo_ = 0, msColor_ = 0, msDepth_ = 0, fbo_ = 0, color_ = 0, depth_ = 0;
  int targetW_ = 0, targetH_ = 0, targetSamples_ = 0;
};

}  // namespace egg
