#pragma once
#include <future>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/gl/font_atlas.hpp"
#include "platform/gl/shader.hpp"

namespace egg {

class Scene;
struct InputState;
class Image;

// Shapes an image's sprite name can draw; any other name is a plain rectangle.
enum class UiShape { Rect = 0, Rounded = 1, Disc = 2, Coin = 3, Play = 4, Pause = 5, Cross = 6, Text = 7, Egg = 8 };
UiShape uiShapeOf(std::string_view sprite);
int uiFillMethodOf(std::string_view method);  // 0 horizontal, 1 vertical, 2 radial (from the top, clockwise)

// The canvas over the scene: images in scene order (later ones on top, as pointer hits count
// them), each a procedural shape in its colour and opacity, cut by its fill amount; texts in
// DejaVu Sans; buttons darker while pressed and faded when not interactable.
class UiRenderer {
public:
  // The font comes from a bake started earlier when `font` holds one; otherwise it is baked here.
  bool init(std::string* error, std::future<FontAtlas::Result> font = {});
  // Into the viewport bound now, which shows the whole canvas.
  void draw(const Scene& scene, const InputState& input);
  int quadsDrawn() const { return quads_; }

private:
  void pushQuad(const vec2& centre, const vec2& half, const vec4& color, UiShape shape, int fill,
                float amount, float corner, const vec2& uvMin = vec2(0.f), const vec2& uvMax = vec2(0.f));
  const std::vector<GlyphQuad>& layoutOf(const std::string& text, float fontSize);

  ShaderProgram program_;
  GLint uCanvas_ = -1, uFont_ = -1;
  GLuint vao_ = 0, vbo_ = 0, fontTex_ = 0;
  size_t capacity_ = 0;
  FontAtlas font_;
  std::vector<float> verts_;
  std::unordered_map<std::string, std::vector<GlyphQuad>> layouts_;  // a label that did not change is not laid out again
  int quads_ = 0;

public:
  UiRenderer() = default;
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;
};

}  // namespace egg
