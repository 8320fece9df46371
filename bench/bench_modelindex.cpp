// A model repository's index read, and an installation planned, for a model of many translation
// modes: each should grow with the index, not with its square. The installation's plan is timed up
// to the refusal of a model over the size limit, which comes before any file is fetched.
#include "ModelIndex.h"
#include "ModelInstaller.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// One model, "es", of `count` modes, each with its mode file.
ModelIndex indexOf(qsizetype count) {
    ModelEntry entry;
    for (qsizetype i = 0; i < count; ++i) {
        // "eng-aaa" … : three letters a mode, 17,576 of them.
        QString name = QStringLiteral("eng-");
        for (qsizetype n = i, k = 0; k < 3; ++k, n /= 26)
            name += QChar(u'a' + int(n % 26));
        entry.modes.append(name);
        entry.files.append({QStringLiteral("modes/%1.mode").arg(name), 100, QByteArray(64, 'a')});
    }
    ModelIndex index;
    index.models.insert(QStringLiteral("es"), entry);
    return index;
}

void BM_ParseIndex(benchmark::State &state) {
    const QByteArray json = indexOf(state.range(0)).toJson();
    for (auto _ : state)
        benchmark::DoNotOptimize(ModelIndex::parse(json));
    state.counters["bytes"] = double(json.size());
}
// 17,000 modes make an index of just under 4 MiB, the most a repository's index may hold.
BENCHMARK(BM_ParseIndex)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(17000)->Unit(benchmark::kMillisecond);

void BM_PlanInstall(benchmark::State &state) {
    const ModelEntry entry = *indexOf(state.range(0)).model(QStringLiteral("es"));
    QTemporaryDir store;
    ModelRepository::Limits limits;
    limits.maximumModelBytes = 1;
    const ModelRepository repository(QStringLiteral("file:///nonexistent/"), limits);
    for (auto _ : state) {
        const std::optional<QString> error =
            ModelInstaller::install(ModelStore(store.path()), repository, QStringLiteral("es"), entry);
        if (!error || !error->contains(QLatin1String("larger than")))
            state.SkipWithError("the plan did not end at the size limit");
    }
}
BENCHMARK(BM_PlanInstall)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
