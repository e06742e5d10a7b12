#pragma once
#include <optional>
#include <string>

namespace egg {

// Where the player left the window: its size in points when windowed, and whether it was
// fullscreen. Kept in the data folder as a small JSON file so the next launch comes back the same.
struct WindowPlacement {
  static constexpr const char* kFileName = "window.json";
  static constexpr int kMinSide = 16, kMaxSide = 16384;

  int width = 540, height = 960;
  bool fullscreen = false;

  bool operator==(const WindowPlacement&) const = default;
};

// Nothing when there is no file; a damaged or out-of-range file is nothing too, with `problem`
// naming the file and what is wrong, so the launch goes on with the defaults.
std::optional<WindowPlacement> readWindowPlacement(const std::string& path, std::string* problem);
// The placement shrunk, its shape kept, until the windowed size fits a room of `roomWidth` x
// `roomHeight` points (the screen less the window's frame); one that fits comes back as it is.
WindowPlacement fitWithin(const WindowPlacement& placement, int roomWidth, int roomHeight);
// Written beside the old file and renamed over it; false with `why` when it cannot be.
bool writeWindowPlacement(const std::string& path, const WindowPlacement& placement, std::string* why);

}  // namespace egg
