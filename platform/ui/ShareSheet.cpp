/*
 * Presents shared text as a panel of buttons over a dimming backdrop, shown over the current
 * context with a cross-dissolve. Each button goes through choose(), which lets only the first
 * choice through and runs its action once the sheet is dismissed. The panel sits beside a popover
 * source when one is set, or near the bottom otherwise. It is kept inside a margin whenever the
 * backdrop resizes, and Escape or a click outside it cancels.
 */
#include "ShareSheet.h"

#include "Application.h"
#include "Backdrop.h"
#include "Pasteboard.h"
#include "Window.h"

#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcShareSheet, "lumquist.ui.sharesheet")

namespace ui {

namespace {

constexpr int panelWidth = 280;
constexpr int margin = 12;

} // namespace

ShareSheet::ShareSheet(const QString &text, QObject *parent) : ViewController(parent), sharedText(text) {
    modalPresentationStyle = ModalPresentationStyle::OverCurrentContext;
    modalTransitionStyle = ModalTransitionStyle::CrossDissolve;
}

void ShareSheet::loadView() {
    auto *backdrop = new Backdrop(80);
    panel = new QFrame(backdrop);
    panel->setObjectName(QStringLiteral("sharePanel"));
    static_cast<QFrame *>(panel)->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    panel->setFixedWidth(panelWidth);
    auto *layout = new QVBoxLayout(panel);
    // Each row pairs a button's text and object name with the member it calls when clicked.
    const struct {
        QString title;
        QString name;
        void (ShareSheet::*action)();
    } actions[] = {
        {QStringLiteral("Copy"), QStringLiteral("copyAction"), &ShareSheet::copyText},
        {QStringLiteral("Save as Text File…"), QStringLiteral("saveAction"), &ShareSheet::saveTextFile},
        {QStringLiteral("Send by E-mail"), QStringLiteral("mailAction"), &ShareSheet::sendByEmail},
        {QStringLiteral("Cancel"), QStringLiteral("cancelAction"), &ShareSheet::cancel},
    };
    for (const auto &entry : actions) {
        auto *button = new QPushButton(entry.title, panel);
        button->setObjectName(entry.name);
        connect(button, &QPushButton::clicked, this, entry.action);
        layout->addWidget(button);
    }
    panel->adjustSize();
    backdrop->installEventFilter(this);
    // Keys reach the backdrop's Escape from any button; Tab stops only at the buttons.
    backdrop->setFocusPolicy(Qt::ClickFocus);
    setView(backdrop);
}

void ShareSheet::viewWillAppear(bool) {
    placePanel();
    // Focus on the backdrop lets it receive the Escape key.
    view()->setFocus();
}

void ShareSheet::placePanel() {
    const QRect bounds = view()->rect();
    QRect place(QPoint(), panel->sizeHint().expandedTo(QSize(panelWidth, 0)));
    // The source rect's centre is mapped to window coordinates and then made relative to this
    // view, so the panel centres on it.
    if (popover.sourceView && popover.sourceRect) {
        place.moveCenter(popover.sourceView->mapTo(view()->window(), popover.sourceRect->center()) -
                         view()->mapTo(view()->window(), QPoint()));
    } else {
        place.moveCenter(QPoint(bounds.center().x(), 0));
        place.moveBottom(bounds.bottom() - margin);
    }
    // std::max keeps the upper bound at or above the margin, as clamp needs. In a view 400 wide, a
    // 280-wide panel may start anywhere from 12 to 107; in a view 200 wide, both bounds are 12.
    place.moveLeft(
        std::clamp(place.left(), margin, std::max(margin, bounds.right() - margin - place.width())));
    place.moveTop(
        std::clamp(place.top(), margin, std::max(margin, bounds.bottom() - margin - place.height())));
    panel->setGeometry(place);
}

bool ShareSheet::eventFilter(QObject *watched, QEvent *event) {
    if (watched == view()) {
        if (event->type() == QEvent::Resize)
            placePanel();
        // Escape, or a click beside the sheet, closes it.
        const bool escape =
            event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
        const bool clickBeside =
            event->type() == QEvent::MouseButtonPress &&
            !panel->geometry().contains(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (escape || clickBeside) {
            cancel();
            return true;
        }
    }
    return ViewController::eventFilter(watched, event);
}

void ShareSheet::choose(std::function<void()> action) {
    // A second click while the sheet is going away does nothing.
    if (chosen)
        return;
    chosen = true;
    dismiss(true, std::move(action));
}

// Each action keeps apart what it needs: the sheet is gone by the time it runs.
void ShareSheet::copyText() {
    choose([text = sharedText] { Pasteboard::general().setString(text); });
}

void ShareSheet::saveTextFile() {
    choose([text = sharedText, window = QPointer<Window>(window())] {
        auto *dialog = new QFileDialog(window, QStringLiteral("Save Text"),
                                       QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                       QStringLiteral("Text files (*.txt)"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setDefaultSuffix(QStringLiteral("txt"));
        dialog->selectFile(QStringLiteral("Text.txt"));
        // The connection belongs to the dialog and ends when the dialog is deleted on close. The
        // warning box is parented to the dialog's parent instead, so it outlives the dialog.
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [text, dialog](const QString &path) {
            if (writeTextFile(text, path))
                return;
            auto *box = new QMessageBox(
                QMessageBox::Warning, QStringLiteral("Save Text"),
                QStringLiteral("The text could not be saved to %1.").arg(QDir::toNativeSeparators(path)),
                QMessageBox::Ok, dialog->parentWidget());
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        });
        dialog->open();
    });
}

void ShareSheet::cancel() {
    // An empty action: the sheet is dismissed and nothing more happens.
    choose({});
}

void ShareSheet::sendByEmail() {
    choose([text = sharedText, open = openURL] {
        // An openURL handler set on the sheet takes the link; without one, it goes to
        // Application::open.
        if (open)
            open(mailURL(text));
        else
            Application::open(mailURL(text));
    });
}

bool ShareSheet::writeTextFile(const QString &text, const QString &path) {
    QSaveFile file(path);
    // QSaveFile writes beside the target and replaces it only on commit, so a failed step leaves
    // any existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        qCWarning(lcShareSheet) << "cannot write" << path << file.errorString();
        return false;
    }
    return true;
}

QUrl ShareSheet::mailURL(const QString &text) {
    QString body = text;
    // CRLF is first made LF so that it is not doubled: "a\r\nb\nc" becomes "a\nb\nc" and then
    // "a\r\nb\r\nc".
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // The body is percent-encoded as UTF-8 before it joins the mailto link.
    return QUrl::fromEncoded("mailto:?body=" + QUrl::toPercentEncoding(body), QUrl::StrictMode);
}

} // namespace ui
