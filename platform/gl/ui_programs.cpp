/*
 * Holds the canvas's GLSL and decides which variant of it a quad needs. uiProgramFor() maps a
 * shape number and fill amount to a program, and uiFragmentSource() assembles that program's text
 * from defines, shared distance helpers, the icons where needed, and one main(). The shapes are
 * signed distances, negative inside, which main() turns into coverage. The variants share one
 * vertex shader, so they read the same vertex layout.
 */
#include "platform/gl/ui_programs.hpp"

#include <iterator>

namespace egg {

namespace {

// Canvas units to clip space with y upwards: on a canvas of 1080 x 1920, (0, 0) lands on (-1, -1)
// and (540, 960) on (0, 0). The info values pass through untouched; only the position from the
// centre differs between a quad's corners, so the rest reach the pixel as constants.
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
constexpr const char* kUiFragmentHead = R"(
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
)";

// Distances here are in units of the shorter half side, and main() multiplies them back to canvas
// units. min() joins two parts, max() keeps what they share, and max() with a negated distance
// cuts a part away. Shapes 10 and 12 return the same picture as 9 and 11, since main() adds their
// slash. The last lines have no test, so a number not handled above draws the gear: eight teeth
// reaching 0.76, gaps down to 0.44 and a hole of radius 0.24.
constexpr const char* kUiIcons = R"(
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
)";

// The #ifdefs stitch one else-if chain together, with the rounded box as its last branch, so
// shapes 0 and 1 end there. Coverage ramps over about one pixel around the edge: with aa = 2
// canvas units a pixel, d = 0 gives 0.5, d = 0.5 gives 0.25 and d = 1 gives 0. The floor of 1e-3
// keeps that division defined. Fill method 0 grows from the left, 1 from the bottom, and others
// clockwise from the top: amount 0.25 with half width 100 keeps p.x up to -50, or the top right
// quarter of a clock.
constexpr const char* kUiMain = R"(
void main() {
  vec3 shade = vec3(1.0);
#ifdef TEXT
  float alpha = texture(uFont, vUv).r;
#else
  vec2 h = vInfo1.xy;
  vec2 p = vInfo1.zw;
  float aa = max(max(fwidth(p.x), fwidth(p.y)), 1e-3);
  float m = min(h.x, h.y);
  float d;
#if defined(SHAPES) || defined(ICONS)
  int shape = int(vInfo0.x + 0.5);
#endif
#ifdef SHAPES
  if (shape == 2) {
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
  } else
#endif
#ifdef ICONS
#ifdef SHAPES
  if (shape >= 9)
#endif
  {
    d = icon(shape, p / m) * m;
    // Off: a slash through the picture, with a gap either side so it reads at any size.
    if (shape == 10 || shape == 12) {
      float slash = seg(p / m, vec2(-0.78, 0.78), vec2(0.78, -0.78), 0.08) * m;
      d = min(max(d, 0.1 * m - slash), slash);
    }
  }
#if defined(SHAPES)
  else
#endif
#endif
#if defined(SHAPES) || !defined(ICONS)
  {
    // A rectangle has no corner radius, so the rounded box draws it too.
    float r = min(vInfo0.w, m);
    d = box(p, h - vec2(r)) - r;
  }
#endif
  float alpha = clamp(0.5 - d / aa, 0.0, 1.0);
#ifdef FILL
  // The fill cuts the picture exactly at its edge: a bar or a clock hand, not a fade.
  float f = clamp(vInfo0.z, 0.0, 1.0);
  int method = int(vInfo0.y + 0.5);
  float through = method == 0 ? (p.x + h.x) / max(2.0 * h.x, 1e-4)
                : method == 1 ? (p.y + h.y) / max(2.0 * h.y, 1e-4)
                : (atan(p.x, p.y) < 0.0 ? atan(p.x, p.y) + 6.2831853 : atan(p.x, p.y)) / 6.2831853;
  if (f < 1.0 && through > f) alpha = 0.0;
#endif
#endif
  if (alpha <= 0.0) discard;
  fragColor = vec4(vColor.rgb * shade, vColor.a * alpha);
}
)";

// Indexed by UiProgram, so the order must follow the enum. Only the last entry defines FILL; the
// other programs ignore the fill amount.
constexpr const char* kDefines[] = {
    "#define TEXT\n", "", "#define SHAPES\n", "#define ICONS\n", "#define SHAPES\n#define ICONS\n#define FILL\n",
};
// Catches a missing entry, but not two entries swapped.
static_assert(std::size(kDefines) == static_cast<size_t>(UiProgram::Count));

}  // namespace

// The order of the tests matters. The glyph number 7 would otherwise pass as a shape, and a
// partial fill must win over the icon and shape tests because only Filled can cut. Shape 9 at
// amount 1 gives Icons, at 0.5 Filled; shape 3 at 1 gives Shapes, shape 1 at 1 gives Box.
UiProgram uiProgramFor(float shaderShape, float fillAmount) {
  if (shaderShape == kUiShaderGlyph) return UiProgram::Text;
  if (fillAmount < 1.f) return UiProgram::Filled;
  if (shaderShape >= kUiShaderFirstIcon) return UiProgram::Icons;
  if (shaderShape >= 2.f) return UiProgram::Shapes;
  return UiProgram::Box;
}

const char* uiVertexSource() { return kUiVertex; }

std::string uiFragmentSource(UiProgram program) {
  // The defines go first because the #ifdefs further down read them. Count is not a program and
  // would index past the table.
  std::string source = kDefines[static_cast<size_t>(program)];
  source += kUiFragmentHead;
  // These must be the programs that define ICONS, since main() calls icon() under that define. The
  // icons follow the head because they use its helpers.
  if (program == UiProgram::Icons || program == UiProgram::Filled) source += kUiIcons;
  source += kUiMain;
  return source;
}

}  // namespace egg
