/*
 * Runs the pick in steps. viewDidAppear opens a file dialog unless an image is loaded or the end
 * was reported. The dialog's choice reaches pickFile on a later turn, and pickFile either reports
 * the image at once or loads it into the crop view and enables Choose. Choose, cancel, the
 * dialog's rejection and the Escape and Return keys all end in finish or cancel. Both check the
 * shared reported flag, so the delegate hears at most once.
 */
#include "ImagePicker.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcImagePicker, "lumquist.ui.imagepicker")

namespace ui {

namespace {

// Lists every format this Qt build can read, as in "Images (*.png *.jpg)".
QString imageFilter() {
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    return QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
}

// The pictures folder when there is one, else the home folder. The dialog reads a folder that
// does not exist as a file name to type, so only an existing one is handed to it.
QString startFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

} // namespace

ImagePicker::ImagePicker(QObject *parent) : ViewController(parent) {
    modalPresentationStyle = ModalPresentationStyle::OverCurrentContext;
}

ImagePicker::~ImagePicker() {
    // A dialog still open is disconnected and closed, so it signals nothing to the picker being
    // destroyed.
    closeFileDialog();
}

void ImagePicker::loadView() {
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("imagePicker"));
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Qt::black);
    view->setPalette(palette);
    auto *layout = new QVBoxLayout(view);
    crop = new ImageCropView(view);
    layout->addWidget(crop, 1);
    auto *buttons = new QHBoxLayout;
    cancelButton = new QPushButton(QStringLiteral("Cancel"), view);
    chooseButton = new QPushButton(QStringLiteral("Choose"), view);
    chooseButton->setEnabled(false);
    buttons->addWidget(cancelButton);
    buttons->addStretch(1);
    buttons->addWidget(chooseButton);
    layout->addLayout(buttons);
    connect(cancelButton, &QPushButton::clicked, this, &ImagePicker::cancel);
    connect(chooseButton, &QPushButton::clicked, this, &ImagePicker::choose);
    view->installEventFilter(this);
    view->setFocusPolicy(Qt::StrongFocus);
    setView(view);
}

ImageCropView *ImagePicker::cropView() {
    // view() is called so that loadView has made crop before it is returned.
    view();
    return crop;
}

void ImagePicker::viewDidAppear(bool) {
    // Once an image is loaded or a result reported, appearing again does not reopen the dialog.
    if (crop->image().isNull() && !reported)
        askForFile();
}

void ImagePicker::askForFile() {
    // Any earlier dialog is disconnected and closed first, so only one can deliver a file.
    closeFileDialog();
    fileDialog =
        new QFileDialog(view()->window(), QStringLiteral("Choose a Photo"), startFolder(), imageFilter());
    // The dialog deletes itself on close; fileDialog is a QPointer, so it reads null afterwards.
    fileDialog->setAttribute(Qt::WA_DeleteOnClose);
    fileDialog->setFileMode(QFileDialog::ExistingFile);
    // Queued: the dialog has closed by the time the file is read.
    connect(fileDialog, &QFileDialog::fileSelected, this, &ImagePicker::pickFile, Qt::QueuedConnection);
    connect(fileDialog, &QFileDialog::rejected, this, &ImagePicker::cancel);
    fileDialog->open();
}

void ImagePicker::closeFileDialog() {
    if (!fileDialog)
        return;
    // Disconnected before closing, since closing a dialog can emit rejected, which would report a
    // cancel.
    fileDialog->disconnect(this);
    fileDialog->close();
}

void ImagePicker::pickFile(const QString &path) {
    closeFileDialog();
    QImageReader reader(path);
    reader.setAutoTransform(true); // upright as the camera held it
    const QImage image = reader.read();
    if (image.isNull()) {
        qCWarning(lcImagePicker) << "not an image:" << path << reader.errorString();
        // An unreadable file ends the pick with both images empty, not as a cancel.
        finish({});
        return;
    }
    if (!allowsEditing) {
        finish({image, std::nullopt});
        return;
    }
    cropView()->setImage(image);
    chooseButton->setEnabled(true);
    chooseButton->setDefault(true);
    // Focus on the view lets the event filter see Return and Escape.
    view()->setFocus();
}

void ImagePicker::choose() {
    // Does nothing before an image is loaded, so Return then reports nothing.
    if (crop && !crop->image().isNull())
        finish({crop->image(), crop->croppedImage()});
}

void ImagePicker::cancel() {
    closeFileDialog();
    if (reported)
        return;
    reported = true;
    if (delegate)
        delegate->imagePickerDidCancel(*this);
}

void ImagePicker::finish(const PickedMedia &media) {
    if (reported)
        return;
    reported = true;
    if (delegate)
        delegate->imagePickerDidFinishPicking(*this, media);
}

bool ImagePicker::eventFilter(QObject *watched, QEvent *event) {
    // Only key presses on the loaded view itself are handled here; everything else goes to the
    // base filter.
    if (isViewLoaded() && watched == view() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            cancel();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            return true;
        }
    }
    return ViewController::eventFilter(watched, event);
}

} // namespace ui
