// The floor of the stack: SDL2 and a GLES 3 context drawing one triangle a frame, in a window
// of the game's size, held to a frame rate. What the game costs above this is the game's own.
//   eggspire_floor SECONDS [FPS] [WIDTH HEIGHT [HALVES]]
// HALVES draws that many triangles each over half the view instead: a busier picture's fragments
// at the cheapest shading, the floor of what shading them costs.
#include <SDL.h>
#include <SDL_opengles2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
// Set during static initialization, before main runs, so both the first-frame time and the run's
// end include SDL and context setup.
const Clock::time_point kStart = Clock::now();

long msSinceStart() {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - kStart).count());
}

// Entry points looked up at run time instead of linked. Each field must pass through load() before
// its first call.
struct Gl {
  PFNGLCLEARCOLORPROC ClearColor;
  PFNGLCLEARPROC Clear;
  PFNGLVIEWPORTPROC Viewport;
  PFNGLCREATESHADERPROC CreateShader;
  PFNGLSHADERSOURCEPROC ShaderSource;
  PFNGLCOMPILESHADERPROC CompileShader;
  PFNGLCREATEPROGRAMPROC CreateProgram;
  PFNGLATTACHSHADERPROC AttachShader;
  PFNGLLINKPROGRAMPROC LinkProgram;
  PFNGLUSEPROGRAMPROC UseProgram;
  PFNGLDRAWARRAYSPROC DrawArrays;
  void (*GenVertexArrays)(GLsizei, GLuint*);
  void (*BindVertexArray)(GLuint);
};

// F is deduced from the field passed in, so the cast always matches that field's own signature. A
// missing entry point ends the program with status 2, so the code after the loads needs no null
// checks.
template <class F>
void load(F& f, const char* name) {
  f = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
  if (!f) {
    std::fprintf(stderr, "eggspire_floor: no GL entry point %s\n", name);
    std::exit(2);
  }
}

// The null length array tells GL that the text ends at its NUL. GL copies the source, so the
// caller's string need not outlive the call.
GLuint shader(const Gl& gl, GLenum kind, const char* text) {
  const GLuint s = gl.CreateShader(kind);
  gl.ShaderSource(s, 1, &text, nullptr);
  gl.CompileShader(s);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  const int fps = argc > 2 ? std::atoi(argv[2]) : 30;
  // A size counts only when both numbers are given: WIDTH alone leaves the view at 540 by 960.
  const int width = argc > 4 ? std::atoi(argv[3]) : 540;
  const int height = argc > 4 ? std::atoi(argv[4]) : 960;
  // Zero, the result for negative or non-numeric input too, selects the single small triangle.
  const int halves = argc > 5 ? std::max(0, std::atoi(argv[5])) : 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "eggspire_floor: %s\n", SDL_GetError());
    return 2;
  }
  // SDL reads these attributes when it makes the window and context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "eggspire_floor: %s\n", SDL_GetError());
    return 2;
  }
  // No waiting for vertical sync: the loop below does the pacing with its own deadline.
  SDL_GL_SetSwapInterval(0);
  Gl gl{};
  load(gl.ClearColor, "glClearColor");
  load(gl.Clear, "glClear");
  load(gl.Viewport, "glViewport");
  load(gl.CreateShader, "glCreateShader");
  load(gl.ShaderSource, "glShaderSource");
  load(gl.CompileShader, "glCompileShader");
  load(gl.CreateProgram, "glCreateProgram");
  load(gl.AttachShader, "glAttachShader");
  load(gl.LinkProgram, "glLinkProgram");
  load(gl.UseProgram, "glUseProgram");
  load(gl.DrawArrays, "glDrawArrays");
  load(gl.GenVertexArrays, "glGenVertexArrays");
  load(gl.BindVertexArray, "glBindVertexArray");

  // The triangle's corners come from the vertex index: no buffer to fill.
  const GLuint program = gl.CreateProgram();
  // Scaled by 4 about the view's middle, the triangle's long side runs through it: half the view.
  const std::string vertex = std::string("#version 300 es\nconst float kScale = ") + (halves ? "4.0" : "1.0") +
                             ";\n"
                             "void main() {\n"
                             "  int k = gl_VertexID % 3;\n"
                             "  vec2 p = vec2(float(k == 1), float(k == 2));\n"
                             "  gl_Position = vec4((p - 0.5) * kScale, 0.0, 1.0);\n"
                             "}\n";
  // At scale 1 the corners are (-0.5,-0.5), (0.5,-0.5) and (-0.5,0.5), an eighth of the view. At
  // scale 4 they lie at -2 and 2, and clipping leaves the half below the diagonal x + y = 0.
  gl.AttachShader(program, shader(gl, GL_VERTEX_SHADER, vertex.c_str()));
  gl.AttachShader(program, shader(gl, GL_FRAGMENT_SHADER,
                                  "#version 300 es\n"
                                  "precision mediump float;\n"
                                  "out vec4 color;\n"
                                  "void main() { color = vec4(1.0, 0.8, 0.2, 1.0); }\n"));
  gl.LinkProgram(program);
  GLuint vao = 0;
  gl.GenVertexArrays(1, &vao);
  gl.BindVertexArray(vao);

  const auto period = std::chrono::duration<double>(1.0 / (fps > 0 ? fps : 30));
  auto next = Clock::now();
  long frames = 0;
  bool quit = false;
  const auto end = kStart + std::chrono::duration<double>(seconds);
  // The first frame is drawn even if setup has used up SECONDS.
  while (!quit && (frames == 0 || Clock::now() < end)) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) quit = true;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    gl.Viewport(0, 0, w, h);
    gl.ClearColor(0.1f, 0.1f, 0.2f, 1.f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.UseProgram(program);
    // HALVES of 5 draws 15 vertices; the index modulo 3 puts all five triangles on the same spot,
    // and with no depth test each one is shaded in full.
    gl.DrawArrays(GL_TRIANGLES, 0, 3 * (halves ? halves : 1));
    SDL_GL_SwapWindow(window);
    if (frames++ == 0) std::fprintf(stderr, "first frame shown %ld ms after start\n", msSinceStart());
    // The deadline advances by whole periods, not from the present time, so the fraction of a
    // millisecond cut from a delay is made up in the next: at 30 fps a 5 ms frame leaves 28.3 ms
    // and sleeps 28.
    next += std::chrono::duration_cast<Clock::duration>(period);
    const auto now = Clock::now();
    if (next > now) {
      SDL_Delay(static_cast<Uint32>(std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count()));
    } else {
      // A late frame restarts the schedule from now, so a long stall is not followed by a burst of
      // undelayed frames.
      next = now;
    }
  }
  std::fprintf(stderr, "%ld frames in %f s\n", frames, std::chrono::duration<double>(Clock::now() - kStart).count());
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
