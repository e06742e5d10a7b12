/*
 * Fills the global table of GL entry points through SDL and offers helpers for streaming buffers
 * and reading errors. loadGl must succeed with a context current before anything draws or uploads
 * through the table.
 */
#include "platform/gl/gl_api.hpp"

#include <SDL2/SDL.h>

#include <algorithm>

namespace egg {

GlApi gl;

bool loadGl(bool esContext, std::string* error) {
  // Filled apart and copied to gl only at the end, so a failed load leaves the table in use
  // unchanged.
  GlApi loaded;
  loaded.es = esContext;
#define EGG_GL_LOAD(UPPER, Name)                                                         \
  loaded.Name = reinterpret_cast<PFNGL##UPPER##PROC>(SDL_GL_GetProcAddress("gl" #Name)); \
  if (!loaded.Name) {                                                                    \
    if (error) *error = "the GL driver has no gl" #Name;                                 \
    return false;                                                                        \
  }
  EGG_GL_FUNCTIONS(EGG_GL_LOAD)
#undef EGG_GL_LOAD
  loaded.ReleaseShaderCompiler = reinterpret_cast<PFNGLRELEASESHADERCOMPILERPROC>(
      SDL_GL_GetProcAddress("glReleaseShaderCompiler"));
  // Starts at 1 in case the query fails and writes nothing.
  GLint samples = 1;
  loaded.GetIntegerv(GL_MAX_SAMPLES, &samples);
  loaded.maxSamples = samples > 0 ? samples : 1;
  gl = loaded;
  return true;
}

void uploadGrowing(GLuint buffer, const void* data, size_t bytes, size_t& capacity) {
  uploadGrowing(GL_ARRAY_BUFFER, buffer, data, bytes, capacity);
}

// The caller keeps `capacity` with its buffer, starting at 0. From 100, a need of 150 grows it to
// 200 and a need of 500 to 500.
void uploadGrowing(GLenum target, GLuint buffer, const void* data, size_t bytes, size_t& capacity) {
  gl.BindBuffer(target, buffer);
  if (bytes > capacity) {
    capacity = std::max(bytes, capacity * 2);
    gl.BufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
  }
  if (bytes) gl.BufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

std::string glErrorText() {
  // Before a successful loadGl the pointer is null, which reads as no error.
  if (!gl.GetError) return {};
  std::string out;
  // GL can hold several error flags and each call clears one, so it is asked until none is left.
  for (GLenum e = gl.GetError(); e != GL_NO_ERROR; e = gl.GetError()) {
    if (!out.empty()) out += ", ";
    switch (e) {
      case GL_INVALID_ENUM: out += "invalid enum"; break;
      case GL_INVALID_VALUE: out += "invalid value"; break;
      case GL_INVALID_OPERATION: out += "invalid operation"; break;
      case GL_INVALID_FRAMEBUFFER_OPERATION: out += "invalid framebuffer operation"; break;
      case GL_OUT_OF_MEMORY: out += "out of memory"; break;
      default: out += "error " + std::to_string(e); break;
    }
    if (e == GL_OUT_OF_MEMORY) break;  // the context may be lost: do not loop on it
  }
  return out;
}

}  // namespace egg
