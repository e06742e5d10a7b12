// Fuzzes the save record (playerInfo.dat): the bytes are read from a file as the game loads its
// save, and parsed in memory. Both must give the same verdict; a record that passes holds exactly
// the payload its header announces, and a player record that decodes encodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "game/services/player_data.hpp"
#include "platform/store/record_file.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  egg::fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> parsed;
  std::string detail;
  const egg::RecordReadResult inMemory = egg::parseRecord(data, size, egg::PlayerData::kRecordType, parsed, &detail);
  egg::fuzz::checkMessage(detail);
  if (inMemory == egg::RecordReadResult::Ok) {
    if (size != egg::kRecordHeaderSize + parsed.size() + egg::kRecordTrailerSize) std::abort();
    if (!parsed.empty() && std::memcmp(parsed.data(), data + egg::kRecordHeaderSize, parsed.size()) != 0) std::abort();
    if (auto player = egg::PlayerData::deserialize(parsed); player && player->serialize() != parsed) std::abort();
  }

  const std::string path = egg::fuzz::scratch().write("playerInfo.dat",
                                                      std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<uint8_t> read;
  std::string error;
  const egg::RecordReadResult fromFile = egg::readRecordFile(path, egg::PlayerData::kRecordType, read, &error);
  egg::fuzz::checkMessage(error);
  if (fromFile != inMemory || (fromFile == egg::RecordReadResult::Ok && read != parsed)) std::abort();
  egg::fuzz::checkAndClearLog();
  return 0;
}
