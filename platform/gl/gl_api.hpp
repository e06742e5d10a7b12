#pragma once
// The GL entry points the renderer uses, loaded at run time from the context's driver. The
// GLES 3.0 header gives the types and enums; desktop GL 3.3 core shares every one used here.
#ifndef GL_GLES_PROTOTYPES
#define GL_GLES_PROTOTYPES 0
#endif
#include <GLES3/gl3.h>

#include <string>

namespace egg {

// Laid out by hand: the formatter reflows this list differently on each pass.
// clang-format off
#define EGG_GL_FUNCTIONS(X)                                                                         \
  X(GETSTRING, GetString) X(GETINTEGERV, GetIntegerv) X(GETERROR, GetError) X(VIEWPORT, Viewport)     \
  X(SCISSOR, Scissor) X(ENABLE, Enable) X(DISABLE, Disable) X(CLEARCOLOR, ClearColor) X(CLEAR, Clear) \
  X(BLENDFUNCSEPARATE, BlendFuncSeparate) X(DEPTHMASK, DepthMask) X(DEPTHFUNC, DepthFunc)             \
  X(CULLFACE, CullFace) X(FRONTFACE, FrontFace) X(COLORMASK, ColorMask) X(CREATESHADER, CreateShader) \
  X(SHADERSOURCE, ShaderSource) X(COMPILESHADER, CompileShader) X(GETSHADERIV, GetShaderiv)           \
  X(GETSHADERINFOLOG, GetShaderInfoLog) X(DELETESHADER, DeleteShader) X(CREATEPROGRAM, CreateProgram) \
  X(ATTACHSHADER, AttachShader) X(LINKPROGRAM, LinkProgram) X(GETPROGRAMIV, GetProgramiv)             \
  X(GETPROGRAMINFOLOG, GetProgramInfoLog) X(DELETEPROGRAM, DeleteProgram) X(USEPROGRAM, UseProgram)   \
  X(GETUNIFORMLOCATION, GetUniformLocation) X(UNIFORM1I, Uniform1i) X(UNIFORM1F, Uniform1f)           \
  X(UNIFORM2F, Uniform2f) X(UNIFORM3F, Uniform3f) X(UNIFORM4F, Uniform4f)                             \
  X(UNIFORMMATRIX3FV, UniformMatrix3fv) X(UNIFORMMATRIX4FV, UniformMatrix4fv)                         \
  X(GENVERTEXARRAYS, GenVertexArrays) X(BINDVERTEXARRAY, BindVertexArray)                             \
  X(DELETEVERTEXARRAYS, DeleteVertexArrays) X(GENBUFFERS, GenBuffers) X(BINDBUFFER, BindBuffer)       \
  X(BUFFERDATA, BufferData) X(BUFFERSUBDATA, BufferSubData) X(DELETEBUFFERS, DeleteBuffers)           \
  X(VERTEXATTRIBPOINTER, VertexAttribPointer) X(ENABLEVERTEXATTRIBARRAY, EnableVertexAttribArray)     \
  X(DRAWELEMENTS, DrawElements) X(DRAWARRAYS, DrawArrays) X(GENTEXTURES, GenTextures)                 \
  X(DRAWELEMENTSINSTANCED, DrawElementsInstanced) X(VERTEXATTRIBDIVISOR, VertexAttribDivisor)         \
  X(BINDTEXTURE, BindTexture) X(TEXIMAGE2D, TexImage2D) X(TEXPARAMETERI, TexParameteri)               \
  X(DELETETEXTURES, DeleteTextures) X(ACTIVETEXTURE, ActiveTexture) X(PIXELSTOREI, PixelStorei)       \
  X(GENFRAMEBUFFERS, GenFramebuffers)                                                                 \
  X(BINDFRAMEBUFFER, BindFramebuffer) X(FRAMEBUFFERRENDERBUFFER, FramebufferRenderbuffer)             \
  X(CHECKFRAMEBUFFERSTATUS, CheckFramebufferStatus) X(DELETEFRAMEBUFFERS, DeleteFramebuffers)         \
  X(GENRENDERBUFFERS, GenRenderbuffers) X(BINDRENDERBUFFER, BindRenderbuffer)                         \
  X(RENDERBUFFERSTORAGE, RenderbufferStorage)                                                         \
  X(RENDERBUFFERSTORAGEMULTISAMPLE, RenderbufferStorageMultisample)                                   \
  X(DELETERENDERBUFFERS, DeleteRenderbuffers) X(BLITFRAMEBUFFER, BlitFramebuffer)                     \
  X(READPIXELS, ReadPixels) X(READBUFFER, ReadBuffer) X(FINISH, Finish)
// clang-format on

// Entry points as members: gl.Clear(GL_COLOR_BUFFER_BIT).
struct GlApi {
#define EGG_GL_MEMBER(UPPER, Name) PFNGL##UPPER##PROC Name = nullptr;
  EGG_GL_FUNCTIONS(EGG_GL_MEMBER)
#undef EGG_GL_MEMBER
  // Optional (desktop GL has it from 4.1): frees the GLSL compiler's state once every program
  // is built, megabytes on drivers that keep their built-in functions parsed.
  PFNGLRELEASESHADERCOMPILERPROC ReleaseShaderCompiler = nullptr;
  bool es = true;  // an OpenGL ES context (else desktop core)
  int maxSamples = 1;
};

extern GlApi gl;

// Loads every entry point of the current context; false with the missing name in error.
bool loadGl(bool esContext, std::string* error);
// A GL error raised since the last check, named; empty when there was none.
std::string glErrorText();
// Binds `buffer` as the array buffer and fills it with `bytes` from `data`. Its store grows by
// doubling and never shrinks, so a steady frame's stream of vertices reallocates nothing.
void uploadGrowing(GLuint buffer, const void* data, size_t bytes, size_t& capacity);
// The same for a buffer of another target (an element buffer: the vertex array bound keeps it).
void uploadGrowing(GLenum target, GLuint buffer, const void* data, size_t bytes, size_t& capacity);

}  // namespace egg
