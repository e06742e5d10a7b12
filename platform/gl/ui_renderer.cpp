/*
 * Draws the shapes and texts of a canvas draw list as blended quads. init() builds the programs,
 * the font texture and the vertex layout, and must succeed before draw(). draw() turns each
 * visible item into quads through pushQuad(), which hands them to the batches; the grouped
 * vertices are then uploaded once and drawn run by run. A frame may take several draw() calls, one
 * per segment of the list, and the counters add up over them.
 */
#include "platform/gl/ui_renderer.hpp"

#include <algorithm>
#include <iterator>

#include "platform/core/log.hpp"
#include "platform/data/asset_folder.hpp"
#include "platform/gl/mip_chain.hpp"
#include "platform/gl/ui_programs.hpp"
#include "platform/ui/ui_draw_list.hpp"
#include "platform/ui/ui_layout.hpp"

namespace egg {

namespace {

// The shader's numbers for the shapes, in UiShape's order.
constexpr float kShaderShape[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
// The table skips 7, the glyph's number, so index 7 maps to 8 and index 18 to 19. The check counts
// only up to Gear: a shape added after it needs an entry here and a new last name.
static_assert(std::size(kShaderShape) == static_cast<size_t>(UiShape::Gear) + 1);

}  // namespace

UiRenderer::~UiRenderer() {
  // The GL entry points are null if they were not loaded, and then there is nothing to delete.
  if (!gl.DeleteBuffers) return;
  if (vbo_) gl.DeleteBuffers(1, &vbo_);
  if (vao_) gl.DeleteVertexArrays(1, &vao_);
  if (fontTex_) gl.DeleteTextures(1, &fontTex_);
}

bool UiRenderer::init(std::string* error, std::future<FontAtlas::Result> font) {
  for (size_t v = 0; v < std::size(programs_); ++v) {
    ShaderProgram& program = programs_[v];
    if (!program.build("ui", uiVertexSource(), uiFragmentSource(static_cast<UiProgram>(v)), error)) return false;
    // Uniforms are set on the program in use and stay with it, so once is enough. A program that
    // does not sample uFont reports location -1, which GL ignores.
    program.use();
    gl.Uniform2f(program.uniform("uCanvas"), kCanvasSize.x, kCanvasSize.y);
    gl.Uniform1i(program.uniform("uFont"), 0);
  }
  FontAtlas::Result baked;
  if (font.valid()) {
    // Waits here if the bake is still running.
    baked = font.get();
  } else if (baked.atlas.load(assetPath(builtInAssetFolder(), kUiFontAsset), &baked.error)) {
    baked.mips = mipLevelsBelow(baked.atlas.bitmap().data(), baked.atlas.width(), baked.atlas.height(), 1);
  }
  font_ = std::move(baked.atlas);
  if (!font_.loaded()) logLine("texts will not show: " + baked.error);
  // Without the font the atlas is one blank texel, so shapes still draw.
  const uint8_t blank = 0;
  gl.GenTextures(1, &fontTex_);
  gl.BindTexture(GL_TEXTURE_2D, fontTex_);
  if (font_.loaded())
    texImageWithLevels(GL_R8, GL_RED, font_.width(), font_.height(), font_.bitmap().data(), baked.mips);
  else
    texImageWithLevels(GL_R8, GL_RED, 1, 1, &blank, {});
  // Only after the upload above, which reads the bitmap.
  font_.releaseBitmap();
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  gl.GenVertexArrays(1, &vao_);
  gl.GenBuffers(1, &vbo_);
  gl.BindVertexArray(vao_);
  gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Locations 0 to 4 start at floats 0, 2, 4, 8 and 12 of the 16, the order in which pushQuad()
  // writes a corner.
  const GLsizei stride = 16 * sizeof(float);
  const int sizes[5] = {2, 2, 4, 4, 4};
  size_t offset = 0;
  for (GLuint i = 0; i < 5; ++i) {
    gl.EnableVertexAttribArray(i);
    gl.VertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offset * sizeof(float)));
    offset += static_cast<size_t>(sizes[i]);
  }
  gl.BindVertexArray(0);
  return true;
}

void UiRenderer::pushQuad(const vec2& c, const vec2& half, const vec4& color, float shape, float fill, float amount,
                          float corner, const vec2& uvMin, const vec2& uvMax) {
  static constexpr float kCorners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  // The value serves both as the batch key and as the index into programs_.
  const UiProgram program = uiProgramFor(shape, amount);
  float* out = batches_.add(static_cast<uint8_t>(program), c - half, c + half);
  for (const auto& k : kCorners) {
    const vec2 local(half.x * k[0], half.y * k[1]);
    const vec2 uv(k[0] < 0 ? uvMin.x : uvMax.x, k[1] < 0 ? uvMin.y : uvMax.y);
    const float corner16[16] = {c.x + local.x, c.y + local.y, uv.x,   uv.y,   color.r, color.g, color.b, color.a,
                                shape,         fill,          amount, corner, half.x,  half.y,  local.x, local.y};
    out = std::copy(std::begin(corner16), std::end(corner16), out);
  }
}

// The reference holds until a later call empties the cache, so finish with one text before asking
// for the next.
const std::vector<GlyphQuad>& UiRenderer::layoutOf(std::string_view text, float fontSize) {
  // The key is the text, a zero byte and the raw bytes of the size: "Go" takes 2 + 1 + 4 bytes.
  // Reusing the member string spares an allocation on most lookups.
  layoutKey_.assign(text);
  layoutKey_.push_back('\0');
  layoutKey_.append(reinterpret_cast<const char*>(&fontSize), sizeof fontSize);
  auto it = layouts_.find(layoutKey_);
  if (it != layouts_.end()) return it->second;
  if (layouts_.size() > 1024) layouts_.clear();  // labels that count up must not grow this forever
  std::vector<GlyphQuad> quads;
  font_.layout(text, fontSize, quads);
  return layouts_.emplace(layoutKey_, std::move(quads)).first->second;
}

void UiRenderer::draw(const UiDrawList& list, size_t first, size_t last) {
  batches_.clear();
  if (first == 0) {
    // The frame's counts run on over the segments between models.
    quads_ = 0;
    draws_ = 0;
  }
  // The default `last` is the largest size_t, which this brings down to the end of the list.
  last = std::min(last, list.items().size());
  for (size_t i = first; i < last; ++i) {
    const UiDrawItem& item = list.items()[i];
    if (item.kind == UiDrawItem::Kind::Model) continue;
    // Blending a fully transparent pixel, or a fill of nothing, leaves the picture as it was.
    if (item.color.a <= 0.f) continue;
    if (item.kind == UiDrawItem::Kind::Shape) {
      if (item.fillAmount <= 0.f) continue;
      // The shader rounds by whatever radius it gets, so a plain rectangle must pass 0.
      const bool rect = item.shape == UiShape::Rect;
      pushQuad(item.centre, item.half, item.color, kShaderShape[static_cast<size_t>(item.shape)],
               static_cast<float>(item.fill), item.fillAmount, rect ? 0.f : item.corner);
      continue;
    }
    for (const GlyphQuad& g : layoutOf(list.textOf(item), item.fontSize)) {
      const vec2 mn = item.centre + g.min * item.scale, mx = item.centre + g.max * item.scale;
      // A glyph narrower than a pixel can fall between pixel centres and vanish, an "i" or an "l"
      // of a small label on a phone: it is drawn at least a pixel wide and tall. A text scaled to
      // nothing stays nothing, and a mirrored one mirrored.
      const vec2 d = (mx - mn) * 0.5f;
      // With 3 canvas units a pixel the least half size is 1.5, so a half width of 1 becomes 1.5
      // and -1 becomes -1.5; sign() of 0 keeps 0.
      const vec2 half = glm::sign(d) * glm::max(glm::abs(d), vec2(canvasPerPixel_ * 0.5f));
      pushQuad((mn + mx) * 0.5f, half, item.color, kUiShaderGlyph, 0, 1.f, 0.f, g.uvMin, g.uvMax);
    }
  }
  quads_ += batches_.quads();
  if (batches_.quads() == 0) return;
  batches_.finish(verts_);
  draws_ += static_cast<int>(batches_.runs().size());

  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, fontTex_);
  gl.BindVertexArray(vao_);
  uploadGrowing(vbo_, verts_.data(), verts_.size() * sizeof(float), capacity_);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
  gl.Enable(GL_BLEND);
  // Alpha adds up with a factor of one: 0.5 over an opaque pixel stays 1, where the colour factors
  // would leave 0.75.
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Runs must go in this order, as later ones may overlap earlier ones.
  for (const UiBatches::Run& run : batches_.runs()) {
    programs_[run.program].use();
    gl.DrawArrays(GL_TRIANGLES, run.firstVertex, run.vertexCount);
  }
  // Depth test and culling stay off, so a later pass that needs them must enable them itself.
  gl.Disable(GL_BLEND);
  gl.BindVertexArray(0);
}

}  // namespace egg
