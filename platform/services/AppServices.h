#pragma once

// The app services: the one configuration call that starts the usage-analytics client (and, as
// they arrive, the other services) before anything uses them.
class AppServices {
public:
    static void configure();
    static bool isConfigured();
};
