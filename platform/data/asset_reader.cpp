#include "platform/data/asset_reader.hpp"

#include <SDL2/SDL.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace egg {

std::unique_ptr<AssetReader> AssetReader::open(const std::string& path, std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = "cannot open '" + path + "': " + reason;
    return nullptr;
  };
  // A loose file is checked first: a folder opens as a stream that fails only on reading, and a
  // FIFO would hold the game until someone wrote to it.
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return fail("not a regular file");
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) return fail(errno ? std::strerror(errno) : SDL_GetError());
  return std::unique_ptr<AssetReader>(new AssetReader(rw));
}

AssetReader::~AssetReader() { SDL_RWclose(rw_); }

int64_t AssetReader::size() const { return SDL_RWsize(rw_); }

size_t AssetReader::read(void* out, size_t bytes) {
  size_t done = 0;
  while (done < bytes) {
    // SDL tells the end of the stream from a failure only through its (per-thread) error text.
    SDL_ClearError();
    const size_t n = SDL_RWread(rw_, static_cast<char*>(out) + done, 1, bytes - done);
    if (n == 0) {
      failed_ = SDL_GetError()[0] != '\0';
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
    if (why) *why = "cannot read '" + path + "': " + SDL_GetError();
    return false;
  }
  bytes = std::move(text);
  return true;
}

}  // namespace egg
