/*
 * Turns the coin count into four bytes, lowest byte first, and back, so the record does not depend
 * on the machine's byte order.
 */
#include "game/services/player_data.hpp"

namespace egg {

std::vector<uint8_t> PlayerData::serialize() const {
  // The shifts work on an unsigned copy, so a negative count keeps its bits; 1000 becomes the
  // bytes E8 03 00 00.
  const auto v = static_cast<uint32_t>(coinsAmount);
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

std::optional<PlayerData> PlayerData::deserialize(const std::vector<uint8_t>& b) {
  if (b.size() != 4) return std::nullopt;
  const uint32_t v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  return PlayerData{static_cast<int32_t>(v)};
}

}  // namespace egg
