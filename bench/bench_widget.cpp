// Building and drawing one widget view per family, the way the host does for every entry that
// falls due: the content reads and decodes a store of 1,000 saved scans, builds the entry view,
// lays it out and draws it at twice its size. The target: within 5 ms per family.
#include "LumquistWidget.h"
#include "LumquistWidgetEntryView.h"
#include "ViewLayout.h"
#include "WidgetPersistence.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace widgetkit;

namespace {

void storeScans(int count) {
    QList<PersistedScan> scans;
    for (int i = 0; i < count; ++i)
        scans.append({QStringLiteral("Receipt %1").arg(i),
                      QStringLiteral("Total 12.40 \nVAT 2.06 \nThank you for your visit \nLine %1 \n").arg(i),
                      Date(692345678.125 - i * 3600.5)});
    WidgetPersistence::shared().userDefaults->setData(WidgetPersistence::shared().accessKey,
                                                      *PersistedScan::encodeArray(scans));
}

void BM_BuildAndDraw(benchmark::State &state) {
    storeScans(1000);
    const auto family = static_cast<WidgetFamily>(state.range(0));
    const WidgetConfiguration widget = LumquistWidget().body();
    const AnyTimelineEntry entry = widget.placeholder({});
    WidgetContainer container;
    container.size = widgetFamily::displaySize(family);
    container.cornerRadius = widgetFamily::cornerRadius(family);
    container.assetPrefix = widget.assetPrefix;
    QImage image((container.size * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const ViewLayout layout(widget.content(entry, family), container);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(2, 2);
        layout.draw(painter);
    }
    state.SetLabel(widgetFamily::name(family).toStdString());
}

// The parts: reading the store, and laying out a view built from a list already read.
void BM_ReadStore(benchmark::State &state) {
    storeScans(1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(WidgetPersistence::shared().loadScans());
}

void BM_LayOutAndDraw(benchmark::State &state) {
    storeScans(1000);
    const auto family = static_cast<WidgetFamily>(state.range(0));
    const QList<PersistedScan> scans = WidgetPersistence::shared().loadScans();
    WidgetContainer container;
    container.size = widgetFamily::displaySize(family);
    container.cornerRadius = widgetFamily::cornerRadius(family);
    container.assetPrefix = QStringLiteral(":/widget/");
    QImage image((container.size * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const ViewLayout layout(LumquistWidgetEntryView{family, SimpleEntry{Date::now(), true}, scans}.body(),
                                container);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(2, 2);
        layout.draw(painter);
    }
    state.SetLabel(widgetFamily::name(family).toStdString());
}

} // namespace

BENCHMARK(BM_ReadStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayOutAndDraw)
    ->Arg(int(WidgetFamily::systemSmall))
    ->Arg(int(WidgetFamily::systemMedium))
    ->Arg(int(WidgetFamily::systemLarge))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAndDraw)
    ->Arg(int(WidgetFamily::systemSmall))
    ->Arg(int(WidgetFamily::systemMedium))
    ->Arg(int(WidgetFamily::systemLarge))
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    // A store of its own, never the user's.
    QTemporaryDir dir;
    qputenv("LUMQUIST_DATA_DIR", dir.path().toUtf8() + "/data");
    qputenv("LUMQUIST_RUNTIME_DIR", dir.path().toUtf8() + "/run");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
