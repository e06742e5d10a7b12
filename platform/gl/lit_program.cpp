/*
 * Builds the GLSL for lit meshes from shared text pieces and feeds its uniforms. The same light()
 * text is joined to the fragment stage for per-pixel lighting or to the vertex stage for
 * per-vertex lighting, so both follow one formula. build() links one kind and looks up its
 * uniforms; after that the setters write to whichever program is in use, so use() has to come
 * before them. setView() and setSky() hold for a whole pass, while setTextured() may change
 * between batches.
 */
#include "platform/gl/lit_program.hpp"

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/sky_gradient.hpp"

namespace egg {

namespace {

// A mat4 attribute takes four locations, so aModel fills 3 to 6 and the normal's columns start at
// 7. MeshCache::get() points 0 to 2 at the mesh, and SceneRenderer::drawBatch() points 3 to 10 at
// the instances; a location changed here has to change there too.
constexpr const char* kInputs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
layout(location = 7) in vec3 aNormalCol0;
layout(location = 8) in vec3 aNormalCol1;
layout(location = 9) in vec3 aNormalCol2;
layout(location = 10) in vec4 aColor;
uniform mat4 uViewProj;
)";

// The normal is left unnormalized, since interpolating between vertices would shorten it again;
// the fragment stage normalizes it. The colour is one value per instance, so it is passed flat.
constexpr const char* kPixelVertex = R"(
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
flat out vec4 vColor;
void main() {
  vec4 w = aModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = mat3(aNormalCol0, aNormalCol1, aNormalCol2) * aNormal;
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * w;
}
)";

// The light in both programs: `scale` multiplies the surface's texture and `add` is added to
// that (the glint and the white half of the rim do not take the texture's colour).
constexpr const char* kLighting = R"(
uniform vec3 uLightDir;
uniform vec3 uEye;
uniform vec2 uFogRange;
void light(vec3 n, vec3 world, vec3 base, out vec3 scale, out vec3 add, out float fog) {
  vec3 toEye = uEye - world;
  float dist = length(toEye);
  vec3 v = toEye / max(dist, 1e-4);
  float diff = max(dot(n, uLightDir), 0.0);
  // Sky above, a darker bounce from below.
  vec3 ambient = mix(vec3(0.26, 0.24, 0.28), vec3(0.50, 0.53, 0.60), n.y * 0.5 + 0.5);
  // What lies well below the eye sits deeper in the tower's shade.
  float depthShade = mix(0.6, 1.0, smoothstep(uEye.y - 22.0, uEye.y - 4.0, world.y));
  float specular = pow(max(dot(n, normalize(uLightDir + v)), 0.0), 40.0) * 0.16;
  float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.28;
  scale = base * (ambient + diff * vec3(0.60, 0.58, 0.54) + 0.5 * rim) * depthShade;
  add = vec3(specular + 0.5 * rim) * depthShade;
  fog = clamp((dist - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 0.65);
}
)";

// Light is capped at 1 before the fog is mixed in, so a bright glint still fades with distance.
// With scale 0.8, texture 0.5 and add 0.1 the surface is 0.5; fog 0.5 towards a sky of 0.7 gives
// 0.6.
constexpr const char* kPixelFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
flat in vec4 vColor;
uniform sampler2D uTex;
uniform float uTextured;
uniform vec3 uSkyTop;
uniform vec3 uSkyBottom;
uniform vec2 uRows;
out vec4 fragColor;
void main() {
  vec3 scale, add;
  float fog;
  light(normalize(vNormal), vWorld, vColor.rgb, scale, add, fog);
  vec3 tex = uTextured > 0.5 ? texture(uTex, vUv).rgb : vec3(1.0);
  vec3 sky = mix(uSkyBottom, uSkyTop, clamp((gl_FragCoord.y - uRows.x) * uRows.y, 0.0, 1.0));
  fragColor = vec4(mix(min(scale * tex + add, vec3(1.0)), sky, fog), vColor.a);
}
)";

// The sky's row from the vertex's place on the view: the same as the pixel's row inside it.
constexpr const char* kVertexVertex = R"(
uniform vec3 uSkyTop;
uniform vec3 uSkyBottom;
out vec2 vUv;
out vec3 vScale;
out vec4 vAdd;  // w: what fog leaves of the surface
out vec3 vFogSky;
flat out float vAlpha;
void main() {
  vec4 w = aModel * vec4(aPos, 1.0);
  vec3 n = normalize(mat3(aNormalCol0, aNormalCol1, aNormalCol2) * aNormal);
  vec3 add;
  float fog;
  light(n, w.xyz, aColor.rgb, vScale, add, fog);
  gl_Position = uViewProj * w;
  float row = gl_Position.w > 1e-4 ? gl_Position.y / gl_Position.w * 0.5 + 0.5 : 0.5;
  vFogSky = mix(uSkyBottom, uSkyTop, clamp(row, 0.0, 1.0)) * fog;
  vAdd = vec4(add, 1.0 - fog);
  vUv = aUv;
  vAlpha = aColor.a;
}
)";

// Gives the same mix as the per-pixel program, with the sky already multiplied by fog in the
// vertex stage. For fog 0.25, a surface of 0.8 and a sky of 0.4: 0.8 * 0.75 + 0.1 = 0.7.
constexpr const char* kVertexTexturedFragment = R"(
in vec2 vUv;
in vec3 vScale;
in vec4 vAdd;
in vec3 vFogSky;
flat in float vAlpha;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  fragColor = vec4(min(vScale * texture(uTex, vUv).rgb + vAdd.rgb, vec3(1.0)) * vAdd.w + vFogSky, vAlpha);
}
)";

// Must stay equal to the textured variant with a white texture, or meshes would change brightness
// with the program chosen for them.
constexpr const char* kVertexPlainFragment = R"(
in vec3 vScale;
in vec4 vAdd;
in vec3 vFogSky;
flat in float vAlpha;
out vec4 fragColor;
void main() {
  fragColor = vec4(min(vScale + vAdd.rgb, vec3(1.0)) * vAdd.w + vFogSky, vAlpha);
}
)";

}  // namespace

bool LitProgram::build(Kind kind, std::string* error) {
  kind_ = kind;
  const std::string inputs = kInputs;
  bool ok = false;
  switch (kind) {
    case Kind::PerPixel:
      ok = program_.build("lit", inputs + kPixelVertex, std::string(kLighting) + kPixelFragment, error);
      break;
    case Kind::PerVertexTextured:
      ok = program_.build("lit per vertex", inputs + kLighting + kVertexVertex, kVertexTexturedFragment, error);
      break;
    case Kind::PerVertexPlain:
      ok = program_.build("lit per vertex, plain", inputs + kLighting + kVertexVertex, kVertexPlainFragment, error);
      break;
  }
  // On failure the uniform locations keep their earlier values, and the reason is left in error.
  if (!ok) return false;
  // A kind that lacks one of these names gets -1, which GL ignores when a uniform is set. The
  // per-vertex kinds have no uRows, for one: they take the sky's row from the clip position.
  viewProj_ = program_.uniform("uViewProj");
  light_ = program_.uniform("uLightDir");
  eye_ = program_.uniform("uEye");
  tex_ = program_.uniform("uTex");
  textured_ = program_.uniform("uTextured");
  skyTop_ = program_.uniform("uSkyTop");
  skyBottom_ = program_.uniform("uSkyBottom");
  rows_ = program_.uniform("uRows");
  fogRange_ = program_.uniform("uFogRange");
  // Uniforms go to the current program, so it is made current before its sampler is tied to
  // texture unit 0. It stays current when build() returns.
  program_.use();
  gl.Uniform1i(tex_, 0);
  return true;
}

// lightDir points towards the light and has to be of unit length, because the shader uses its dot
// product with the normal directly.
void LitProgram::setView(const glm::mat4& viewProj, const vec3& lightDir, const vec3& eye) const {
  gl.UniformMatrix4fv(viewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
  gl.Uniform3f(light_, lightDir.x, lightDir.y, lightDir.z);
  gl.Uniform3f(eye_, eye.x, eye.y, eye.z);
}

void LitProgram::setSky(const SkyGradient& sky, const vec2& rows, const vec2& fogRange) const {
  gl.Uniform3f(skyTop_, sky.top.r, sky.top.g, sky.top.b);
  gl.Uniform3f(skyBottom_, sky.bottom.r, sky.bottom.g, sky.bottom.b);
  gl.Uniform2f(rows_, rows.x, rows.y);
  gl.Uniform2f(fogRange_, fogRange.x, fogRange.y);
}

void LitProgram::setTextured(bool textured) const {
  if (textured_ >= 0) gl.Uniform1f(textured_, textured ? 1.f : 0.f);
}

}  // namespace egg
