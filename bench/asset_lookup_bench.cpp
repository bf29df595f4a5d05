// How long the asset protocol takes to answer the page and its main script from the compressed
// table, as the web view asks on every load.
#include <benchmark/benchmark.h>

#include "hearthkit/assets.hpp"
#include "hearthkit/injected_scripts.hpp"

hearthkit::AssetTable banterly_ui_assets();

namespace {

// Built once on first call, with the injected script hashes added, so the timed loops measure
// lookups and not table construction.
const hearthkit::AssetTable& table() {
  static const hearthkit::AssetTable assets = [] {
    auto t = banterly_ui_assets();
    t.global_script_hashes = hearthkit::injected_script_hashes();
    return t;
  }();
  return assets;
}

// Picks the .js entry with the largest compressed body. The result is dereferenced, so the table
// must hold at least one script.
const hearthkit::AssetEntry& largest_script() {
  const hearthkit::AssetEntry* largest = nullptr;
  for (const auto& entry : table().entries) {
    if (entry.key.ends_with(".js") &&
        (!largest || entry.compressed.size() > largest->compressed.size())) {
      largest = &entry;
    }
  }
  return *largest;
}

void BM_ServePage(benchmark::State& state) {
  const std::string policy = "default-src 'self'; img-src 'self' data:";
  for (auto _ : state) benchmark::DoNotOptimize(hearthkit::lookup_asset(table(), "/", policy));
}
BENCHMARK(BM_ServePage);

void BM_ServeMainScript(benchmark::State& state) {
  const std::string key(largest_script().key);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto response = hearthkit::lookup_asset(table(), key, std::nullopt);
    bytes = response->bytes.size();
  }
  // Throughput is the size of the last response times the iteration count.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ServeMainScript);

void BM_ScreenPathFallsBackToPage(benchmark::State& state) {
  for (auto _ : state) {
    // A path of several segments that names no file of its own.
    benchmark::DoNotOptimize(hearthkit::lookup_asset(table(), "/s/a/c/b", std::nullopt));
  }
}
BENCHMARK(BM_ScreenPathFallsBackToPage);

}  // namespace

BENCHMARK_MAIN();
