#include "MailComposeViewController.h"

#include "Application.h"
#include "DispatchQueue.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QProcess>
#include <QVBoxLayout>

#include <mutex>

Q_LOGGING_CATEGORY(lcMail, "lumquist.ui.mail")

namespace ui {

namespace {

constexpr int lookupTimeoutMs = 3000;

struct Lookup {
    std::mutex mutex;
    std::function<QString()> answer;
};

Lookup &lookup() {
    static Lookup instance;
    return instance;
}

// The desktop's handler of mailto: links, asked of xdg-mime directly (no shell between).
QString desktopMailHandler() {
    QProcess process;
    process.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                               QStringLiteral("x-scheme-handler/mailto")});
    if (!process.waitForFinished(lookupTimeoutMs)) {
        qCInfo(lcMail) << "no answer from xdg-mime:" << process.errorString();
        process.kill();
        process.waitForFinished();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// Everything but the unreserved characters is escaped, so no address or subject can add fields.
QString encoded(const QString &text, const QByteArray &keep = {}) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text, keep));
}

} // namespace

MailComposeViewController::MailComposeViewController(QObject *parent) : ViewController(parent) {}

bool MailComposeViewController::canSendMail() {
    std::function<QString()> answer;
    {
        std::lock_guard lock(lookup().mutex);
        answer = lookup().answer;
    }
    return !(answer ? answer() : desktopMailHandler()).isEmpty();
}

void MailComposeViewController::setMailHandlerLookup(std::function<QString()> answer) {
    std::lock_guard lock(lookup().mutex);
    lookup().answer = std::move(answer);
}

QUrl MailComposeViewController::mailtoURL() const {
    QStringList to;
    for (const QString &address : recipients)
        to.append(encoded(address, "@"));
    QString text = QStringLiteral("mailto:") + to.join(QLatin1Char(','));
    if (!subject.isEmpty())
        text += QStringLiteral("?subject=") + encoded(subject);
    return QUrl(text, QUrl::StrictMode);
}

void MailComposeViewController::loadView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("mailComposer"));
    view->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(view);
    auto *note = new QLabel(QStringLiteral("Opening a new message in your mail program…"), view);
    note->setObjectName(QStringLiteral("mailNote"));
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    layout->addWidget(note);
    setView(view);
}

void MailComposeViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (handedOver)
        return;
    handedOver = true;
    openURL ? openURL(mailtoURL()) : Application::open(mailtoURL());
    QPointer<MailComposeViewController> self(this);
    DispatchQueue::main().async([self] {
        if (self && self->mailComposeDelegate)
            self->mailComposeDelegate->mailComposeControllerDidFinish(
                *self, MailComposeViewControllerDelegate::Result::Saved, std::nullopt);
    });
}

} // namespace ui
