#include "platform/camera/media_framework.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// In a process of its own: GStreamer is not initialised before the test starts.
TEST(MediaFramework, EveryCallerWaitsForTheStartupThread)
{
    ASSERT_FALSE(gst_is_initialized());
    vidora::camera::startMediaFramework();
    std::atomic<int> readyOnReturn{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 4; ++i) {
        callers.emplace_back([&readyOnReturn] {
            vidora::camera::ensureMediaFramework();
            if (gst_is_initialized())
                ++readyOnReturn;
        });
    }
    for (std::thread &caller : callers)
        caller.join();
    EXPECT_EQ(readyOnReturn.load(), 4);

    // The registry is there: an element of a core plug-in can be made at once.
    GstElement *queue = gst_element_factory_make("queue", nullptr);
    ASSERT_NE(queue, nullptr);
    gst_object_unref(queue);
    // Starting again changes nothing.
    vidora::camera::startMediaFramework();
    vidora::camera::ensureMediaFramework();
}

} // namespace
