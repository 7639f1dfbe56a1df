/*
 * Draws the camera's test picture from nothing but a size and a frame number, and turns control
 * names and ids into keys and table indexes. For each frame layoutFor() places the moving bar and
 * the digits once, then renderRow() computes one row of luma and halved chroma at a time.
 * renderPlanar422() has the rows written straight into the caller's planes, while renderYuyv()
 * interleaves them from scratch rows. No state is kept between calls, so frames can be rendered in
 * any order.
 */
#include "uvc_model.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace uvcemu {

// A run of other characters only sets `gap`; the underscore is written when a letter or digit
// follows, so none leads or trails. "Exposure (Absolute)" gives "exposure_absolute". `size` must
// be at least 1 for the terminator.
void controlKey(const char *name, char *out, size_t size)
{
    size_t i = 0;
    bool gap = false;
    // One pass can write two characters and the terminator must still fit: with size 8 the loop
    // ends once i reaches 6.
    for (const char *p = name; *p && i + 2 < size; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (std::isalnum(c)) {
            if (gap && i > 0)
                out[i++] = '_';
            out[i++] = char(std::tolower(c));
            gap = false;
        } else {
            gap = true;
        }
    }
    out[i] = '\0';
}

int controlIndex(uint32_t id)
{
    for (int i = 0; i < kControlCount; ++i)
        if (kControls[i].id == id)
            return i;
    return -1;
}

namespace {

struct Yuv
{
    uint8_t y, cb, cr;
};

// 75 % colour bars, BT.601 limited range.
constexpr Yuv kBars[8] = {{180, 128, 128}, {162, 44, 142}, {131, 156, 44}, {112, 72, 58},
                          {84, 184, 198},  {65, 100, 212}, {35, 212, 114}, {16, 128, 128}};

// Segments a-g of a seven-segment digit, bit 0 = a.
constexpr uint8_t kDigitSegments[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};

struct Layout
{
    uint32_t barX0, barX1;     // the moving bar
    uint32_t boxX1, boxY1;     // the counter's black box, from (0, 0)
    uint32_t digitW, digitH, thick, margin;
    uint32_t digits[2];
};

Layout layoutFor(uint32_t w, uint32_t h, uint32_t k)
{
    Layout l{};
    const uint32_t phase = k % kPictureCycle;
    // Kept even because pixels are drawn in pairs: 1280 / 24 = 53 becomes 52.
    const uint32_t barW = std::max<uint32_t>(8, (w / 24) & ~1u);
    // Phase 0 touches the left edge and phase 59 the right one: at width 640 the bar is 26 wide
    // and ends its run at 614.
    l.barX0 = phase * (w - barW) / (kPictureCycle - 1);
    l.barX1 = l.barX0 + barW;
    l.digitH = std::max<uint32_t>(10, h / 6);
    l.digitW = l.digitH / 2;
    l.thick = std::max<uint32_t>(2, l.digitH / 10);
    l.margin = l.thick * 2;
    l.boxX1 = l.margin * 3 + l.digitW * 2;
    l.boxY1 = l.margin * 2 + l.digitH;
    l.digits[0] = phase / 10;
    l.digits[1] = phase % 10;
    return l;
}

// Whether (x, y), relative to a digit's top left corner, lies on one of its lit segments.
bool onSegment(const Layout &l, uint32_t digit, uint32_t x, uint32_t y)
{
    const uint8_t s = kDigitSegments[digit];
    const uint32_t w = l.digitW, h = l.digitH, t = l.thick, mid = h / 2;
    const bool top = y < t, middle = y >= mid - t / 2 && y < mid - t / 2 + t, bottom = y >= h - t;
    const bool left = x < t, right = x >= w - t;
    const bool upper = y < mid, lower = y >= mid;
    return ((s & 0x01) && top) || ((s & 0x40) && middle) || ((s & 0x08) && bottom) ||
           ((s & 0x02) && right && upper) || ((s & 0x04) && right && lower) ||
           ((s & 0x20) && left && upper) || ((s & 0x10) && left && lower);
}

inline uint8_t clampByte(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// A hash of position and frame number, giving -7 to 8. It takes k itself, not the phase, so the
// noise does not restart with the picture cycle.
inline int noise(uint32_t x, uint32_t y, uint32_t k)
{
    uint32_t n = x * 73856093u ^ y * 19349663u ^ k * 83492791u;
    n ^= n >> 13;
    n *= 0x5bd1e995u;
    n ^= n >> 15;
    return int(n & 15u) - 7;
}

// One row: luma for every pixel, chroma for every pair.
void renderRow(const Layout &l, uint32_t w, uint32_t h, uint32_t k, uint32_t y, uint8_t *luma, uint8_t *cb,
               uint8_t *cr)
{
    // Runs from -20 in the top row to 19 in the bottom one.
    const int ramp = int(y * 40 / h) - 20;
    const bool inBox = y < l.boxY1;
    // Wraps around above the margin; inDigitRows tests y first.
    const uint32_t digitY = y - l.margin;
    const bool inDigitRows = inBox && y >= l.margin && digitY < l.digitH;
    // Two pixels share one chroma sample, so w must be even or luma[x + 1] would pass the end of
    // the row.
    for (uint32_t x = 0; x < w; x += 2) {
        Yuv c = kBars[x * 8 / w];
        int y0 = c.y + ramp + noise(x, y, k);
        int y1 = c.y + ramp + noise(x + 1, y, k);
        if (x >= l.barX0 && x < l.barX1) {
            c = {235, 128, 128};
            y0 = y1 = 235;
        }
        // Drawn after the bar, so the number stays readable while the bar passes behind it.
        if (inBox && x < l.boxX1) {
            c = {16, 128, 128};
            y0 = y1 = 16;
            if (inDigitRows) {
                for (int d = 0; d < 2; ++d) {
                    const uint32_t dx = l.margin + uint32_t(d) * (l.digitW + l.margin);
                    if (x >= dx && x < dx + l.digitW && onSegment(l, l.digits[d], x - dx, digitY))
                        y0 = y1 = 235;
                }
            }
        }
        luma[x] = clampByte(y0);
        luma[x + 1] = clampByte(y1);
        cb[x / 2] = c.cb;
        cr[x / 2] = c.cr;
    }
}

} // namespace

void renderPlanar422(uint32_t width, uint32_t height, uint32_t k, uint8_t *y, uint8_t *cb, uint8_t *cr)
{
    const Layout l = layoutFor(width, height, k);
    for (uint32_t row = 0; row < height; ++row)
        renderRow(l, width, height, k, row, y + size_t(row) * width, cb + size_t(row) * width / 2,
                  cr + size_t(row) * width / 2);
}

void renderYuyv(uint32_t width, uint32_t height, uint32_t k, uint8_t *out)
{
    const Layout l = layoutFor(width, height, k);
    // One row at a time through small scratch rows (4K wide at most).
    uint8_t luma[4096], cb[2048], cr[2048];
    // Bounds the scratch rows; the output stride below still uses the full width.
    const uint32_t w = std::min<uint32_t>(width, 4096);
    for (uint32_t row = 0; row < height; ++row) {
        renderRow(l, w, height, k, row, luma, cb, cr);
        uint8_t *o = out + size_t(row) * width * 2;
        for (uint32_t x = 0; x < w; x += 2) {
            o[x * 2] = luma[x];
            o[x * 2 + 1] = cb[x / 2];
            o[x * 2 + 2] = luma[x + 1];
            o[x * 2 + 3] = cr[x / 2];
        }
    }
}

} // namespace uvcemu
