#pragma once

// Readable channel values in GoogleTest's failure messages.

#include "channel/value.h"

#include <ostream>

namespace vidora::channel {

inline void PrintTo(const Value &value, std::ostream *os)
{
    *os << toDebugText(value).toStdString();
}

inline void PrintTo(const StringMap &map, std::ostream *os)
{
    *os << toDebugText(Value(map)).toStdString();
}

} // namespace vidora::channel
