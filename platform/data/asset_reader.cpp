#include "platform/data/asset_reader.hpp"

#include <SDL2/SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace egg {

std::unique_ptr<AssetReader> AssetReader::open(const std::string& path, std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = "cannot open '" + path + "': " + reason;
    return nullptr;
  };
  // A loose file is checked first: a folder opens as a stream that fails only on reading, and a
  // FIFO would hold the game until someone wrote to it. The checks also keep SDL from setting its
  // error text, whose per-thread buffer a worker thread of ours would never free.
  struct stat info {};
#ifndef __ANDROID__  // there the assets live in the package, where only SDL can look
  if (::stat(path.c_str(), &info) != 0 || ::access(path.c_str(), R_OK) != 0) return fail(std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return fail("not a regular file");
#else
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return fail("not a regular file");
#endif
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) return fail(SDL_GetError());
  return std::unique_ptr<AssetReader>(new AssetReader(rw));
}

AssetReader::~AssetReader() { SDL_RWclose(rw_); }

int64_t AssetReader::size() const { return SDL_RWsize(rw_); }

size_t AssetReader::read(void* out, size_t bytes) {
  size_t done = 0;
  while (done < bytes) {
    const size_t n = SDL_RWread(rw_, static_cast<char*>(out) + done, 1, bytes - done);
    if (n == 0) {
      // Short of the known end is a failure; SDL's error text would tell too, at a leak per thread.
      const int64_t end = size();
      failed_ = end >= 0 && SDL_RWtell(rw_) < end;
      break;
    }
    done += n;
  }
  return done;
}

bool readAsset(const std::string& path, std::string& bytes, std::string* why, size_t maxBytes) {
  auto reader = AssetReader::open(path, why);
  if (!reader) return false;
  const int64_t size = reader->size();
  if (size > static_cast<int64_t>(maxBytes)) {
    if (why) *why = "'" + path + "' is larger than " + std::to_string(maxBytes) + " bytes";
    return false;
  }
  std::string text;
  if (size >= 0) {
    text.resize(static_cast<size_t>(size));
    text.resize(reader->read(text.data(), text.size()));
  }
  // A stream of unknown length, or one that grew since: read on in chunks up to the limit.
  char chunk[64 * 1024];
  while (!reader->failed()) {
    const size_t n = reader->read(chunk, sizeof chunk);
    if (n == 0) break;
    if (text.size() + n > maxBytes) {
      if (why) *why = "'" + path + "' is larger than " + std::to_string(maxBytes) + " bytes";
      return false;
    }
    text.append(chunk, n);
  }
  if (reader->failed()) {
    if (why) *why = "cannot read '" + path + "': the read stopped short of its end";
    return false;
  }
  bytes = std::move(text);
  return true;
}

}  // namespace egg
