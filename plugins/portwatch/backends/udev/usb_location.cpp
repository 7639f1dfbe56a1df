/*
 * Packs a bus number and a dotted port chain into one integer, or answers none when a part does
 * not fit.
 */
#include "usb_location.h"

#include <QStringList>

namespace vidora::portwatch {

std::optional<std::int64_t> usbLocationNumber(int busNumber, const QString &devpath)
{
    if (busNumber < 0 || busNumber > 255 || devpath.isEmpty())
        return std::nullopt;
    std::int64_t location = std::int64_t(busNumber) << 24;
    if (devpath == QLatin1String("0"))
        return location;
    const QStringList ports = devpath.split(QLatin1Char('.'));
    if (ports.size() > 6)
        return std::nullopt;
    // On bus 2, "1.3" becomes 0x02000000 | 0x00100000 | 0x00030000.
    int shift = 20;
    for (const QString &text : ports) {
        bool ok = false;
        const int port = text.toInt(&ok, 10);
        // toInt() accepts a leading plus, so that is refused by hand.
        if (!ok || port < 1 || port > 15 || text.startsWith(QLatin1Char('+')))
            return std::nullopt;
        location |= std::int64_t(port) << shift;
        shift -= 4;
    }
    return location;
}

} // namespace vidora::portwatch
