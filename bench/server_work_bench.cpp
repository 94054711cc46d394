// Cost of the resumable call chain that every long host operation (and every combat volley)
// runs through, in its plain form.
#include <benchmark/benchmark.h>

#include "core/resumable.h"

namespace {

Resumable<int> leaf(int x) {
    co_return x + 1;
}

Resumable<int> middle(int x) {
    int v = co_await leaf(x);
    co_return v * 2;
}

Resumable<long> loopOfCalls(int n) {
    long sum = 0;
    for (int i = 0; i < n; ++i) sum += co_await leaf(i);
    co_return sum;
}

void BM_PlainRunOfOneCoroutine(benchmark::State& state) {
    int x = 0;
    for (auto _ : state) {
        x = leaf(x).run();
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(BM_PlainRunOfOneCoroutine);

void BM_TwoLevelCallChain(benchmark::State& state) {
    int x = 0;
    for (auto _ : state) {
        x = middle(x & 0xffff).run();
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(BM_TwoLevelCallChain);

// Per awaited call inside a running coroutine: the shape of a volley inside a battle.
void BM_AwaitedCallInLoop(benchmark::State& state) {
    const int n = 1000;
    for (auto _ : state) {
        long s = loopOfCalls(n).run();
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AwaitedCallInLoop);

}  // namespace
