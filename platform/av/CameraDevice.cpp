/*
 * Chooses and builds the camera: a source named in the environment, else the first V4L2 device,
 * else the installed sample video. A source path becomes a V4L2 device when it is not a regular
 * file and a file camera otherwise. The base class also holds the zoom factor and a try-lock
 * guarding changes to it; the factor is atomic so the capture thread can read it while the main
 * thread sets it.
 */
#include "CameraDevice.h"

#include "AvLogging.h"
#include "FileCameraDevice.h"
#include "V4l2CameraDevice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

CameraDevice::CameraDevice(QString name, double maxZoomFactor)
    : m_name(std::move(name)), m_maxZoomFactor(maxZoomFactor) {}

CameraDevice::~CameraDevice() = default;

std::shared_ptr<CameraDevice> CameraDevice::defaultDevice() {
    // A source chosen in the environment is final: when it is unusable the answer is null, with no
    // fallback to a V4L2 device or the sample.
    if (const QString source = qEnvironmentVariable("LUMQUIST_CAMERA"); !source.isEmpty())
        return CameraDevice::deviceForSource(source);

    if (auto camera = V4l2CameraDevice::firstCamera())
        return camera;
    const QString sample = CameraDevice::sampleVideoPath();
    if (sample.isEmpty()) {
        qCWarning(lcAv) << "no camera, and the sample video is not installed";
        return nullptr;
    }
    return FileCameraDevice::create(sample);
}

std::shared_ptr<CameraDevice> CameraDevice::deviceForSource(const QString &source) {
    const QFileInfo info(source);
    if (!info.exists()) {
        qCWarning(lcAv) << "camera source not found:" << source;
        return nullptr;
    }
    // Anything that is not a regular file (a character device) can only be a V4L2 camera.
    if (!info.isFile())
        return V4l2CameraDevice::create(info.absoluteFilePath());
    return FileCameraDevice::create(info.absoluteFilePath());
}

QString CameraDevice::sampleVideoPath() {
    // Without an application object there is no program directory to search from.
    if (!QCoreApplication::instance())
        return {};
    // Installed: <prefix>/bin/lumquist and <prefix>/share/lumquist/; built: beside the program.
    const QDir programDir(QCoreApplication::applicationDirPath());
    // Tried in order: the installed data directory reached from the program's bin directory, then
    // the program's own directory; the first regular file wins, returned as its canonical path.
    for (const QString &candidate :
         {programDir.filePath(QStringLiteral("../" LUMQUIST_INSTALL_DATADIR "/" LUMQUIST_SAMPLE_VIDEO)),
          programDir.filePath(QStringLiteral(LUMQUIST_SAMPLE_VIDEO))})
        if (QFileInfo(candidate).isFile())
            return QFileInfo(candidate).canonicalFilePath();
    return {};
}

void CameraDevice::setVideoZoomFactor(double factor) {
    if (!m_locked.load()) {
        qCWarning(lcAv) << "zoom set without the configuration lock; ignored";
        return;
    }
    // Written as a negated range test so NaN is refused as well; with a maximum of 4.0, factors
    // 0.5, 4.5 and NaN are ignored while 1.0 and 4.0 are stored.
    if (!(factor >= 1.0 && factor <= m_maxZoomFactor)) {
        qCWarning(lcAv) << "zoom factor" << factor << "outside 1 ..." << m_maxZoomFactor << "; ignored";
        return;
    }
    m_zoomFactor.store(factor);
}

std::optional<QString> CameraDevice::lockForConfiguration() {
    // exchange sets the flag and returns its old value in one atomic step, so of two callers
    // racing for the lock only one gets nullopt.
    if (m_locked.exchange(true))
        return QStringLiteral("The camera %1 is already locked for configuration.").arg(m_name);
    return std::nullopt;
}

void CameraDevice::unlockForConfiguration() {
    m_locked.store(false);
}
