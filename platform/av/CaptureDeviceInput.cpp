/*
 * Opens the camera once at creation, so an unusable camera shows as a null input with the error
 * set; that opened source goes to the first openSource() call, and later calls open fresh ones
 * from the device.
 */
#include "CaptureDeviceInput.h"

#include "CameraDevice.h"
#include "FrameSource.h"

std::shared_ptr<CaptureDeviceInput> CaptureDeviceInput::create(std::shared_ptr<CameraDevice> device,
                                                               QString &error) {
    if (!device) {
        error = QStringLiteral("no camera");
        return nullptr;
    }
    auto source = device->open(error);
    if (!source)
        return nullptr;
    return std::make_shared<CaptureDeviceInput>(std::move(device), std::move(source));
}

CaptureDeviceInput::CaptureDeviceInput(std::shared_ptr<CameraDevice> device,
                                       std::unique_ptr<FrameSource> source)
    : m_device(std::move(device)), m_source(std::move(source)) {}

CaptureDeviceInput::~CaptureDeviceInput() = default;

std::unique_ptr<FrameSource> CaptureDeviceInput::openSource(QString &error) {
    // Moving out empties m_source, so every later call falls through to open a new source from the
    // device.
    if (m_source)
        return std::move(m_source);
    return m_device->open(error);
}
