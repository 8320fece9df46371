#pragma once

#include "InstantiatiableXib.h"
#include "StarEvaluationViewDelegate.h"
#include "ui/ImageView.h"

#include <QImage>
#include <QKeyEvent>
#include <QList>
#include <QPointer>

#include <optional>

// A row of five stars from the layout "StarEvaluationView". Tapping a star shows the stars up to it
// as chosen and tells the delegate the star's tag. From the keyboard the row is one stop: the
// arrows (and Home, End) move a focus ring along the stars, and Space or Return chooses.
class StarEvaluationView : public InstantiatiableXib {
    Q_OBJECT
public:
    explicit StarEvaluationView(QWidget *parent = nullptr);

    // The star images in the order of their tags: the image at index i is the star tagged i.
    std::optional<QList<QPointer<ui::ImageView>>> starImageViews;
    const QImage deselectedStarImage;
    const QImage selectedStarImage;
    // Not owned: the delegate unsets itself before it goes.
    StarEvaluationViewDelegate *delegate = nullptr;

    // A tap on a star; `sender` carries the star's tag.
    void starSelected(QWidget *sender);
    void selectStar(QWidget *sender);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void connectStars();
    int shownStars() const;

    int focusedStar = 0; // the star Space chooses
    bool keyboardUsed = false;
};
