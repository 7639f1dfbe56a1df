#pragma once

#include <QString>

namespace vidora {

// "0.9MP 16:9 (1280*720)": megapixels with one decimal, the reduced ratio and the size;
// "--" when either side is below 1.
QString formatResolution(int width, int height);

// The aspect of a size: "4:3", "16:9" or "1:1" within 0.05 of that ratio, else the ratio
// with two decimals and ":1" ("2.37:1"); empty when either side is below 1.
QString aspectLabel(int width, int height);

} // namespace vidora
