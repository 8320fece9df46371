// Reading and writing the saved scans through the app store (each also rewrites the widget mirror
// and asks the widgets to reload), with 10, 100 and 1,000 scans. The target: a read plus a write
// of 1,000 scans within 5 ms on one core.
#include "Persistence.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QList<PersistedScan> makeScans(int count) {
    QList<PersistedScan> scans;
    for (int i = 0; i < count; ++i)
        scans.append({QStringLiteral("Receipt %1").arg(i),
                      QStringLiteral("Total 12.40 \nVAT 2.06 \nThank you for your visit \nLine %1 \n").arg(i),
                      Date(692345678.125 - i * 3600.5)});
    return scans;
}

void BM_Read(benchmark::State &state) {
    Persistence().setScans(makeScans(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(Persistence().scans());
}

void BM_Write(benchmark::State &state) {
    const auto scans = makeScans(int(state.range(0)));
    for (auto _ : state)
        Persistence().setScans(scans);
}

void BM_ReadThenWrite(benchmark::State &state) {
    Persistence().setScans(makeScans(int(state.range(0))));
    for (auto _ : state) {
        auto scans = Persistence().scans();
        scans.move(scans.size() - 1, 0);
        Persistence().setScans(scans);
    }
}

void BM_Encode(benchmark::State &state) {
    const auto scans = makeScans(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PersistedScan::encodeArray(scans));
}

void BM_Decode(benchmark::State &state) {
    const auto data = *PersistedScan::encodeArray(makeScans(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(PersistedScan::decodeArray(data));
}

} // namespace

BENCHMARK(BM_Encode)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decode)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Read)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Write)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadThenWrite)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
    // A store of its own, never the user's.
    QTemporaryDir dir;
    qputenv("LUMQUIST_DATA_DIR", dir.path().toUtf8() + "/data");
    qputenv("LUMQUIST_RUNTIME_DIR", dir.path().toUtf8() + "/run");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
