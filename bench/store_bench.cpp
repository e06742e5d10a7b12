#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/app/log.hpp"
#include "platform/store/preference_store.hpp"

namespace {

namespace fs = std::filesystem;

// A real database file on the same disk as the temporary folder, as the game has it.
struct BenchStore {
  BenchStore() {
    std::string templ = (fs::temp_directory_path() / "eggspire-bench-XXXXXX").string();
    if (mkdtemp(templ.data())) folder = templ;
    store = egg::PreferenceStore::open(folder + "/prefs.db");
  }
  ~BenchStore() {
    store.reset();
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
  }
  std::string folder;
  std::unique_ptr<egg::PreferenceStore> store;
};

void BM_PreferenceSetInt(benchmark::State& state) {
  BenchStore b;
  if (b.store->inMemory()) state.SkipWithError("no database file could be created");
  int v = 0;
  for (auto _ : state) b.store->setInt("PlayerCurrentCoins", ++v);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PreferenceSetInt)->Unit(benchmark::kMicrosecond);

void BM_PreferenceSetFloat(benchmark::State& state) {
  BenchStore b;
  if (b.store->inMemory()) state.SkipWithError("no database file could be created");
  float v = 0.f;
  for (auto _ : state) b.store->setFloat("PlayerBestDistance", v += 0.25f);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PreferenceSetFloat)->Unit(benchmark::kMicrosecond);

void BM_PreferenceGetInt(benchmark::State& state) {
  BenchStore b;
  b.store->setInt("PlayerCurrentCoins", 5);
  for (auto _ : state) benchmark::DoNotOptimize(b.store->getInt("PlayerCurrentCoins"));
}
BENCHMARK(BM_PreferenceGetInt)->Unit(benchmark::kMicrosecond);

}  // namespace
