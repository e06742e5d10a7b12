#pragma once
#include <string>

#include <glm/mat4x4.hpp>

#include "platform/core/math.hpp"
#include "platform/gl/shader.hpp"

namespace egg {

struct SkyGradient;

// The lit mesh program: a directional light, a sky and ground ambient, shade deepening below the
// eye, a specular glint, a rim, fog into the sky. Per pixel, or per vertex for a CPU rasterizer,
// where every shaded pixel is paid on the CPU: there the fragments only scale the interpolated
// colour by the texture and add the fog, and untextured meshes get a program without the texture
// (such a rasterizer runs both sides of a branch).
class LitProgram {
public:
  enum class Kind { PerPixel, PerVertexTextured, PerVertexPlain };

  bool build(Kind kind, std::string* error);
  Kind kind() const { return kind_; }
  bool built() const { return program_.id() != 0; }
  void use() const { program_.use(); }

  // What a frame (or a canvas model) sets once: `rows` is the view's bottom row and one over its
  // height, for the sky's gradient; fog runs from none at fogRange.x to most at fogRange.y.
  void setView(const glm::mat4& viewProj, const vec3& lightDir, const vec3& eye) const;
  void setSky(const SkyGradient& sky, const vec2& rows, const vec2& fogRange) const;
  // Per batch; a plain program ignores it.
  void setTextured(bool textured) const;

private:
  Kind kind_ = Kind::PerPixel;
  ShaderProgram program_;
  GLint viewProj_ = -1, light_ = -1, eye_ = -1, tex_ = -1, textured_ = -1, skyTop_ = -1, skyBottom_ = -1, rows_ = -1,
        fogRange_ = -1;
};

}  // namespace egg
