#pragma once
#include <string>
#include <string_view>

#include "platform/gl/gl_api.hpp"

namespace egg {

// One linked GLSL program. Sources are written in GLSL ES 3.00 without a version line; the line
// is added for the context (300 es on GLES, 330 core on desktop GL).
class ShaderProgram {
public:
  ShaderProgram() = default;
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  // Compiles and links; false with the stage and the driver's log in error.
  bool build(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource, std::string* error);
  void use() const { gl.UseProgram(id_); }
  GLint uniform(const char* name) const { return gl.GetUniformLocation(id_, name); }
  GLuint id() const { return id_; }

  // The source as the driver gets it.
  static std::string withVersion(std::string_view source, bool es);

private:
  GLuint id_ = 0;
};

}  // namespace egg
