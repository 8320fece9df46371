// Building, laying out and drawing a widget-sized view of ten linked rows on a gradient card, at
// 364 x 170 points, the size of a medium widget. The target: within 5 ms at either pixel ratio.
#include "LinkedRowsView.h"
#include "ViewLayout.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace widgetkit;

namespace {

// Set by main once the icon is saved, before any benchmark runs; every container from medium()
// carries it.
QString assetPrefix;

// Each row links to a date with three decimals; row 1 gets 692345678.125 - 3600.5 = 692342077.625.
View rows(int count) {
    std::vector<LinkedRow> rows;
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        rows.push_back(
            {QStringLiteral("Receipt from the corner shop %1").arg(i),
             QUrl(QStringLiteral("lumquist://scan?date=%1").arg(692345678.125 - i * 3600.5, 0, 'f', 3))});
    return linkedRowsView(rows, true);
}

// 364 x 170 points with a corner radius of 22.
const WidgetContainer medium() {
    return {{364, 170}, 22, {}, assetPrefix};
}

void BM_Build(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(rows(10));
}

void BM_BuildAndLayOut(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ViewLayout(rows(10), medium()).placements());
}

void BM_BuildLayOutAndDraw(benchmark::State &state) {
    // The argument is the pixel ratio, 1 or 2, as registered below.
    const qreal ratio = qreal(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(ViewLayout(rows(10), medium()).render(ratio));
}

BENCHMARK(BM_Build)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildAndLayOut)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildLayOutAndDraw)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The temporary directory lives until main returns, so the icon file outlasts every benchmark;
    // the prefix ends in a slash so an asset name can be appended directly.
    QTemporaryDir assets;
    QImage icon(48, 48, QImage::Format_ARGB32);
    icon.fill(QColor(80, 120, 200));
    icon.save(assets.filePath(QStringLiteral("file.png")));
    assetPrefix = assets.path() + QLatin1Char('/');

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
