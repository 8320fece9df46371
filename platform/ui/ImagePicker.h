#pragma once

#include "ImageCropView.h"
#include "ImagePickerDelegate.h"
#include "ViewController.h"

#include <QFileDialog>
#include <QPointer>
#include <QPushButton>

namespace ui {

// Picks a photo from the user's files. Once presented it asks for an image file; with editing
// allowed, the image is then shown for cropping before it is chosen. The result, or the cancel,
// goes to the delegate once. Presented over the current screen, which stays beneath it.
class ImagePicker : public ViewController {
    Q_OBJECT
public:
    explicit ImagePicker(QObject *parent = nullptr);
    ~ImagePicker() override;

    bool allowsEditing = false;
    // Not owned: must outlive the picker.
    ImagePickerDelegate *delegate = nullptr;

    // The file the user chose: read, then shown for cropping when editing is allowed, else
    // reported at once.
    void pickFile(const QString &path);
    // Reports the image, cropped as the crop view shows it.
    void choose();
    void cancel();

    ImageCropView *cropView();

protected:
    void loadView() override;
    void viewDidAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void askForFile();
    void closeFileDialog();
    void finish(const PickedMedia &media);

    QPointer<QFileDialog> fileDialog;
    ImageCropView *crop = nullptr;
    QPushButton *chooseButton = nullptr;
    QPushButton *cancelButton = nullptr;
    bool reported = false;
};

} // namespace ui
