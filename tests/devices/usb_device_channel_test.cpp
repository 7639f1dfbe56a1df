#include "event_loop.h"

#include "devices/usb_device.h"
#include "devices/usb_device_channel.h"
#include "devices/usb_device_service.h"

#include "channel/binary_messenger.h"
#include "channel/method_channel.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace vidora;
using channel::StringMap;
using channel::Value;
using channel::ValueList;
using vidora::test::spinUntil;

namespace {

// The native side of the "portwatch" channel, played by the test.
class UsbDeviceChannelTest : public ::testing::Test
{
protected:
    UsbDeviceChannelTest()
        : client(messengers.applicationEnd(), [] { return qint64(1734270000123); })
        , native(messengers.nativeEnd(), QStringLiteral("portwatch"))
    {
    }

    // Sends a call from the native side and waits for the application's reply.
    channel::MethodResponse call(const QString &method, const Value &arguments)
    {
        std::optional<channel::MethodResponse> response;
        native.invokeMethod(method, arguments, [&](channel::MethodResponse r) { response = std::move(r); });
        EXPECT_TRUE(spinUntil([&] { return response.has_value(); }));
        return response.value_or(channel::MethodResponse{});
    }

    channel::MessengerPair messengers;
    UsbDeviceChannel client;
    channel::MethodChannel native;
};

TEST_F(UsbDeviceChannelTest, EventsAreEnrichedAndReachEveryListener)
{
    std::vector<Value> first, third;
    client.addUsbEventListener([&](const Value &v) { first.push_back(v); });
    client.addUsbEventListener([](const Value &) { throw std::runtime_error("listener failed"); });
    client.addUsbEventListener([&](const Value &v) { third.push_back(v); });

    const StringMap record{{"deviceId", "1133-2085-ABC"}, {"type", "camera-ish"}, {"deviceType", "camera"}};
    const channel::MethodResponse response = call("usbDeviceAdded", record);
    EXPECT_EQ(response.kind, channel::MethodResponse::Kind::Success);
    EXPECT_TRUE(response.result.isNull());

    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(third.size(), 1u); // the throwing listener did not stop delivery
    const StringMap expected{{"deviceId", "1133-2085-ABC"}, {"type", "deviceAdded"}, {"deviceType", "camera"},
                             {"timestamp", 1734270000.123}};
    EXPECT_EQ(first[0], Value(expected));
    EXPECT_EQ(UsbEvent::fromValue(first[0]), (UsbEvent{UsbEventType::deviceAdded, "1133-2085-ABC"}));

    // A list argument reaches the listeners unchanged.
    const ValueList list{Value("a"), Value(1)};
    call("usbDeviceRemoved", list);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1], Value(list));
}

TEST_F(UsbDeviceChannelTest, OtherCallsAreAnsweredWithNull)
{
    int statusCalls = 0;
    client.addDeviceStatusListener([&](const Value &) { ++statusCalls; });
    for (const char *method : {"deviceStatusChanged", "somethingNew"}) {
        const channel::MethodResponse response = call(method, StringMap{{"deviceId", Value("x")}});
        EXPECT_EQ(response.kind, channel::MethodResponse::Kind::Success) << method;
        EXPECT_TRUE(response.result.isNull()) << method;
    }
    EXPECT_EQ(statusCalls, 1);
}

TEST_F(UsbDeviceChannelTest, RequestsReachThePlugin)
{
    native.setMethodCallHandler([](const channel::MethodCall &c, channel::MethodResult result) {
        if (c.method == "getInsertedUsbDevices")
            result.success(ValueList{StringMap{{"deviceId", "1-2"}, {"deviceType", "camera"}, {"productName", "Cam"}},
                                     StringMap{{"deviceId", "3-4"}, {"deviceType", "keyboard"}}});
        else if (c.method == "closeUsbDevice")
            result.success(c.arguments == Value(StringMap{{"deviceId", Value("3-4")}}));
        else
            result.notImplemented();
    });
    UsbDeviceService service(client);
    service.setRequiredDevices({{0, 0}});

    std::optional<std::vector<UsbDevice>> cameras;
    std::optional<bool> closed;
    const UsbDevice keyboard = UsbDevice::fromValue(StringMap{{"deviceId", "3-4"}, {"deviceType", "keyboard"}});
    auto run = [&]() -> QCoro::Task<> {
        cameras = co_await service.getCameraDevices();
        closed = co_await service.closeDevice(keyboard);
    };
    auto task = run();
    ASSERT_TRUE(spinUntil([&] { return closed.has_value(); }));
    ASSERT_TRUE(cameras.has_value());
    ASSERT_EQ(cameras->size(), 1u);
    EXPECT_EQ(cameras->front().deviceId, "1-2");
    EXPECT_TRUE(*closed);
}

} // namespace
