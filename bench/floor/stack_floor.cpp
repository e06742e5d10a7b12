// The floor of the game's whole stack: the floor program's window and context (cleared each
// frame, no triangle), plus every library the game starts, started the way the game starts it
// and holding no game data: libcurl loaded as the game loads it and initialised with a multi
// and an easy handle, a Bullet world with the game's pool sizes stepping a sphere on a box, an
// SQLite database written once, and
// the game's shader programs for the renderer's path compiled and drawn once on triangles of no
// area (the scene's warm-up; the canvas programs linked, their font left out), the compiler
// released once they are linked and freed memory handed back as the game does. What the game
// costs above this is its own.
//   eggspire_stack_floor SECONDS [FPS] [WIDTH HEIGHT]
#include <SDL.h>
#include <btBulletDynamicsCommon.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>

#include "platform/gl/gl_api.hpp"
#include "platform/gl/gl_renderer.hpp"
#include "platform/gl/scene_renderer.hpp"
#include "platform/gl/ui_renderer.hpp"
#include "platform/net/curl_library.hpp"

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point kStart = Clock::now();

long msSinceStart() {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - kStart).count());
}

int fail(const std::string& why) {
  std::fprintf(stderr, "eggspire_stack_floor: %s\n", why.c_str());
  return 2;
}

struct Physics {
  btDefaultCollisionConstructionInfo info = [] {
    btDefaultCollisionConstructionInfo i;
    i.m_defaultMaxPersistentManifoldPoolSize = 256;
    i.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return i;
  }();
  btDefaultCollisionConfiguration config{info};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape groundShape{btVector3(5, 0.5f, 5)};
  btSphereShape ballShape{0.5f};
  btDefaultMotionState groundState, ballState{btTransform(btQuaternion::getIdentity(), btVector3(0, 3, 0))};
  btRigidBody ground{0.f, &groundState, &groundShape};
  btRigidBody ball{1.f, &ballState, &ballShape, btVector3(0.1f, 0.1f, 0.1f)};

  Physics() {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.addRigidBody(&ground);
    world.addRigidBody(&ball);
  }
  ~Physics() {
    world.removeRigidBody(&ball);
    world.removeRigidBody(&ground);
  }
};

// A database in a folder of its own, written once the way the game keeps its preferences.
bool openStore(sqlite3** db, std::string& folder, std::string* error) {
  char pattern[] = "/tmp/eggspire-stack-floor-XXXXXX";
  if (!mkdtemp(pattern)) {
    *error = "cannot make a folder for the database";
    return false;
  }
  folder = pattern;
  if (sqlite3_open((folder + "/store.db").c_str(), db) != SQLITE_OK) {
    *error = std::string("cannot open the database: ") + sqlite3_errmsg(*db);
    return false;
  }
  const char* sql =
      "PRAGMA journal_mode=WAL; CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, value TEXT);"
      "INSERT OR REPLACE INTO prefs VALUES ('floor', '1');";
  if (sqlite3_exec(*db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    *error = std::string("cannot write the database: ") + sqlite3_errmsg(*db);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  const int fps = argc > 2 ? std::atoi(argv[2]) : 30;
  const int width = argc > 4 ? std::atoi(argv[3]) : 540;
  const int height = argc > 4 ? std::atoi(argv[4]) : 960;

  // Loaded and started as the game does: before any thread, then at the first request's set-up.
  std::string why;
  const egg::CurlLibrary* curl = egg::loadCurlBeforeThreads(&why) ? egg::curlLibrary(&why) : nullptr;
  if (!curl) return fail(why);
  CURLM* multi = curl->multiInit();
  CURL* easy = curl->easyInit();
  if (!multi || !easy) return fail("cannot start libcurl");
  curl->multiAddHandle(multi, easy);
  auto physics = std::make_unique<Physics>();
  sqlite3* db = nullptr;
  std::string folder;
  if (!openStore(&db, folder, &why)) return fail(why);

  if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail(SDL_GetError());
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window = SDL_CreateWindow("stack floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) return fail(SDL_GetError());
  SDL_GL_SetSwapInterval(0);
  if (!egg::loadGl(true, &why)) return fail(why);
  auto scene = std::make_unique<egg::SceneRenderer>();
  // The programs of the path the game takes on this renderer, as it links them.
  const auto* renderer = reinterpret_cast<const char*>(egg::gl.GetString(GL_RENDERER));
  const bool software = egg::GlRenderer::softwareRenderer(renderer ? renderer : "");
  scene->setVertexLighting(software);
  scene->setSkyGradient(!software);
  auto ui = std::make_unique<egg::UiRenderer>();
  std::promise<egg::FontAtlas::Result> noFont;
  noFont.set_value({});
  if (!scene->init(&why) || !ui->init(&why, noFont.get_future())) return fail(why);
  if (egg::gl.ReleaseShaderCompiler) egg::gl.ReleaseShaderCompiler();
  malloc_trim(0);

  const auto period = std::chrono::duration<double>(1.0 / (fps > 0 ? fps : 30));
  auto next = Clock::now();
  long frames = 0;
  bool quit = false;
  const auto end = kStart + std::chrono::duration<double>(seconds);
  while (!quit && (frames == 0 || Clock::now() < end)) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) quit = true;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    egg::gl.Viewport(0, 0, w, h);
    egg::gl.ClearColor(0.1f, 0.1f, 0.2f, 1.f);
    egg::gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (frames == 1) {
      scene->warmUp();
      malloc_trim(0);
    }
    physics->world.stepSimulation(static_cast<btScalar>(period.count()), 1, static_cast<btScalar>(1.0 / 60));
    SDL_GL_SwapWindow(window);
    if (frames++ == 0) std::fprintf(stderr, "first frame shown %ld ms after start\n", msSinceStart());
    next += std::chrono::duration_cast<Clock::duration>(period);
    const auto now = Clock::now();
    if (next > now) {
      SDL_Delay(static_cast<Uint32>(std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count()));
    } else {
      next = now;
    }
  }
  std::fprintf(stderr, "%ld frames in %f s\n", frames, std::chrono::duration<double>(Clock::now() - kStart).count());
  ui.reset();
  scene.reset();
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  sqlite3_close(db);
  std::remove((folder + "/store.db").c_str());
  std::remove((folder + "/store.db-wal").c_str());
  std::remove((folder + "/store.db-shm").c_str());
  rmdir(folder.c_str());
  curl->multiRemoveHandle(multi, easy);
  curl->easyCleanup(easy);
  curl->multiCleanup(multi);
  curl->globalCleanup();
  return 0;
}
