// The GStreamer handles: however a reference was obtained, the object is finalised
// exactly when the last of its owners lets go.

#include "platform/camera/gst/gst_camera_controller.h"
#include "platform/camera/gst/gst_handles.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace vidora::camera::gst;

namespace {

using Owners = std::vector<std::shared_ptr<void>>;

template<typename Handle>
std::shared_ptr<void> owner(Handle handle)
{
    return std::make_shared<Handle>(std::move(handle));
}

// Sets *finalised once GLib finalises `object`.
void watch(gpointer object, bool *finalised)
{
    g_object_weak_ref(
        G_OBJECT(object), [](gpointer flag, GObject *) { *static_cast<bool *>(flag) = true; }, finalised);
}

ElementPtr makeQueue()
{
    return adoptFloating(gst_element_factory_make("queue", nullptr));
}

struct WrapCase
{
    const char *name;
    // Makes the watched object, wraps it as the case says and answers its owners.
    std::function<Owners(bool *finalised)> make;
};

void PrintTo(const WrapCase &c, std::ostream *os)
{
    *os << c.name;
}

class GstHandleTest : public ::testing::TestWithParam<WrapCase>
{
protected:
    static void SetUpTestSuite() { gst_init(nullptr, nullptr); }
};

TEST_P(GstHandleTest, ObjectIsFinalisedWhenItsLastOwnerGoes)
{
    bool finalised = false;
    Owners owners = GetParam().make(&finalised);
    ASSERT_FALSE(owners.empty());
    while (owners.size() > 1) {
        owners.erase(owners.begin());
        EXPECT_FALSE(finalised) << owners.size() << " owners left";
    }
    owners.clear();
    EXPECT_TRUE(finalised);
}

INSTANTIATE_TEST_SUITE_P(
    WrapKinds, GstHandleTest,
    ::testing::Values(
        WrapCase{"floating_element_adopted",
                 [](bool *f) {
                     ElementPtr e = makeQueue();
                     watch(e.get(), f);
                     return Owners{owner(e)};
                 }},
        WrapCase{"lent_object_retained",
                 [](bool *f) {
                     ElementPtr e = makeQueue();
                     watch(e.get(), f);
                     return Owners{owner(retain(e.get())), owner(e)};
                 }},
        WrapCase{"copied_handle",
                 [](bool *f) {
                     ElementPtr e = makeQueue();
                     watch(e.get(), f);
                     ElementPtr copy = e;
                     return Owners{owner(e), owner(copy)};
                 }},
        WrapCase{"full_reference_adopted",
                 [](bool *f) {
                     ElementPtr pipeline = adoptFloating(gst_pipeline_new(nullptr));
                     BusPtr bus = adopt(gst_element_get_bus(pipeline.get()));
                     watch(bus.get(), f);
                     return Owners{owner(pipeline), owner(bus)};
                 }},
        WrapCase{"element_added_to_bin",
                 [](bool *f) {
                     ElementPtr pipeline = adoptFloating(gst_pipeline_new(nullptr));
                     ElementPtr e = makeQueue();
                     watch(e.get(), f);
                     EXPECT_TRUE(addToBin(GST_BIN(pipeline.get()), e));
                     return Owners{owner(e), owner(pipeline)};
                 }},
        WrapCase{"pipeline_holding_added_elements",
                 [](bool *f) {
                     ElementPtr pipeline = adoptFloating(gst_pipeline_new(nullptr));
                     watch(pipeline.get(), f);
                     EXPECT_TRUE(addToBin(GST_BIN(pipeline.get()), makeQueue(), makeQueue()));
                     return Owners{owner(pipeline)};
                 }},
        WrapCase{"source_of_an_adopted_message",
                 [](bool *f) {
                     ElementPtr e = makeQueue();
                     watch(e.get(), f);
                     MessagePtr eos = adopt(gst_message_new_eos(GST_OBJECT(e.get())));
                     return Owners{owner(e), owner(eos)};
                 }}),
    [](const ::testing::TestParamInfo<WrapCase> &row) { return std::string(row.param.name); });

} // namespace

// The MJPEG decoder: the cheaper one by default; VIDORA_MJPEG_DECODER picks the other one
// when it is installed, and anything else falls back to the default.
TEST(MjpegDecoder, DefaultUnlessAnInstalledDecoderIsAskedFor)
{
    gst_init(nullptr, nullptr);
    const QByteArray saved = qgetenv("VIDORA_MJPEG_DECODER");
    const auto restore = qScopeGuard([&] {
        if (saved.isNull())
            qunsetenv("VIDORA_MJPEG_DECODER");
        else
            qputenv("VIDORA_MJPEG_DECODER", saved);
    });
    qunsetenv("VIDORA_MJPEG_DECODER");
    EXPECT_EQ(mjpegDecoder(), QByteArray(kDefaultMjpegDecoder));
    for (const char *name : {"jpegdec", "avdec_mjpeg"}) {
        qputenv("VIDORA_MJPEG_DECODER", name);
        EXPECT_EQ(mjpegDecoder(), QByteArray(name));
    }
    for (const char *name : {"videotestsrc", "nosuchdecoder", ""}) {
        qputenv("VIDORA_MJPEG_DECODER", name);
        EXPECT_EQ(mjpegDecoder(), QByteArray(kDefaultMjpegDecoder)) << name;
    }
}
