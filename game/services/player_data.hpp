#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace egg {

// The one record of the save file.
struct PlayerData {
  int32_t coinsAmount = 0;

  static constexpr uint32_t kRecordType = 0x50444154;  // "PDAT"
  std::vector<uint8_t> serialize() const;
  // Empty when the bytes are not exactly one record of this layout.
  static std::optional<PlayerData> deserialize(const std::vector<uint8_t>& bytes);
};

}  // namespace egg
