#include "game/player/ui_coin_spawner.hpp"

#include <algorithm>

#include "platform/core/game_object.hpp"

namespace egg {

namespace {
void activate(std::vector<ObjectRef>& pool, size_t i) {
  if (i < pool.size() && pool[i]) pool[i]->setActive(true);
}
}  // namespace

void UiCoinSpawner::reflect(Reflector& r) {
  r.field("fakeCoin", fakeCoin, FieldRule::atLeast(kRotatingPool));
  r.field("player", player, FieldRule::mustGive());
  r.field("tenFakeCoins", tenFakeCoins, FieldRule::atLeast(10));
  r.method("SpawnFakeCoin", &UiCoinSpawner::SpawnFakeCoin);
  r.method("SpawnTenFakeCoin", &UiCoinSpawner::SpawnTenFakeCoin);
  r.method("SpawnCoins", &UiCoinSpawner::SpawnCoins);
}

void UiCoinSpawner::onFrame() {
  if (!player) return;
  transform().setPosition(moveTowards(transform().position(), player->transform().position(), kFollowStep));
}

void UiCoinSpawner::SpawnFakeCoin() {
  if (fakeCoin.empty()) return;
  activate(fakeCoin, 0);
  // The coin just sent goes to the back of the first six, so six coins in quick succession are
  // six different objects, and a seventh reuses the one most likely to have landed.
  const auto turnEnd = fakeCoin.begin() + std::min<size_t>(kRotatingPool, fakeCoin.size());
  std::rotate(fakeCoin.begin(), fakeCoin.begin() + 1, turnEnd);
}

void UiCoinSpawner::SpawnTenFakeCoin() { startRoutine(SpawnCoins()); }

Routine UiCoinSpawner::SpawnCoins() {
  for (size_t i = 0; i < 9; ++i) {
    activate(tenFakeCoins, i);
    co_await seconds(0.05);
  }
  activate(tenFakeCoins, 9);
  co_await nextFrame();
}

}  // namespace egg
