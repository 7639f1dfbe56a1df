#include "media_framework.h"

#include "logging/startup_marks.h"

#include <gst/gst.h>

#include <mutex>
#include <thread>

namespace vidora::camera {

namespace {

std::once_flag g_initialised;

void initialise()
{
    // Concurrent callers wait here until the first one is done.
    std::call_once(g_initialised, [] {
        gst_init(nullptr, nullptr);
        markStartup(QStringLiteral("media framework ready"));
    });
}

// The thread that initialises at start. The runner waits for it before the log closes
// (waitForMediaFrameworkStart); should it not, it is joined when the process ends, so
// that nothing of GStreamer is torn down under it.
struct Starter
{
    std::thread thread;
    ~Starter()
    {
        if (thread.joinable())
            thread.join();
    }
};

Starter &starter()
{
    static Starter instance;
    return instance;
}

} // namespace

void startMediaFramework()
{
    static std::once_flag started;
    std::call_once(started, [] { starter().thread = std::thread(&initialise); });
}

void waitForMediaFrameworkStart()
{
    if (starter().thread.joinable())
        starter().thread.join();
}

void ensureMediaFramework()
{
    initialise();
}

QString mediaFrameworkVersion()
{
    // Needs no gst_init: the version of the library actually loaded.
    guint major = 0, minor = 0, micro = 0, nano = 0;
    gst_version(&major, &minor, &micro, &nano);
    QString text = QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(micro);
    if (nano > 0)
        text += QStringLiteral(".%1").arg(nano);
    return text;
}

} // namespace vidora::camera
