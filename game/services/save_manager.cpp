/*
 * Keeps one SaveManager across scene loads and has it write the coin count to a record file when
 * the application goes to the background or quits. Save and Load carry the value between the
 * static CoinCounter::coinCount and the file, with PlayerData giving the byte layout. Both events
 * act only on the instance held in manager, so a duplicate does not write.
 */
#include "game/services/save_manager.hpp"

#include "game/player/coin_counter.hpp"
#include "game/services/player_data.hpp"
#include "platform/core/log.hpp"
#include "platform/engine/engine.hpp"
#include "platform/store/record_file.hpp"

namespace egg {

Ref<SaveManager> SaveManager::manager;

void SaveManager::reflect(Reflector& r) {
  r.method("Save", &SaveManager::Save);
  r.method("Load", &SaveManager::Load);
}

std::string SaveManager::savePath() const { return engine().dataFolder + "/playerInfo.dat"; }

void SaveManager::onStart() {
  // The first instance to start takes the role; a later one destroys its whole game object, not
  // just this component.
  if (!manager) {
    scene().keepAcrossLoads(gameObject());
    manager = this;
  } else if (manager.get() != this) {
    scene().destroy(gameObject());
  }
}

void SaveManager::Save() {
  // Written beside the old file and renamed over it, so a crash mid-write keeps the old save.
  PlayerData data{CoinCounter::coinCount};
  std::string error;
  if (!writeRecordFile(savePath(), PlayerData::kRecordType, data.serialize(), &error)) {
    logLine("Game Data not saved: " + error);
    return;
  }
  logLine("Game Data Saved");
}

void SaveManager::Load() {
  std::vector<uint8_t> payload;
  std::string error;
  RecordReadResult r = readRecordFile(savePath(), PlayerData::kRecordType, payload, &error);
  // A missing file is no error: the coin count stays as it is and nothing is logged.
  if (r == RecordReadResult::Missing) return;
  std::optional<PlayerData> data;
  if (r == RecordReadResult::Ok) data = PlayerData::deserialize(payload);
  // No data means a failed read or a payload that is not four bytes long; the coin count is left
  // alone either way.
  if (!data) {
    logLine("Game Data not loaded: " + (error.empty() ? savePath() + ": not a player record" : error));
    return;
  }
  CoinCounter::coinCount = data->coinsAmount;
  logLine("Game Data Loaded");
}

void SaveManager::onBackground() {
  if (manager.get() == this) Save();
}

void SaveManager::onQuit() {
  if (manager.get() != this) return;
  Save();
  logLine("Game was closed");
}

}  // namespace egg
