// Cost of the text lookup and formatting that every frame's buttons and screens run many
// times, and of filling the table at start-up.
#include <benchmark/benchmark.h>

#include "game.h"
#include "platform/test_platform.h"
#include "text/text.h"

namespace {

struct Fixture {
    TestPlatform platform;
    Game game{platform};
    Fixture() { scr_LanguageInit(game); }
};

void BM_LookupTableText(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scr_Text(f.game, "Orbital Weapons Platform"));
    }
}
BENCHMARK(BM_LookupTableText);

void BM_LookupMissingKey(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scr_Text(f.game, "A text that no table holds at all"));
    }
}
BENCHMARK(BM_LookupMissingKey);

void BM_FormatThreeMarkers(benchmark::State& state) {
    Fixture f;
    const std::string name = "Watchlight Coalition";
    for (auto _ : state) {
        benchmark::DoNotOptimize(scr_TextFormat(
            f.game, "Enemy survivors: {0}#Your defenders: {1}#Your survivors: {2}", 12, name, 3));
    }
}
BENCHMARK(BM_FormatThreeMarkers);

void BM_FormatSevenMarkers(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scr_TextFormat(f.game, "{0} x {1}  M{2} H{3} D{4} A{5} C{6}",
                                                "Fighter/Defender 3", 250, 3, 10, 5, 5, 3));
    }
}
BENCHMARK(BM_FormatSevenMarkers);

// Start-up: both maps anew, the whole table, and the settings file read and written.
void BM_LanguageInit(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        scr_LanguageInit(f.game);
        benchmark::DoNotOptimize(f.game.global.Text.LanguageEnglishDS->size());
    }
}
BENCHMARK(BM_LanguageInit)->Unit(benchmark::kMicrosecond);

}  // namespace
