#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace vidora::portwatch {

// The location number of a USB device as macOS forms it: the bus number in the top
// byte, then one 4-bit digit per port of the chain from the root hub down ("1-4" ->
// 0x01400000, "2-1.3" -> 0x02130000). `devpath` is the sysfs attribute ("4", "1.3";
// "0" for a root hub, which has no ports). None for a bus above 255, a port of 0 or
// above 15, a chain deeper than 6, or text that is not such a path.
std::optional<std::int64_t> usbLocationNumber(int busNumber, const QString &devpath);

} // namespace vidora::portwatch
