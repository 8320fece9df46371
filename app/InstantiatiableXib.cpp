#include "InstantiatiableXib.h"

#include "Nibs.h"

#include <QLoggingCategory>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcXib, "lumquist.xib")

InstantiatiableXib::InstantiatiableXib(QWidget *parent) : QWidget(parent) {}

QWidget *InstantiatiableXib::loadViewFromNib() {
    QString name = QString::fromLatin1(metaObject()->className());
    name = name.mid(name.lastIndexOf(QLatin1Char(':')) + 1); // without a namespace
    QWidget *root = instantiateNib(name, this);
    if (!root)
        qCWarning(lcXib) << "no layout" << name;
    return root;
}

void InstantiatiableXib::xibSetup() {
    view = loadViewFromNib();
    if (!view)
        return;
    view->setGeometry(rect());
    // The layout keeps the root on the view's bounds through every later size change.
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(view);
}
