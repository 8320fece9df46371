/*
 * Maps layout names to builders, so views named after their class can build their own content.
 */
#include "Nibs.h"

#include "ui_StarEvaluationView.h"

#include <QHash>

#include <functional>

namespace {

template <class Form> QWidget *build(QWidget *owner) {
    auto *root = new QWidget(owner);
    Form().setupUi(root);
    return root;
}

} // namespace

QWidget *instantiateNib(const QString &name, QWidget *owner) {
    static const QHash<QString, std::function<QWidget *(QWidget *)>> nibs{
        {QStringLiteral("StarEvaluationView"), &build<Ui::StarEvaluationView>},
    };
    const auto nib = nibs.constFind(name);
    // An unknown name gives null; adding a layout means adding its entry to the table.
    return nib == nibs.cend() ? nullptr : (*nib)(owner);
}
