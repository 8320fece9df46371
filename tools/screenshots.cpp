// Writes pictures of the app's screens to PNG files for review:
//   lumquist-screenshots OUTPUT_DIR
// Runs without a display (QT_QPA_PLATFORM=offscreen) and with a store of its own.
#include "OnboardingViewControllerV2.h"
#include "ViewController.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace {

bool save(ui::ViewController &controller, const QString &path) {
    QWidget *view = controller.view();
    view->resize(390, 844);
    view->show();
    QApplication::processEvents();
    const bool saved = view->grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir store;
    qputenv("LUMQUIST_DATA_DIR", store.path().toUtf8());
    QApplication app(argc, argv);
    const QString out = app.arguments().value(1, QStringLiteral("screenshots"));
    QDir().mkpath(out);
    bool ok = true;

    OnboardingViewControllerV2 onboarding;
    for (int page = 0; page < 3; ++page) {
        onboarding.currentPage = page;
        onboarding.view();
        onboarding.showPage();
        ok &= save(onboarding, QStringLiteral("%1/onboarding-%2.png").arg(out).arg(page + 1));
    }
    ViewController launch;
    ok &= save(launch, out + QStringLiteral("/launch.png"));
    return ok ? 0 : 1;
}
