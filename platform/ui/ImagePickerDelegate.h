#pragma once

#include <QImage>

#include <optional>

namespace ui {

class ImagePicker;

// What the user picked: the image as read, and the image as cropped when editing is allowed.
// None where there is nothing (a file that is no image).
struct PickedMedia {
    std::optional<QImage> originalImage;
    std::optional<QImage> editedImage;
};

// Told how picking ended. The picker stays on screen until the delegate dismisses it.
class ImagePickerDelegate {
public:
    virtual ~ImagePickerDelegate() = default;
    virtual void imagePickerDidCancel(ImagePicker &picker) = 0;
    virtual void imagePickerDidFinishPicking(ImagePicker &picker, const PickedMedia &media) = 0;
};

} // namespace ui
