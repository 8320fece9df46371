#include "MainQueue.h"
#include "ui/DesktopHandlers.h"
#include "ui/MailComposeViewController.h"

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

// The desktop's answer may take seconds: it is asked off the main thread and comes back on it.
TEST(MailCompose, WhetherMailCanBeSentIsAnsweredLaterOnTheMainThread) {
    std::optional<bool> answer;
    Qt::HANDLE answeredOn = nullptr;
    ui::MailComposeViewController::canSendMail([&](bool canSend) {
        answer = canSend;
        answeredOn = QThread::currentThreadId();
    });
    EXPECT_FALSE(answer) << "not answered within the call";
    ASSERT_TRUE(MainQueue::runUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answeredOn, QThread::currentThreadId());
    EXPECT_EQ(*answer, !ui::DesktopHandlers::handlerFor(QStringLiteral("mailto")).isEmpty());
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
