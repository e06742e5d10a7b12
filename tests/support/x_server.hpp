#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace egg::test {

// A program of the test's own, ended (SIGTERM, then waited for) when the test is done.
class ChildProcess {
public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() { stop(); }
  // False when the program cannot be started; `fdOut` >= 0 becomes the child's descriptor 3.
  bool start(const std::vector<std::string>& argv, int fdOut = -1) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (fdOut >= 0) posix_spawn_file_actions_adddup2(&actions, fdOut, 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) pid_ = -1;
    return rc == 0;
  }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

private:
  pid_t pid_ = -1;
};

// A virtual X server on a display number it picks itself (free by construction), with no window
// manager unless the test starts one.
class XServer {
public:
  explicit XServer(const std::string& screen = "1280x1024x24") {
    int fds[2];
    if (pipe(fds) != 0) return;
    const bool started = server_.start(
        {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, fds[1]);
    close(fds[1]);
    if (started) {
      std::string number;
      char c;
      while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
      if (!number.empty()) display_ = ":" + number;
    }
    close(fds[0]);
  }
  // Empty when Xvfb is missing or did not come up.
  const std::string& display() const { return display_; }

private:
  ChildProcess server_;
  std::string display_;
};

}  // namespace egg::test
