#pragma once

#include "CameraAuthorization.h"
#include "CameraDevice.h"
#include "ScanStore.h"
#include "SpeechSynthesizer.h"
#include "TextRecognizer.h"
#include "TranslationKit.h"
#include "countRelevantAction.h"
#include "ui/Device.h"

#include <QUrl>

#include <functional>
#include <memory>

// What the screens use from outside themselves. The program builds one set and hands it to its
// first screen; every screen hands its own set to the screens it creates. A default set is the
// app's own (the on-device recognizer, the default camera, the permission page, the desktop's URL
// opener and mail look-up, the on-device translation kit). Tests hand a set of their own to the
// screen they start from, so no test leaves anything behind for the next.
struct Services {
    // Opens a URL; `done` hears on the main queue whether a program took it.
    using URLOpener = std::function<void(const QUrl &, std::function<void(bool opened)> done)>;

    std::function<std::shared_ptr<TextRecognizer>()> textRecognizer = &TextRecognizer::shared;
    CameraDevice::Provider cameraDevice = &CameraDevice::defaultDevice;
    TranslationKit::Provider translationKit = &TranslationKit::shared;
    CameraAuthorization::Prompt cameraPrompt = defaultCameraPrompt();
    URLOpener openURL = defaultURLOpener();
    // Whether the desktop has a mail program; the answer comes on the main queue.
    std::function<void(std::function<void(bool)>)> canSendMail = defaultMailCheck();
    std::function<ui::Device::Idiom()> idiom = &ui::Device::idiom;
    // Where read-aloud text is played.
    SpeechSynthesizer::Output speechOutput = SpeechSynthesizer::Output::Device;
    // The storyboard the screens are made from.
    QString storyboard = QStringLiteral("Main");
    // What this run has counted of the relevant action; the app's set shares the process's run.
    std::shared_ptr<RelevantActionRun> relevantActionRun = RelevantActionRun::ofThisProcess();
    // Where Save puts scans; one per set, so one for the app's run.
    std::shared_ptr<ScanStore> scanStore = std::make_shared<ScanStore>();

private:
    static CameraAuthorization::Prompt defaultCameraPrompt();
    static URLOpener defaultURLOpener();
    static std::function<void(std::function<void(bool)>)> defaultMailCheck();
};
