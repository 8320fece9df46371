#pragma once

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QWidget>

#include <optional>

namespace ui {

// A heads-up display laid over a view while work runs: a title line, a detail line, and a
// progress bar once the progress is known (a spinner until then). It takes the clicks meant for
// the view beneath, so the work cannot be started twice. Its one owner is its Qt parent: once
// shown, the view it covers. Others hold it through a QPointer.
class ProgressHUD : public QWidget {
    Q_OBJECT
public:
    explicit ProgressHUD(QWidget *parent = nullptr);

    QString title() const { return titleLabel->text(); }
    void setTitle(const QString &title);
    QString detail() const { return detailLabel->text(); }
    void setDetail(const QString &detail);
    // From 0 to 1; none while unknown.
    std::optional<float> progress() const { return fraction; }
    void setProgress(std::optional<float> progress);

    // Lays the display over `view`, filling it as it resizes, and shows it.
    void showIn(QWidget *view, bool animated);
    // Hides it; it stays over the view, ready to be shown again.
    void dismiss(bool animated);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *spinner;
    QLabel *titleLabel;
    QLabel *detailLabel;
    QProgressBar *bar;
    QPointer<QWidget> host;
    std::optional<float> fraction;
    int shows = 0; // tells a late fade-out from the current showing
};

} // namespace ui
