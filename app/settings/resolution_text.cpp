#include "resolution_text.h"

#include <cmath>
#include <numeric>

namespace vidora {

QString formatResolution(int width, int height)
{
    if (width < 1 || height < 1)
        return QStringLiteral("--");
    const double megapixels = double(width) * double(height) / 1e6;
    const int divisor = std::gcd(width, height);
    return QStringLiteral("%1MP %2:%3 (%4*%5)")
        .arg(megapixels, 0, 'f', 1)
        .arg(width / divisor)
        .arg(height / divisor)
        .arg(width)
        .arg(height);
}

QString aspectLabel(int width, int height)
{
    if (width < 1 || height < 1)
        return {};
    const double ratio = double(width) / height;
    if (std::abs(ratio - 4.0 / 3.0) < 0.05)
        return QStringLiteral("4:3");
    if (std::abs(ratio - 16.0 / 9.0) < 0.05)
        return QStringLiteral("16:9");
    if (std::abs(ratio - 1.0) < 0.05)
        return QStringLiteral("1:1");
    return QStringLiteral("%1:1").arg(ratio, 0, 'f', 2);
}

} // namespace vidora
