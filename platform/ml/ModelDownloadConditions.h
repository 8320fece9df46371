#pragma once

// When a model may be downloaded. A desktop has neither a metered mobile network nor a background
// download service, so the values are kept for the callers and read by nothing.
struct ModelDownloadConditions {
    bool allowsCellularAccess = false;
    bool allowsBackgroundDownloading = false;
};
