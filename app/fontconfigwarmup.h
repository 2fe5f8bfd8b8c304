#pragma once
// Fontconfig reads the system's font configuration (every file of
// /etc/fonts/conf.d) the first time any window measures a text: about a
// quarter of the start-up's work, once per process. FontconfigWarmUp reads
// it on a second thread while the application object connects to the
// display and waits for the display server's answers, so that the windows
// are built on a configuration already read. (The scheduler may keep a new
// thread on its parent's processor until the parent first waits: without a
// display server to wait for, as on the offscreen platform, the two may take
// their turns and gain nothing.)

#include <thread>

namespace app {

class FontconfigWarmUp
{
public:
    // Starts reading the configuration. Before the application object: the
    // display connection is what it overlaps with.
    FontconfigWarmUp();
    // Waits until it is read: call before the first window is made.
    void wait();
    ~FontconfigWarmUp();

    FontconfigWarmUp(const FontconfigWarmUp &) = delete;
    FontconfigWarmUp &operator=(const FontconfigWarmUp &) = delete;

private:
    std::thread m_reader;
};

} // namespace app
