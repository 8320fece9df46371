#pragma once

#include "RecognizedText.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

// The transparent view over the camera preview: boxes for the recognised blocks, lines and
// words, each word's text at its place (highlighted when it matches a search word), and the list
// of the word texts it drew. Setting a field does not redraw; the owner calls update().
// The drawing is kept in a picture and made anew only when a field or the size has changed: the
// view lies over the live preview, and every preview frame repaints it.
class DrawingView : public QWidget {
    Q_OBJECT
public:
    explicit DrawingView(QWidget *parent = nullptr);

    // The size of the recognised image; the result's frames are in its pixels. Non-zero whenever
    // a result is set.
    QSizeF imageSize() const { return recognizedImageSize; }
    void setImageSize(QSizeF imageSize) {
        recognizedImageSize = imageSize;
        needsDraw = true;
    }

    // The words typed by the user, separated by spaces; empty means no search.
    QString highlightText() const { return searchText; }
    void setHighlightText(const QString &highlightText) {
        searchText = highlightText;
        needsDraw = true;
    }

    // The result to draw; none after a failed recognition.
    const std::optional<RecognizedText> &visionText() const { return result; }
    void setVisionText(std::optional<RecognizedText> visionText) {
        result = std::move(visionText);
        needsDraw = true;
    }

    // Only words wholly inside this rectangle (in the view's coordinates) are drawn and listed.
    std::optional<QRectF> constrainToRect() const { return constraint; }
    void setConstrainToRect(std::optional<QRectF> constrainToRect) {
        constraint = constrainToRect;
        needsDraw = true;
    }

    // The word texts of the last draw that had a result, with a "\n" after each line that had a
    // word drawn. A draw without a result keeps it, so the last text can still be captured.
    QStringList allText() const { return drawnTexts; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Draws the boxes and texts into `drawing` and rebuilds the list of drawn texts.
    void draw();

    QSizeF recognizedImageSize;
    QString searchText;
    QStringList drawnTexts;
    std::optional<RecognizedText> result;
    std::optional<QRectF> constraint;
    QImage drawing;
    bool needsDraw = true;
};
