#include "app/fontconfigwarmup.h"

#include <fontconfig/fontconfig.h>

namespace app {

// FcInit loads the process's one configuration, safely from any thread; the
// font database's own FcInit then finds it loaded and returns at once.
FontconfigWarmUp::FontconfigWarmUp() : m_reader([] { FcInit(); }) { }

void FontconfigWarmUp::wait()
{
    if (m_reader.joinable())
        m_reader.join();
}

FontconfigWarmUp::~FontconfigWarmUp()
{
    wait();
}

} // namespace app
