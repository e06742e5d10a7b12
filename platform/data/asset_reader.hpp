#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct SDL_RWops;

namespace egg {

// The one way the game reads its shipped files: through SDL's RWops, so that assets packed
// inside an archive (an Android APK, say) are read the same way as loose files.
class AssetReader {
public:
  static constexpr size_t kMaxBytes = size_t{256} << 20;  // larger is no asset of ours

  // Null, with `why` naming the file and the reason, when it cannot be opened.
  static std::unique_ptr<AssetReader> open(const std::string& path, std::string* why);
  ~AssetReader();
  AssetReader(const AssetReader&) = delete;
  AssetReader& operator=(const AssetReader&) = delete;

  // Bytes in the asset; -1 when the stream cannot tell.
  int64_t size() const;
  // Up to `bytes` into `out`; fewer only at the end or on a failure (then `failed()` is true).
  size_t read(void* out, size_t bytes);
  bool failed() const { return failed_; }

private:
  explicit AssetReader(SDL_RWops* rw) : rw_(rw) {}
  SDL_RWops* rw_;
  bool failed_ = false;
};

// The whole of an asset; false with `why` naming the file when it cannot be opened or read,
// is not a file, or is larger than `maxBytes`.
bool readAsset(const std::string& path, std::string& bytes, std::string* why, size_t maxBytes = AssetReader::kMaxBytes);

}  // namespace egg
