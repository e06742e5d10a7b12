/*
 * Turns a vertex and fragment source pair into a linked GL program. build() prefixes both sources
 * with the context's version header, compiles each through compile(), links them, and replaces id_
 * only once the link has succeeded. A failure on the way frees the objects made so far and leaves
 * the earlier program usable.
 */
#include "platform/gl/shader.hpp"

#include <vector>

namespace egg {

namespace {
// Returns 0 when the driver rejects the source; the shader is already deleted then, so the caller
// has nothing to free.
GLuint compile(GLenum stage, const std::string& source, std::string* log) {
  GLuint s = gl.CreateShader(stage);
  const char* text = source.c_str();
  gl.ShaderSource(s, 1, &text, nullptr);
  gl.CompileShader(s);
  GLint ok = 0;
  gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    gl.GetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed char, so an empty log still reads as a terminated string.
    std::vector<char> buf(static_cast<size_t>(len > 1 ? len : 1));
    gl.GetShaderInfoLog(s, static_cast<GLsizei>(buf.size()), nullptr, buf.data());
    if (log) *log = buf.data();
    gl.DeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

ShaderProgram::~ShaderProgram() {
  if (id_ && gl.DeleteProgram) gl.DeleteProgram(id_);
}

std::string ShaderProgram::withVersion(std::string_view source, bool es) {
  // #version has to precede all other code, and ES fragment shaders have no default precision for
  // floats.
  std::string out = es ? "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n"
                       : "#version 330 core\n";
  out += source;
  return out;
}

bool ShaderProgram::build(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource,
                          std::string* error) {
  std::string log;
  GLuint vs = compile(GL_VERTEX_SHADER, withVersion(vertexSource, gl.es), &log);
  if (!vs) {
    if (error) *error = std::string(name) + " vertex shader: " + log;
    return false;
  }
  GLuint fs = compile(GL_FRAGMENT_SHADER, withVersion(fragmentSource, gl.es), &log);
  if (!fs) {
    gl.DeleteShader(vs);
    if (error) *error = std::string(name) + " fragment shader: " + log;
    return false;
  }
  GLuint p = gl.CreateProgram();
  gl.AttachShader(p, vs);
  gl.AttachShader(p, fs);
  gl.LinkProgram(p);
  // Attached shaders are only marked for deletion here; they go when the program does.
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  GLint ok = 0;
  gl.GetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    gl.GetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> buf(static_cast<size_t>(len > 1 ? len : 1));
    gl.GetProgramInfoLog(p, static_cast<GLsizei>(buf.size()), nullptr, buf.data());
    gl.DeleteProgram(p);
    if (error) *error = std::string(name) + " link: " + buf.data();
    return false;
  }
  // Uniform locations taken from the old program do not carry over to the new one.
  if (id_) gl.DeleteProgram(id_);
  id_ = p;
  return true;
}

}  // namespace egg
