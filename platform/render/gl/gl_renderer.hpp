#pragma once
#include <memory>
#include <string>

#include "platform/app/window.hpp"
#include "platform/render/quality.hpp"
#include "platform/render/gl/scene_renderer.hpp"
#include "platform/render/gl/screenshot.hpp"
#include "platform/render/gl/ui_renderer.hpp"

namespace egg {

class Engine;

// Draws one engine's frame with the GL context current: the scene at the quality level's render
// scale and multisampling into the portrait view, black bars around it, the canvas on top at
// full resolution.
class GlRenderer {
public:
  struct Stats {
    int meshes = 0, particles = 0, culled = 0, uiQuads = 0;
    int sceneWidth = 0, sceneHeight = 0, samples = 1;
  };

  // Null with the reason (a shader the driver refused, say) in error.
  static std::unique_ptr<GlRenderer> create(std::string* error);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // The levels to follow; null keeps the default level. Not owned.
  void setQuality(const QualityLevels* q) { quality_ = q; }
  // Draws into the default framebuffer of a drawable area of this size; returns the view used.
  Viewport draw(Engine& engine, int drawableWidth, int drawableHeight);
  // The view of the frame just drawn, read back before the swap.
  Screenshot readView() const { return readFrame(lastView_); }
  const Stats& stats() const { return stats_; }

private:
  GlRenderer() = default;
  bool prepareTarget(int width, int height, int samples);
  void releaseTarget();

  SceneRenderer scene_;
  UiRenderer ui_;
  const QualityLevels* quality_ = nullptr;
  QualityLevels defaultQuality_;
  Viewport lastView_;
  Stats stats_;
  // Offscreen scene target: multisampled buffers resolved into a single-sampled one, or just the
  // single-sampled one when the scene is drawn smaller than the view.
  GLuint msFbo_ = 0, msColor_ = 0, msDepth_ = 0, fbo_ = 0, color_ = 0, depth_ = 0;
  int targetW_ = 0, targetH_ = 0, targetSamples_ = 0;
};

}  // namespace egg
