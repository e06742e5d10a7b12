/*
 * Times single preference writes and reads against a store opened in a fresh temporary folder;
 * opening it happens before the timed loop and is not counted.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/core/log.hpp"
#include "platform/store/preference_store.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;

// A real database file on the same disk as the temporary folder, as the game has it.
struct BenchStore {
  // Must stay declared before the store: its path opens the store, and reverse destruction removes
  // the store first.
  egg::test::TempFolder folder;
  std::unique_ptr<egg::PreferenceStore> store = egg::PreferenceStore::open(folder.file("prefs.db"));
};

// Without a database file the error makes the loop run zero passes.
void BM_PreferenceSetInt(benchmark::State& state) {
  BenchStore b;
  if (b.store->inMemory()) state.SkipWithError("no database file could be created");
  int v = 0;
  for (auto _ : state) b.store->setInt("PlayerCurrentCoins", ++v);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PreferenceSetInt)->Unit(benchmark::kMicrosecond);

// Steps of 0.25 are exact in a float, so each write differs until 4194304, after 16777216 passes.
void BM_PreferenceSetFloat(benchmark::State& state) {
  BenchStore b;
  if (b.store->inMemory()) state.SkipWithError("no database file could be created");
  float v = 0.f;
  for (auto _ : state) b.store->setFloat("PlayerBestDistance", v += 0.25f);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PreferenceSetFloat)->Unit(benchmark::kMicrosecond);

// The key is written once, untimed, so the reads find a stored value.
void BM_PreferenceGetInt(benchmark::State& state) {
  BenchStore b;
  b.store->setInt("PlayerCurrentCoins", 5);
  for (auto _ : state) benchmark::DoNotOptimize(b.store->getInt("PlayerCurrentCoins"));
}
BENCHMARK(BM_PreferenceGetInt)->Unit(benchmark::kMicrosecond);

}  // namespace
