// The remote configuration with many keys: decoding a delivered body, and what a start pays with a
// large kept configuration (making the client, which is all the start waits for, and the first
// lookup, which waits until the kept values are read).
#include "Preferences.h"
#include "RemoteConfigClient.h"
#include "RemoteConfigState.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

RemoteConfigState::Values makeValues(int count) {
    RemoteConfigState::Values values;
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values.append({QStringLiteral("key_%1").arg(i), QStringLiteral("v%1").arg(i)});
    return values;
}

QByteArray body(int count) {
    RemoteConfigState state;
    state.active = makeValues(count);
    const QByteArray encoded = state.encode();
    // The active object alone: {"key_0":"v0",…}
    const qsizetype start = encoded.indexOf('{', 1);
    return encoded.mid(start, encoded.indexOf('}') - start + 1);
}

void BM_DecodeBody(benchmark::State &state) {
    const QByteArray json = body(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(RemoteConfigState::decodeValues(json));
    state.counters["bytes"] = double(json.size());
}

void keepState(int count) {
    RemoteConfigState kept;
    kept.active = makeValues(count);
    kept.fetchTime = 1.0;
    kept.fetchSource = QStringLiteral("file:///nowhere");
    Preferences::standard().setString(RemoteConfigClient::stateKey, QString::fromUtf8(kept.encode()));
}

// What the start waits for.
void BM_StartWithKeptConfig(benchmark::State &state) {
    keepState(int(state.range(0)));
    for (auto _ : state) {
        auto client = std::make_unique<RemoteConfigClient>(Preferences::standard());
        state.PauseTiming();
        benchmark::DoNotOptimize(client->configValue(QStringLiteral("key_1")));
        client.reset();
        state.ResumeTiming();
    }
}

// Until the kept values answer a lookup.
void BM_FirstLookupWithKeptConfig(benchmark::State &state) {
    keepState(int(state.range(0)));
    for (auto _ : state) {
        auto client = std::make_unique<RemoteConfigClient>(Preferences::standard());
        benchmark::DoNotOptimize(client->configValue(QStringLiteral("key_1")));
        state.PauseTiming();
        client.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_DecodeBody)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
// Each round also waits, untimed, for the kept values: a few rounds are enough.
BENCHMARK(BM_StartWithKeptConfig)->Arg(100000)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstLookupWithKeptConfig)->Arg(100000)->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    // A store of its own, never the user's.
    QTemporaryDir dir;
    qputenv("LUMQUIST_DATA_DIR", dir.path().toUtf8() + "/data");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
