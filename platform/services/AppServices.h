#pragma once

// The app services: the one configuration call, made before anything uses them. It starts the
// usage-analytics client, installs the crash-report handler and readies the remote-configuration
// client (which loads the values that were active when the app last ran).
class AppServices {
public:
    static void configure();
    static bool isConfigured();
};
