// From the app to the desktop and back: the app saves a scan, the widget host rebuilds its widget
// on the app's reload signal, and a click on the row opens the scan in the app's text-options
// screen through the app's single-instance entry.
#include "AppDelegate.h"
#include "AppFileOpener.h"
#include "AppLinkOpener.h"
#include "CameraDevice.h"
#include "CaptureViewController.h"
#include "Click.h"
#include "FakeTextRecognizer.h"
#include "MainNavigationController.h"
#include "MainQueue.h"
#include "Persistence.h"
#include "ShowInNavigationStack.h"
#include "StoryboardInstantiable.h"
#include "TextOptionsViewController.h"
#include "ViewLayout.h"
#include "WidgetExtension.h"
#include "WidgetHost.h"
#include "ui/SingleInstance.h"
#include "ui/Window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace widgetkit;

TEST(WidgetEndToEnd, ASavedScanShowsOnTheWidgetAndAClickOpensItInTheApp) {
    // The app: its single-instance entry and the capture screen, which opens deep links.
    Services services;
    auto recognizer = std::make_shared<FakeTextRecognizer>();
    services.textRecognizer = [recognizer] { return recognizer; };
    services.cameraDevice = []() -> std::shared_ptr<CameraDevice> { return nullptr; };
    AppFileOpener::setUrl(std::nullopt);
    Persistence().setScans({});
    AppDelegate delegate;
    ui::SingleInstance instance;
    ASSERT_EQ(instance.start(QUrl()), ui::SingleInstance::Start::Running);
    QObject::connect(&instance, &ui::SingleInstance::received,
                     [&](const QUrl &url) { delegate.openURL(url); });
    auto capture = instantiateFromStoryboard<CaptureViewController>(services);
    ASSERT_TRUE(capture);
    ui::Window window;
    ui::NavigationController *navigation = showInNavigationStack(window, std::move(capture));
    MainQueue::runUntilIdle();

    // The host, with the extension plug-in and one medium widget, opening links in the app.
    QString error;
    const auto extension = WidgetExtension::load(QStringLiteral(LUMQUIST_WIDGET_EXTENSION), &error);
    ASSERT_TRUE(extension) << error.toStdString();
    QTemporaryDir folder;
    WidgetHost host(
        *extension->widget(), WidgetHostSettings(folder.filePath(QStringLiteral("widgets.conf"))),
        AutostartEntry(folder.filePath(QStringLiteral("autostart.desktop")), QStringLiteral("host")));
    AppLinkOpener opener(QStringLiteral("/nonexistent/lumquist"));
    host.setURLOpener([&](const QUrl &url) { EXPECT_TRUE(opener.open(url)); });
    host.start();
    WidgetWindow *widget = host.place(WidgetFamily::systemMedium);

    // The app saves two scans, the newer with a date that has a fractional part.
    const QList<PersistedScan> scans{
        {QStringLiteral("Receipt"), QStringLiteral("total 12.50\n"), Date(700000123.456789)},
        {QStringLiteral("Letter"), QStringLiteral("dear\n"), Date(690000000.5)}};
    Persistence().setScans(scans);
    std::vector<QRectF> rows;
    ASSERT_TRUE(MainQueue::runUntil([&] {
        rows.clear();
        for (const Placement &placement : widget->layout()->placements())
            if (placement.kind == ViewKind::link)
                rows.push_back(placement.frame);
        return rows.size() == 2;
    }));

    click(widget, rows[0].center());

    ASSERT_TRUE(MainQueue::runUntil([&] {
        return qobject_cast<TextOptionsViewController *>(navigation->topViewController()) != nullptr;
    }));
    auto *opened = qobject_cast<TextOptionsViewController *>(navigation->topViewController());
    EXPECT_EQ(opened->persistedScan, scans[0]);
    EXPECT_EQ(opened->text, scans[0].contents);
    EXPECT_FALSE(AppFileOpener::url());
}
