#pragma once

#include <QLoggingCategory>

namespace vidora::channel {

// The channel's own diagnostics (corrupt messages, double replies). They go through
// Qt's message handler, which the application routes into its log file; the channel
// keeps no logger of its own, since it is linked into the plug-in library as well.
Q_DECLARE_LOGGING_CATEGORY(lcChannel)

} // namespace vidora::channel
