#pragma once

// Simulated USB cameras for machines without one. Each camera is numbered from 1 and
// reported with its own location; cameras can be plugged and unplugged while the
// application runs. They are named "Vidora Virtual Camera <n>", or all by one given
// product name, as several units of one model are. The camera component lists a matching
// test-pattern capture device for each (same vendor, product and location).

#include "../../usb_backend.h"

#include <map>

namespace vidora::portwatch {

class VirtualUsbBackend : public UsbBackend
{
    Q_OBJECT
public:
    static constexpr int kMaxCameras = 15;
    static constexpr std::int64_t kVendorId = 0x1209;
    static constexpr std::int64_t kProductId = 0x5643;

    // `productName`: the name every camera reports; empty: "Vidora Virtual Camera <n>".
    explicit VirtualUsbBackend(int cameras = 0, QString productName = {}, QObject *parent = nullptr);

    QString name() const override { return QStringLiteral("virtual"); }
    bool start(Listener listener) override;

    // The control interface. plugCamera() attaches the lowest free number and answers it
    // (0 when all kMaxCameras are attached); unplugCamera() answers false for a number
    // that is not attached. Notices reach the plug-in from the event loop.
    int plugCamera();
    bool unplugCamera(int number);
    std::vector<int> pluggedCameras() const;

    // The properties a simulated camera reports.
    static PropertyMap cameraProperties(int number, const QString &productName = {});

private:
    EntryPtr makeEntry(int number) const;
    void notify(bool added, EntryPtr entry);

    int initialCameras_;
    QString productName_;
    bool started_ = false;
    Listener listener_;
    std::map<int, EntryPtr> cameras_;
};

} // namespace vidora::portwatch
