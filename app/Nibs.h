#pragma once

#include <QString>
#include <QWidget>

// The root of the layout file `name`.ui, built as a child of `owner`, whose outlets find its
// widgets by their names; none when the app has no layout of that name.
QWidget *instantiateNib(const QString &name, QWidget *owner);
