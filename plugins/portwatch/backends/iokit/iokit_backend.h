#pragma once

// USB devices from IOKit (macOS): matched and terminated notifications for
// "IOUSBDevice" through a notification port on the main run loop. Kept thin: it turns
// registry entries into RegistryEntry objects and nothing more.

#include "../../usb_backend.h"

#include <memory>

namespace vidora::portwatch {

class IOKitUsbBackend : public UsbBackend
{
    Q_OBJECT
public:
    explicit IOKitUsbBackend(QObject *parent = nullptr);
    ~IOKitUsbBackend() override;

    QString name() const override { return QStringLiteral("iokit"); }
    bool start(Listener listener) override;

    // Drains one notification iterator (from the notification callbacks).
    void drain(unsigned int iterator, bool added);

private:
    struct Native;
    std::unique_ptr<Native> native_;
    Listener listener_;
};

} // namespace vidora::portwatch
