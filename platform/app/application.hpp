#pragma once

namespace egg {

// What the game asks of the application. Headless runs only record it; the window applies it.
struct Application {
  int targetFrameRate = -1;
  bool screenNeverSleeps = false;
  bool quitRequested = false;
  int collectGarbageRequests = 0;  // nothing to collect in C++; counted so the request is visible

  void quit() { quitRequested = true; }
  void collectGarbage() { ++collectGarbageRequests; }
};

}  // namespace egg
