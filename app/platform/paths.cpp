/*
 * Answers the per-user documents, data and cache locations as QStandardPaths gives them; the
 * folders are not created here, and an undeterminable location comes back empty.
 */
#include "paths.h"

#include <QStandardPaths>

namespace vidora::Paths {

QString documentsDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString applicationSupportDirectory()
{
    // Linux: ~/.local/share/<org>/<app>; macOS: ~/Library/Application Support/<app>.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString cacheDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

} // namespace vidora::Paths
