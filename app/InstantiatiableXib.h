#pragma once

#include <QPointer>
#include <QWidget>

// A view whose content is the layout named after its class ("StarEvaluationView" for
// StarEvaluationView). A subclass calls xibSetup() at the end of its constructor: while the base
// is being constructed, the object does not know the subclass's name yet.
class InstantiatiableXib : public QWidget {
    Q_OBJECT
public:
    explicit InstantiatiableXib(QWidget *parent = nullptr);

    // The layout's root once loaded; a child of this view, which it fills.
    QPointer<QWidget> view;

    // The root of the layout named after this object's class, made with this view as its owner;
    // none when no such layout exists.
    QWidget *loadViewFromNib();

protected:
    void xibSetup();
};
