// Opening the saved-scans list, as the capture screen's button does: the list is pushed, reads
// the store, appears and is drawn. With 100, 1,000 and 10,000 stored scans; the target is 50 ms at
// 10,000.
#include "AppServices.h"
#include "MainNavigationController.h"
#include "PersistedScansViewController.h"
#include "Persistence.h"
#include "ui/Window.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QList<PersistedScan> makeScans(int count) {
    QList<PersistedScan> scans;
    for (int i = 0; i < count; ++i)
        scans.append({QStringLiteral("Receipt %1").arg(i), QStringLiteral("Total 12.40 \nLine %1 \n").arg(i),
                      Date(692345678.125 - i * 3600.5)});
    return scans;
}

void BM_OpenSavedScans(benchmark::State &state) {
    Persistence().setScans(makeScans(int(state.range(0))));
    ui::Window window;
    window.resize(1024, 700);
    auto navigation = std::make_unique<MainNavigationController>(std::make_unique<ui::ViewController>());
    ui::NavigationController *stack = navigation.get();
    window.setRootViewController(std::move(navigation));
    window.makeKeyAndVisible();
    QApplication::processEvents();
    for (auto _ : state) {
        auto screen = std::make_unique<PersistedScansViewController>(Services());
        PersistedScansViewController *list = screen.get();
        stack->pushViewController(std::move(screen), false);
        while (list->appearance() != ui::ViewController::Appearance::Appeared)
            QApplication::processEvents();
        benchmark::DoNotOptimize(list->view()->grab()); // every row in sight drawn
        state.PauseTiming();
        stack->popViewController(false);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_OpenSavedScans)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    // A store of its own, never the user's, and no display needed.
    QTemporaryDir dir;
    qputenv("LUMQUIST_DATA_DIR", dir.path().toUtf8() + "/data");
    qputenv("LUMQUIST_STATE_DIR", dir.path().toUtf8() + "/state");
    qputenv("LUMQUIST_RUNTIME_DIR", dir.path().toUtf8() + "/run");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppServices::configure();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
