/*
 * Builds a mailto URL from the recipients and subject, and on the first appearance hands it to
 * openURL, or else to Application::open. The opener's answer is posted to the main queue and
 * reported to the delegate as Saved or Failed. It goes through a QPointer, so a composer destroyed
 * in the meantime is skipped.
 */
#include "MailComposeViewController.h"

#include "Application.h"
#include "DesktopHandlers.h"
#include "DispatchQueue.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ui {

namespace {

// Everything but the unreserved characters is escaped, so no address or subject can add fields.
QString encoded(const QString &text, const QByteArray &keep = {}) {
    // keep lists the characters left unescaped: addresses keep "@", so "a b@x" becomes "a%20b@x".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, keep));
}

} // namespace

MailComposeViewController::MailComposeViewController(QObject *parent) : ViewController(parent) {}

void MailComposeViewController::canSendMail(std::function<void(bool)> answer) {
    DesktopHandlers::find(QStringLiteral("mailto"), std::move(answer));
}

QUrl MailComposeViewController::mailtoURL() const {
    QStringList to;
    for (const QString &address : recipients)
        to.append(encoded(address, "@"));
    // Joined by commas after encoding, so a comma inside an address is itself escaped and cannot
    // split it in two.
    QString text = QStringLiteral("mailto:") + to.join(QLatin1Char(','));
    if (!subject.isEmpty())
        text += QStringLiteral("?subject=") + encoded(subject);
    // StrictMode makes QUrl reject malformed input rather than repair it.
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
    // handedOver makes the URL go out once, even if the view appears again.
    if (handedOver)
        return;
    handedOver = true;
    QPointer<MailComposeViewController> self(this);
    const auto handedOverTo = [self](bool opened) {
        // Told on a later turn of the main queue, whenever the opener answers.
        DispatchQueue::main().async([self, opened] {
            if (!self || !self->mailComposeDelegate)
                return;
            if (opened)
                self->mailComposeDelegate->mailComposeControllerDidFinish(
                    *self, MailComposeViewControllerDelegate::Result::Saved, std::nullopt);
            else
                self->mailComposeDelegate->mailComposeControllerDidFinish(
                    *self, MailComposeViewControllerDelegate::Result::Failed,
                    QStringLiteral("No mail program took the message."));
        });
    };
    openURL ? openURL(mailtoURL(), handedOverTo) : Application::open(mailtoURL(), handedOverTo);
}

} // namespace ui
