#pragma once

#include <QString>

namespace vidora {

// The directories the application reads and writes, from QStandardPaths.
namespace Paths {
QString documentsDirectory();          // log files live under <documents>/app_logs
QString applicationSupportDirectory(); // the media folder lives under it
QString cacheDirectory();
} // namespace Paths

} // namespace vidora
