#pragma once
#include <future>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/gl/font_atlas.hpp"
#include "platform/gl/shader.hpp"
#include "platform/gl/ui_batches.hpp"
#include "platform/gl/ui_programs.hpp"

namespace egg {

class UiDrawList;

// Draws a canvas draw list over the scene: each shape procedurally in its colour and opacity, cut
// by its fill amount; texts in DejaVu Sans.
class UiRenderer {
public:
  // The font comes from a bake started earlier when `font` holds one; otherwise it is baked here.
  bool init(std::string* error, std::future<FontAtlas::Result> font = {});
  // Into the viewport bound now, which shows the whole canvas: the items from `first` up to
  // `last` (all by default), leaving out models, which the 3D side draws.
  void draw(const UiDrawList& list, size_t first = 0, size_t last = static_cast<size_t>(-1));
  // How many pixels wide the viewport that shows the canvas is, for what must cover a pixel.
  void setViewWidth(int pixels) { canvasPerPixel_ = pixels > 0 ? 1080.f / static_cast<float>(pixels) : 0.f; }
  int quadsDrawn() const { return quads_; }
  int drawsIssued() const { return draws_; }

private:
  void pushQuad(const vec2& centre, const vec2& half, const vec4& color, float shape, float fill, float amount,
                float corner, const vec2& uvMin = vec2(0.f), const vec2& uvMax = vec2(0.f));
  const std::vector<GlyphQuad>& layoutOf(std::string_view text, float fontSize);

  ShaderProgram programs_[static_cast<size_t>(UiProgram::Count)];
  UiBatches batches_;
  GLuint vao_ = 0, vbo_ = 0, fontTex_ = 0;
  size_t capacity_ = 0;
  FontAtlas font_;
  std::vector<float> verts_;
  std::unordered_map<std::string, std::vector<GlyphQuad>>
      layouts_;  // a label that did not change is not laid out again
  std::string layoutKey_;
  float canvasPerPixel_ = 0.f;  // canvas units a screen pixel spans; 0: not known
  int quads_ = 0;
  int draws_ = 0;  // draw calls this frame, one a run of quads sharing a program

public:
  UiRenderer() = default;
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;
};

}  // namespace egg
