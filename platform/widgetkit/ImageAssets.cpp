/*
 * Loads each image asset once per path and keeps it, with scaled copies kept apart, keyed by path
 * and pixel size; image and scaled both lock the one mutex before calling loaded, which does no
 * locking of its own. A missing asset is stored as a null image, so its warning is logged only on
 * the first lookup.
 */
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
    std::lock_guard lock(mutex);
    return loaded(prefix + name, prefix, name);
}

QImage ImageAssets::scaled(const QString &prefix, const QString &name, QSize pixels) {
    const QString path = prefix + name;
    std::lock_guard lock(mutex);
    const QPair<QString, QSize> key(path, pixels);
    // A hit returns at once, without touching the file or the map of loaded originals.
    if (auto found = scaledImages.constFind(key); found != scaledImages.cend())
        return *found;
    const QImage original = loaded(path, prefix, name);
    if (original.isNull() || pixels.isEmpty())
        return {};
    // A widget draws its few pictures at a few sizes; a size that keeps changing must not grow this
    // without end.
    if (scaledImages.size() >= 64)
        scaledImages.clear();
    // A size equal to the original's keeps it unscaled; a 64x64 asset asked for at 64x64 is stored
    // as it is.
    QImage result = original.size() == pixels
                        ? original
                        : original.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaledImages.insert(key, result);
    return result;
}

QImage ImageAssets::loaded(const QString &path, const QString &prefix, const QString &name) {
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
