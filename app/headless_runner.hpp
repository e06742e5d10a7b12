#pragma once
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/edge_bot.hpp"
#include "app/game_session.hpp"
#include "app/input_script.hpp"
#include "app/menu_bot.hpp"
#include "app/options.hpp"

namespace egg {

// The game on a virtual clock: fixed frame time, scripted calls and taps, a per-frame trace
// and a JSON report at the end. Tests drive it in-process; `eggspire --headless` drives it
// from the command line.
class HeadlessRun {
public:
  explicit HeadlessRun(const RunOptions& options);
  ~HeadlessRun();

  // Runs frames until the clock reaches `untilSeconds` (the options' seconds by default).
  // Returns false and sets error() when a scripted call cannot be made.
  bool runUntil(double untilSeconds);
  bool run() { return runUntil(options_.seconds); }
  void frame();
  // Taps for the egg in place of the bot's (the menu bot still presses play): benchmarks replay
  // a run the bot played, or time the bot's planning, through it. Asked once a game frame.
  using Tapper = std::function<bool(Engine&)>;
  void setTapper(Tapper tapper) { tapper_ = std::move(tapper); }
  // The end of the run is an application quit: quit hooks run.
  void quit();

  nlohmann::json report() const;
  double clock() const { return clock_; }
  long frames() const { return frames_; }
  Engine& engine() { return session_->engine(); }
  GameSession& session() { return *session_; }
  const std::string& error() const { return error_; }

private:
  void writeTrace();

  RunOptions options_;
  EdgeBot bot_;
  Tapper tapper_;
  MenuBot menuBot_;  // the bot's presses on the menu
  std::unique_ptr<GameSession> session_;
  InputScript script_;  // after the session: its calls are checked against the game's classes
  double clock_ = 0;
  long frames_ = 0;
  std::ofstream trace_;
  std::string error_;
};

// Reads one reflected field by "Class.field": a component type with exactly one instance, or a
// class-wide field. Null when there is no such field.
nlohmann::json readField(const Scene& scene, const std::string& name);

int runHeadlessMain(const RunOptions& options);
// The end of every headless run: quit hooks, then the report (or the scripted call's error, exit 2).
int finishHeadlessRun(HeadlessRun& run, bool ok, const RunOptions& options);

}  // namespace egg
