#pragma once

#include "CameraAuthorization.h"
#include "CameraDevice.h"
#include "SpeechSynthesizer.h"
#include "TextRecognizer.h"
#include "TranslationKit.h"
#include "countRelevantAction.h"
#include "ui/Device.h"

#include <QUrl>

#include <functional>
#include <memory>

// What the screens use from outside themselves. The program builds one set and hands it to every
// screen through the storyboard's factories; a default set is the app's own (the on-device
// recognizer, the default camera, the permission page, the desktop's URL opener, the on-device
// translation kit). Tests hand a set of their own, so no test leaves anything behind for the next.
struct Services {
    std::function<std::shared_ptr<TextRecognizer>()> textRecognizer = &TextRecognizer::shared;
    CameraDevice::Provider cameraDevice = &CameraDevice::defaultDevice;
    TranslationKit::Provider translationKit = &TranslationKit::shared;
    CameraAuthorization::Prompt cameraPrompt = defaultCameraPrompt();
    std::function<void(const QUrl &)> openURL = defaultURLOpener();
    std::function<ui::Device::Idiom()> idiom = &ui::Device::idiom;
    // Where read-aloud text is played.
    SpeechSynthesizer::Output speechOutput = SpeechSynthesizer::Output::Device;
    // What this run has counted of the relevant action; the app's set shares the process's run.
    std::shared_ptr<RelevantActionRun> relevantActionRun = RelevantActionRun::ofThisProcess();

private:
    static CameraAuthorization::Prompt defaultCameraPrompt();
    static std::function<void(const QUrl &)> defaultURLOpener();
};
