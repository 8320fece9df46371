#include "ImageAssets.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWidgetViews, "lumquist.widgetkit.views")

namespace widgetkit {

ImageAssets &ImageAssets::shared() {
    static ImageAssets assets;
    return assets;
}

QImage ImageAssets::image(const QString &prefix, const QString &name) {
    const QString path = prefix + name;
    std::lock_guard lock(mutex);
    if (auto found = images.constFind(path); found != images.cend())
        return *found;
    QImage image;
    for (const QString &candidate : {path, path + QStringLiteral(".png")}) {
        if (QFileInfo(candidate).isFile() && image.load(candidate))
            break;
    }
    if (image.isNull())
        qCWarning(lcWidgetViews) << "no image asset" << name << "under" << prefix;
    else
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    images.insert(path, image);
    return image;
}

} // namespace widgetkit
