/*
 * Turns a window's size and fullscreen flag into one line of JSON and back, and scales a size down
 * to a given room. Reading is all or nothing: the first missing, mistyped or out-of-range field
 * rejects the whole file. Writing goes through a sibling .tmp file, so the real path keeps its old
 * text until the rename.
 */
#include "platform/app/window_placement.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/core/printable.hpp"
#include "platform/store/regular_file.hpp"

namespace egg {

std::optional<WindowPlacement> readWindowPlacement(const std::string& path, std::string* problem) {
  std::string text, why;
  const RegularFileRead r = readRegularFile(path, 4096, text, &why);
  // Leaves problem untouched, so a caller can tell an absent file from a damaged one.
  if (r == RegularFileRead::Missing) return std::nullopt;
  auto bad = [&](const std::string& what) -> std::optional<WindowPlacement> {
    if (problem) *problem = printable(path) + ": " + what + "; the window opens at its default size";
    return std::nullopt;
  };
  if (r != RegularFileRead::Ok) return bad(why);
  // With exceptions off, a syntax error gives a discarded value, which is not an object either, so
  // the next check catches broken text too.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return bad("not a JSON object");
  WindowPlacement p;
  for (const char* key : {"width", "height"}) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return bad(std::string("'") + key + "' must be a whole number");
    const long long v = it->get<long long>();
    // Checked as long long, before the narrowing to int could change the value.
    if (v < WindowPlacement::kMinSide || v > WindowPlacement::kMaxSide)
      return bad(std::string("'") + key + "' must be 16 to 16384");
    (key[0] == 'w' ? p.width : p.height) = static_cast<int>(v);
  }
  const auto fs = j.find("fullscreen");
  if (fs == j.end() || !fs->is_boolean()) return bad("'fullscreen' must be true or false");
  p.fullscreen = fs->get<bool>();
  return p;
}

WindowPlacement fitWithin(const WindowPlacement& placement, int roomWidth, int roomHeight) {
  WindowPlacement p = placement;
  if (roomWidth <= 0 || roomHeight <= 0 || (p.width <= roomWidth && p.height <= roomHeight)) return p;
  // The tighter side decides: 540x960 in a room of 1000x720 gives min(1.85, 0.75) = 0.75, so
  // 405x720. Rounding down keeps the result inside the room, but kMinSide wins over a room smaller
  // than 16.
  const double scale = std::min(static_cast<double>(roomWidth) / p.width, static_cast<double>(roomHeight) / p.height);
  p.width = std::max(WindowPlacement::kMinSide, static_cast<int>(std::floor(p.width * scale)));
  p.height = std::max(WindowPlacement::kMinSide, static_cast<int>(std::floor(p.height * scale)));
  return p;
}

bool writeWindowPlacement(const std::string& path, const WindowPlacement& placement, std::string* why) {
  const std::string text = nlohmann::json{{"width", placement.width},
                                          {"height", placement.height},
                                          {"fullscreen", placement.fullscreen}}
                               .dump() +
                           "\n";
  const std::string tmp = path + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "w");
  int cause = f ? 0 : errno;
  bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // errno is saved at once, because the fclose and remove below may overwrite it.
  if (f && !ok) cause = errno;
  // A full disk often shows only when the buffer is flushed at close.
  if (f && std::fclose(f) != 0 && ok) {
    cause = errno;
    ok = false;
  }
  if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
    cause = errno;
    ok = false;
  }
  if (!ok) {
    if (why) *why = "cannot write " + printable(path) + (cause ? std::string(": ") + std::strerror(cause) : "");
    std::remove(tmp.c_str());
  }
  return ok;
}

}  // namespace egg
