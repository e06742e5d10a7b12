#include "platform/gl/ui_renderer.hpp"

#include <algorithm>
#include <iterator>

#include "platform/core/log.hpp"
#include "platform/data/asset_folder.hpp"
#include "platform/gl/mip_chain.hpp"
#include "platform/ui/ui_draw_list.hpp"
#include "platform/ui/ui_layout.hpp"

namespace egg {

namespace {

constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aInfo0;
layout(location = 4) in vec4 aInfo1;
uniform vec2 uCanvas;
out vec2 vUv;
out vec4 vColor;
out vec4 vInfo0;
out vec4 vInfo1;
void main() {
  vUv = aUv;
  vColor = aColor;
  vInfo0 = aInfo0;
  vInfo1 = aInfo1;
  gl_Position = vec4(aPos / uCanvas * 2.0 - 1.0, 0.0, 1.0);
}
)";

// info0: shape, fill method, fill amount, corner radius; info1: half size, position from the
// centre, all in canvas pixels.
constexpr const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vInfo0;
in vec4 vInfo1;
uniform sampler2D uFont;
out vec4 fragColor;
float box(vec2 p, vec2 b) {
  vec2 d = abs(p) - b;
  return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0);
}
float side(vec2 p, vec2 a, vec2 b) {
  vec2 e = normalize(b - a);
  return e.x * (p.y - a.y) - e.y * (p.x - a.x);
}
float seg(vec2 p, vec2 a, vec2 b, float r) {
  vec2 pa = p - a, ba = b - a;
  return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0)) - r;
}
float ring(vec2 p, float r, float w) { return abs(length(p) - r) - w; }
float star5(vec2 p, float r, float rf) {
  const vec2 k1 = vec2(0.809016994, -0.587785252);
  const vec2 k2 = vec2(-k1.x, k1.y);
  p.x = abs(p.x);
  p -= 2.0 * max(dot(k1, p), 0.0) * k1;
  p -= 2.0 * max(dot(k2, p), 0.0) * k2;
  p.x = abs(p.x);
  p.y -= r;
  vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
  float t = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
  return length(p - ba * t) * sign(p.y * ba.x - p.x * ba.y);
}
#ifdef ICONS
// A sound wave: the part of a ring right of its centre within 50 degrees of level.
float wave(vec2 p, float r) { return max(ring(p, r, 0.065), (abs(atan(p.y, p.x)) - 0.85) * r); }
// The icons, on a unit square: q runs -1..1 over the shorter side.
float icon(int shape, vec2 q) {
  if (shape == 9 || shape == 10) {
    float d = min(length((q - vec2(-0.42, -0.5)) * vec2(0.85, 1.1)) - 0.2, length((q - vec2(0.38, -0.35)) * vec2(0.85, 1.1)) - 0.2);
    d = min(d, min(seg(q, vec2(-0.26, -0.45), vec2(-0.26, 0.5), 0.065), seg(q, vec2(0.54, -0.3), vec2(0.54, 0.65), 0.065)));
    d = min(d, seg(q, vec2(-0.26, 0.5), vec2(0.54, 0.65), 0.11));
    return d;
  }
  if (shape == 11 || shape == 12) {
    vec2 c = q + vec2(0.15, 0.0);
    float cone = max(max(box(c - vec2(-0.2, 0.0), vec2(0.22, 0.55)), side(c, vec2(-0.42, 0.22), vec2(0.0, 0.55))),
                     side(c, vec2(0.0, -0.55), vec2(-0.42, -0.22)));
    float d = min(box(c - vec2(-0.52, 0.0), vec2(0.16, 0.22)), cone);
    return min(d, min(wave(c - vec2(0.05, 0.0), 0.32), wave(c - vec2(0.05, 0.0), 0.6)));
  }
  if (shape == 13)
    return min(ring(q, 0.82, 0.07), min(length(q - vec2(0.0, 0.38)) - 0.12, seg(q, vec2(0.0, -0.45), vec2(0.0, 0.08), 0.1)));
  if (shape == 14) return star5(q, 0.85, 0.45);
  if (shape == 15) {
    vec2 c = q - vec2(0.0, 0.3);
    float arc = max(ring(c, 0.33, 0.1), -max(c.x, c.y));
    return min(min(arc, seg(q, vec2(0.0, -0.03), vec2(0.0, -0.25), 0.1)), length(q - vec2(0.0, -0.6)) - 0.12);
  }
  if (shape == 16) {
    float body = box(q - vec2(0.0, -0.22), vec2(0.5, 0.4)) - 0.1;
    vec2 c = q - vec2(0.0, 0.28);
    return min(body, max(ring(c, 0.28, 0.07), -c.y));
  }
  if (shape == 17) {
    float d = abs(box(q, vec2(0.72, 0.5)) - 0.08) - 0.07;
    return min(d, max(max(side(q, vec2(-0.2, 0.28), vec2(0.3, 0.0)), side(q, vec2(0.3, 0.0), vec2(-0.2, -0.28))),
                      side(q, vec2(-0.2, -0.28), vec2(-0.2, 0.28))));
  }
  if (shape == 18)
    return min(seg(q, vec2(-0.6, 0.0), vec2(0.6, 0.0), 0.1),
               min(seg(q, vec2(-0.6, 0.0), vec2(-0.15, 0.45), 0.1), seg(q, vec2(-0.6, 0.0), vec2(-0.15, -0.45), 0.1)));
  float a = atan(q.y, q.x);
  float gear = (length(q) - 0.6 - 0.16 * clamp(cos(a * 8.0) * 3.0, -1.0, 1.0)) * 0.8;
  return max(gear, 0.24 - length(q));
}
#endif
void main() {
  vec2 h = vInfo1.xy;
  vec2 p = vInfo1.zw;
  float aa = max(max(fwidth(p.x), fwidth(p.y)), 1e-3);
  float fontAlpha = texture(uFont, vUv).r;
  int shape = int(vInfo0.x + 0.5);
  float m = min(h.x, h.y);
  float alpha = 1.0;
  vec3 shade = vec3(1.0);
  if (shape == 7) {
    alpha = fontAlpha;
  } else {
    float d;
    if (shape == 1) {
      float r = min(vInfo0.w, m);
      d = box(p, h - vec2(r)) - r;
    } else if (shape == 2) {
      d = length(p) - m;
    } else if (shape == 3) {
      float r = length(p);
      d = r - m;
      if (r > 0.70 * m && r < 0.80 * m) shade = vec3(0.8);
    } else if (shape == 4) {
      vec2 a = vec2(-0.55 * h.x, 0.7 * h.y), b = vec2(0.65 * h.x, 0.0), c = vec2(-0.55 * h.x, -0.7 * h.y);
      d = max(max(side(p, a, b), side(p, b, c)), side(p, c, a));
    } else if (shape == 5) {
      vec2 bar = vec2(0.17 * h.x, 0.7 * h.y);
      d = min(box(p - vec2(-0.32 * h.x, 0.0), bar), box(p - vec2(0.32 * h.x, 0.0), bar));
    } else if (shape == 6) {
      vec2 q = vec2(p.x + p.y, p.y - p.x) * 0.70710678;
      d = min(box(q, vec2(0.85 * m, 0.16 * m)), box(q, vec2(0.16 * m, 0.85 * m)));
    } else if (shape == 8) {
      vec2 r = vec2(h.x * (p.y > 0.0 ? 0.82 : 1.0), h.y);
      d = (length(p / r) - 1.0) * min(r.x, r.y);
#ifdef ICONS
    } else if (shape >= 9) {
      d = icon(shape, p / m) * m;
      // Off: a slash through the picture, with a gap either side so it reads at any size.
      if (shape == 10 || shape == 12) {
        float slash = seg(p / m, vec2(-0.78, 0.78), vec2(0.78, -0.78), 0.08) * m;
        d = min(max(d, 0.1 * m - slash), slash);
      }
#endif
    } else {
      d = box(p, h);
    }
    alpha = clamp(0.5 - d / aa, 0.0, 1.0);
#ifdef FILL
    // The fill cuts the picture exactly at its edge: a bar or a clock hand, not a fade.
    float f = clamp(vInfo0.z, 0.0, 1.0);
    int method = int(vInfo0.y + 0.5);
    float through = method == 0 ? (p.x + h.x) / max(2.0 * h.x, 1e-4)
                  : method == 1 ? (p.y + h.y) / max(2.0 * h.y, 1e-4)
                  : (atan(p.x, p.y) < 0.0 ? atan(p.x, p.y) + 6.2831853 : atan(p.x, p.y)) / 6.2831853;
    if (f < 1.0 && through > f) alpha = 0.0;
#endif
  }
  if (alpha <= 0.0) discard;
  fragColor = vec4(vColor.rgb * shade, vColor.a * alpha);
}
)";

// The fragment shader's numbers for the shapes, in UiShape's order, and for a font glyph.
constexpr float kShaderShape[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
static_assert(std::size(kShaderShape) == static_cast<size_t>(UiShape::Gear) + 1);
constexpr float kShaderGlyph = 7;
constexpr float kFirstIcon = 9;

// A rasterizer on the CPU runs every branch of a shader for every pixel: texts and plain shapes,
// most of the canvas, get a program without the icons and the fill cuts.
constexpr const char* kVariantDefines[] = {"", "#define ICONS\n#define FILL\n"};

}  // namespace

UiRenderer::~UiRenderer() {
  if (!gl.DeleteBuffers) return;
  if (vbo_) gl.DeleteBuffers(1, &vbo_);
  if (vao_) gl.DeleteVertexArrays(1, &vao_);
  if (fontTex_) gl.DeleteTextures(1, &fontTex_);
}

bool UiRenderer::init(std::string* error, std::future<FontAtlas::Result> font) {
  for (size_t v = 0; v < kVariants; ++v) {
    const std::string fragment = std::string(kVariantDefines[v]) + kUiFragment;
    if (!programs_[v].build("ui", kUiVertex, fragment, error)) return false;
    programs_[v].use();
    gl.Uniform2f(programs_[v].uniform("uCanvas"), kCanvasSize.x, kCanvasSize.y);
    gl.Uniform1i(programs_[v].uniform("uFont"), 0);
  }
  FontAtlas::Result baked;
  if (font.valid()) {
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
  font_.releaseBitmap();
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  gl.GenVertexArrays(1, &vao_);
  gl.GenBuffers(1, &vbo_);
  gl.BindVertexArray(vao_);
  gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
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
  const uint8_t variant = shape != kShaderGlyph && (shape >= kFirstIcon || amount < 1.f) ? 1 : 0;
  if (runs_.empty() || runs_.back().variant != variant) runs_.push_back({variant, (quads_ - segmentStart_) * 6});
  for (const auto& k : kCorners) {
    const vec2 local(half.x * k[0], half.y * k[1]);
    const vec2 uv(k[0] < 0 ? uvMin.x : uvMax.x, k[1] < 0 ? uvMin.y : uvMax.y);
    verts_.insert(verts_.end(), {c.x + local.x, c.y + local.y, uv.x, uv.y, color.r, color.g, color.b, color.a, shape,
                                 fill, amount, corner, half.x, half.y, local.x, local.y});
  }
  ++quads_;
}

const std::vector<GlyphQuad>& UiRenderer::layoutOf(std::string_view text, float fontSize) {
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
  verts_.clear();
  runs_.clear();
  if (first == 0) quads_ = 0;  // the frame's count runs on over the segments between models
  segmentStart_ = quads_;
  last = std::min(last, list.items().size());
  for (size_t i = first; i < last; ++i) {
    const UiDrawItem& item = list.items()[i];
    if (item.kind == UiDrawItem::Kind::Model) continue;
    if (item.kind == UiDrawItem::Kind::Shape) {
      pushQuad(item.centre, item.half, item.color, kShaderShape[static_cast<size_t>(item.shape)],
               static_cast<float>(item.fill), item.fillAmount, item.corner);
      continue;
    }
    for (const GlyphQuad& g : layoutOf(list.textOf(item), item.fontSize)) {
      const vec2 mn = item.centre + g.min * item.scale, mx = item.centre + g.max * item.scale;
      pushQuad((mn + mx) * 0.5f, (mx - mn) * 0.5f, item.color, kShaderGlyph, 0, 1.f, 0.f, g.uvMin, g.uvMax);
    }
  }
  if (verts_.empty()) return;

  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, fontTex_);
  gl.BindVertexArray(vao_);
  uploadGrowing(vbo_, verts_.data(), verts_.size() * sizeof(float), capacity_);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
  gl.Enable(GL_BLEND);
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // In draw order, one draw for each run of quads that share a program.
  for (size_t r = 0; r < runs_.size(); ++r) {
    const int end = r + 1 < runs_.size() ? runs_[r + 1].firstVertex : (quads_ - segmentStart_) * 6;
    programs_[runs_[r].variant].use();
    gl.DrawArrays(GL_TRIANGLES, runs_[r].firstVertex, end - runs_[r].firstVertex);
  }
  gl.Disable(GL_BLEND);
  gl.BindVertexArray(0);
}

}  // namespace egg
