#include "MainQueue.h"
#include "ui/Application.h"
#include "ui/DesktopHandlers.h"
#include "ui/MailComposeViewController.h"

#include <QDesktopServices>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

TEST(MailCompose, TheMailtoURLEncodesEveryPartSoNoneCanAddFields) {
    const struct {
        QStringList to;
        QString subject;
        QString url;
    } cases[] = {
        {{"support@lumquist.app"},
         "Lumquist Problem",
         "mailto:support@lumquist.app?subject=Lumquist%20Problem"},
        {{"a@b.org", "c@d.org"}, {}, "mailto:a@b.org,c@d.org"},
        {{"x?cc=evil@e.org"}, "a&b=c?d#e+f", "mailto:x%3Fcc%3Devil@e.org?subject=a%26b%3Dc%3Fd%23e%2Bf"},
        {{"support@lumquist.app"},
         "Problème\nbody=x",
         "mailto:support@lumquist.app?subject=Probl%C3%A8me%0Abody%3Dx"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        ui::MailComposeViewController composer;
        composer.setToRecipients(c.to);
        composer.setSubject(c.subject);
        const QUrl url = composer.mailtoURL();
        EXPECT_TRUE(url.isValid());
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), c.url);
        EXPECT_EQ(url.scheme(), "mailto");
    }
}

// Without a program named for web links, the desktop's opener still uses the browser the user
// chose: such a link is not reported as unopenable.
TEST(DesktopHandlers, TheBrowserTheUserChoseOpensWebLinks) {
    const bool hadBrowser = qEnvironmentVariableIsSet("BROWSER");
    const QByteArray browser = qgetenv("BROWSER");
    qputenv("BROWSER", "true");
    std::optional<bool> web;
    ui::DesktopHandlers::find(QStringLiteral("https"), [&](bool found) { web = found; });
    const bool answered = MainQueue::runUntil([&] { return web.has_value(); });
    if (hadBrowser)
        qputenv("BROWSER", browser);
    else
        qunsetenv("BROWSER");
    ASSERT_TRUE(answered);
    EXPECT_TRUE(*web);
}

namespace {

// A desktop whose xdg-mime is the script given, found first on PATH.
class FakeDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        path = qgetenv("PATH");
        qputenv("PATH", folder.path().toLocal8Bit() + ':' + path);
    }
    void TearDown() override { qputenv("PATH", path); }

    void setXdgMime(const QByteArray &script) {
        QFile file(folder.filePath(QStringLiteral("xdg-mime")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("#!/bin/sh\n" + script + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Whether Application::open says a program took the URL.
    bool open(const QUrl &url) {
        std::optional<bool> opened;
        ui::Application::open(url, [&](bool answer) { opened = answer; });
        EXPECT_TRUE(MainQueue::runUntil([&] { return opened.has_value(); }, std::chrono::seconds(10)));
        return opened.value_or(false);
    }

    QTemporaryDir folder;
    QByteArray path;
};

const QByteArray slowAnswer = "exec sleep 30";
const QByteArray noProgram = "exit 0";
const QByteArray aProgram = "echo mail.desktop";
const QByteArray failing = "exit 4";

// What the desktop's opener is handed, in place of a mail program.
class MailProgram : public QObject {
    Q_OBJECT
public:
    MailProgram() { QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "take"); }
    ~MailProgram() override { QDesktopServices::unsetUrlHandler(QStringLiteral("mailto")); }
    QList<QUrl> taken;
public slots:
    void take(const QUrl &url) { taken.append(url); }
};

// Every message logged while it lives, from any thread.
class ConsoleCapture {
public:
    ConsoleCapture() {
        {
            QMutexLocker locker(&mutex);
            lines.clear();
        }
        previous = qInstallMessageHandler(&ConsoleCapture::handle);
    }
    ~ConsoleCapture() { qInstallMessageHandler(previous); }
    static QString text() {
        QMutexLocker locker(&mutex);
        return lines.join(QLatin1Char('\n'));
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) {
        QMutexLocker locker(&mutex);
        lines.append(message);
    }
    QtMessageHandler previous = nullptr;
    static inline QMutex mutex;
    static inline QStringList lines;
};

const QUrl scannedMail =
    QUrl::fromEncoded("mailto:?body=Invoice%2042%20for%20Mrs%20Quayle", QUrl::StrictMode);

} // namespace

// The desktop's answer may take seconds: it is asked off the main thread and comes back on it.
TEST_F(FakeDesktop, WhetherMailCanBeSentIsAnsweredLaterOnTheMainThread) {
    for (const QByteArray &script : {aProgram, noProgram}) {
        SCOPED_TRACE(script.toStdString());
        setXdgMime(script);
        std::optional<bool> answer;
        Qt::HANDLE answeredOn = nullptr;
        ui::MailComposeViewController::canSendMail([&](bool canSend) {
            answer = canSend;
            answeredOn = QThread::currentThreadId();
        });
        EXPECT_FALSE(answer) << "not answered within the call";
        ASSERT_TRUE(MainQueue::runUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(answeredOn, QThread::currentThreadId());
        EXPECT_EQ(*answer, script == aProgram);
    }
}

// Only a definite answer of none means "no program": no answer in time, or a look-up that fails,
// says nothing either way. The limit is shortened here; the app waits 3 s.
TEST_F(FakeDesktop, OnlyADefiniteAnswerOfNoneMeansNoProgram) {
    const struct {
        const char *name;
        QByteArray script;
        std::optional<QString> handler;
        bool mayOpen;
    } cases[] = {
        {"slower than the limit", slowAnswer, std::nullopt, true},
        {"answers nothing", noProgram, QString(), false},
        {"names a program", aProgram, QStringLiteral("mail.desktop"), true},
        {"fails", failing, std::nullopt, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setXdgMime(c.script);
        EXPECT_EQ(ui::DesktopHandlers::handlerFor(QStringLiteral("mailto"), std::chrono::milliseconds(200)),
                  c.handler);
        std::optional<bool> found;
        ui::DesktopHandlers::find(
            QStringLiteral("mailto"), [&](bool answer) { found = answer; }, std::chrono::milliseconds(200));
        ASSERT_TRUE(MainQueue::runUntil([&] { return found.has_value(); }));
        EXPECT_EQ(*found, c.mayOpen);
    }
}

// Without a definite answer the URL is handed to the desktop's opener, and only its failure counts;
// with the answer "none" it is not tried.
TEST_F(FakeDesktop, WithoutADefiniteAnswerTheURLIsTriedAndOnlyItsFailureCounts) {
    const struct {
        const char *name;
        QByteArray script;
        bool tried;
    } cases[] = {
        {"fails", failing, true},
        {"names a program", aProgram, true},
        {"answers nothing", noProgram, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setXdgMime(c.script);
        MailProgram mail;
        EXPECT_EQ(open(scannedMail), c.tried);
        EXPECT_EQ(mail.taken, c.tried ? QList<QUrl>{scannedMail} : QList<QUrl>{});
    }
}

// A mailto: URL carries the text the user scanned: when it cannot be opened, the console names
// the link's kind, never its text, whether the desktop said it has no mail program or the
// desktop's opener failed (no program takes mailto: links here).
TEST_F(FakeDesktop, AMailThatCannotBeOpenedPutsNoScannedTextOnTheConsole) {
    for (const QByteArray &script : {noProgram, failing}) {
        SCOPED_TRACE(script.toStdString());
        setXdgMime(script);
        ConsoleCapture console;
        EXPECT_FALSE(open(scannedMail));
        const QString logged = ConsoleCapture::text();
        EXPECT_TRUE(logged.contains(QLatin1String("mailto"))) << logged.toStdString();
        EXPECT_FALSE(logged.contains(QLatin1String("Quayle"))) << logged.toStdString();
        EXPECT_FALSE(logged.contains(QLatin1String("Invoice"))) << logged.toStdString();
    }
}

#include "test_mailcompose.moc"
