#include "png_encoder.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

// How the encoder gets its speed: the image is cut into horizontal strips, and each strip
// is Paeth-filtered and deflated by libdeflate on the thread pool. libdeflate only makes
// complete streams (the last block is marked final and the bits end wherever that block
// ends), so every strip but the last is re-tailed after compression: its blocks are walked
// to find the final block's header and the exact end bit, the final flag is cleared, and an
// empty stored block is appended, which byte-aligns the strip. Those strips then follow one
// another as a single deflate stream, and the zlib trailer's Adler-32 is combined from the
// strips' own checksums.

namespace vidora::capture {

namespace {

// Rows below this many filtered bytes per strip are not worth a separate stream: each
// strip starts with an empty window, which costs a little size.
constexpr qsizetype MinStripBytes = 128 * 1024;

struct CompressorDeleter
{
    void operator()(libdeflate_compressor *c) const { libdeflate_free_compressor(c); }
};

void appendBigEndian(QByteArray &out, std::uint32_t value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

void appendChunk(QByteArray &out, const char type[4], const QByteArray &data)
{
    appendBigEndian(out, std::uint32_t(data.size()));
    const qsizetype typeAt = out.size();
    out.append(type, 4);
    out.append(data);
    const auto *crcStart = reinterpret_cast<const std::uint8_t *>(out.constData() + typeAt);
    appendBigEndian(out, libdeflate_crc32(0, crcStart, size_t(out.size() - typeAt)));
}

// One row filtered with Paeth: `out` gets the filter type byte, then the differences.
void paethRow(const std::uint8_t *cur, const std::uint8_t *prev, qsizetype rowBytes, int bpp, std::uint8_t *out)
{
    *out++ = 4;
    if (!prev) {
        // Above the image everything is zero: Paeth predicts the left neighbour.
        for (qsizetype i = 0; i < bpp; ++i)
            out[i] = cur[i];
        for (qsizetype i = bpp; i < rowBytes; ++i)
            out[i] = std::uint8_t(cur[i] - cur[i - bpp]);
        return;
    }
    // Left of the row: a = c = 0, so the prediction is the byte above.
    for (qsizetype i = 0; i < bpp; ++i)
        out[i] = std::uint8_t(cur[i] - prev[i]);
    for (qsizetype i = bpp; i < rowBytes; ++i) {
        const int a = cur[i - bpp];
        const int b = prev[i];
        const int c = prev[i - bpp];
        const int pa = std::abs(b - c);
        const int pb = std::abs(a - c);
        const int pc = std::abs(a + b - 2 * c);
        const int predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
        out[i] = std::uint8_t(cur[i] - predicted);
    }
}

// Reads a raw deflate stream bit by bit (least significant bit first, as deflate packs it).
class BitReader
{
public:
    BitReader(const std::uint8_t *data, size_t size) : m_data(data), m_bits(size * 8) {}

    bool has(size_t n) const { return m_pos + n <= m_bits; }
    size_t position() const { return m_pos; }

    // Up to 16 bits; the caller checks has(n) first.
    unsigned read(unsigned n)
    {
        const unsigned value = peek(n);
        m_pos += n;
        return value;
    }

    // Up to 16 bits; bits past the end read as zero.
    unsigned peek(unsigned n) const
    {
        std::uint32_t window = 0;
        const size_t byte = m_pos / 8;
        const size_t bytes = m_bits / 8;
        for (size_t k = 0; k < 3 && byte + k < bytes; ++k)
            window |= std::uint32_t(m_data[byte + k]) << (8 * k);
        return (window >> (m_pos % 8)) & ((1u << n) - 1);
    }

    void skip(size_t n) { m_pos += n; }
    void alignToByte() { m_pos = (m_pos + 7) / 8 * 8; }

private:
    const std::uint8_t *m_data;
    size_t m_bits;
    size_t m_pos = 0;
};

// A canonical Huffman code as a lookup table indexed by the next 15 stream bits.
class HuffmanTable
{
public:
    static constexpr unsigned MaxBits = 15;

    bool build(const std::uint8_t *lengths, int count)
    {
        std::array<int, MaxBits + 1> perLength{};
        for (int s = 0; s < count; ++s)
            ++perLength[lengths[s]];
        perLength[0] = 0;
        std::array<unsigned, MaxBits + 2> next{};
        unsigned code = 0;
        for (unsigned bits = 1; bits <= MaxBits; ++bits) {
            code = (code + unsigned(perLength[bits - 1])) << 1;
            next[bits] = code;
        }
        m_entries.assign(size_t(1) << MaxBits, Entry{});
        for (int s = 0; s < count; ++s) {
            const unsigned len = lengths[s];
            if (len == 0)
                continue;
            const unsigned c = next[len]++;
            if (c >= (1u << len))
                return false; // over-subscribed code
            unsigned reversed = 0;
            for (unsigned b = 0; b < len; ++b)
                reversed |= ((c >> b) & 1u) << (len - 1 - b);
            for (unsigned idx = reversed; idx < (1u << MaxBits); idx += 1u << len)
                m_entries[idx] = Entry{std::uint16_t(s), std::uint8_t(len)};
        }
        return true;
    }

    // The next symbol, or -1 where the stream holds no valid code.
    int decode(BitReader &in) const
    {
        const Entry e = m_entries[in.peek(MaxBits)];
        if (e.length == 0 || !in.has(e.length))
            return -1;
        in.skip(e.length);
        return e.symbol;
    }

private:
    struct Entry
    {
        std::uint16_t symbol = 0;
        std::uint8_t length = 0;
    };
    std::vector<Entry> m_entries;
};

constexpr std::array<std::uint8_t, 29> LengthExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                          2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint8_t, 30> DistanceExtraBits = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Walks the symbols of one compressed block up to its end-of-block code.
bool skipHuffmanBlock(BitReader &in, const HuffmanTable &literals, const HuffmanTable &distances)
{
    for (;;) {
        const int symbol = literals.decode(in);
        if (symbol < 0)
            return false;
        if (symbol < 256)
            continue;
        if (symbol == 256)
            return true;
        if (symbol > 285 || !in.has(LengthExtraBits[size_t(symbol - 257)]))
            return false;
        in.skip(LengthExtraBits[size_t(symbol - 257)]);
        const int distance = distances.decode(in);
        if (distance < 0 || distance > 29 || !in.has(DistanceExtraBits[size_t(distance)]))
            return false;
        in.skip(DistanceExtraBits[size_t(distance)]);
    }
}

bool readDynamicTables(BitReader &in, HuffmanTable &literals, HuffmanTable &distances)
{
    if (!in.has(14))
        return false;
    const int literalCount = int(in.read(5)) + 257;
    const int distanceCount = int(in.read(5)) + 1;
    const int codeLengthCount = int(in.read(4)) + 4;
    static constexpr std::array<int, 19> order = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    std::array<std::uint8_t, 19> codeLengthLengths{};
    if (!in.has(size_t(3 * codeLengthCount)))
        return false;
    for (int k = 0; k < codeLengthCount; ++k)
        codeLengthLengths[size_t(order[size_t(k)])] = std::uint8_t(in.read(3));
    HuffmanTable codeLengths;
    if (!codeLengths.build(codeLengthLengths.data(), 19))
        return false;

    std::array<std::uint8_t, 288 + 32> lengths{};
    int filled = 0;
    while (filled < literalCount + distanceCount) {
        const int symbol = codeLengths.decode(in);
        if (symbol < 0)
            return false;
        if (symbol < 16) {
            lengths[size_t(filled++)] = std::uint8_t(symbol);
            continue;
        }
        std::uint8_t value = 0;
        int repeat = 0;
        if (symbol == 16) {
            if (filled == 0 || !in.has(2))
                return false;
            value = lengths[size_t(filled - 1)];
            repeat = 3 + int(in.read(2));
        } else if (symbol == 17) {
            if (!in.has(3))
                return false;
            repeat = 3 + int(in.read(3));
        } else {
            if (!in.has(7))
                return false;
            repeat = 11 + int(in.read(7));
        }
        if (filled + repeat > literalCount + distanceCount)
            return false;
        std::fill_n(lengths.begin() + filled, repeat, value);
        filled += repeat;
    }
    return literals.build(lengths.data(), literalCount) &&
           distances.build(lengths.data() + literalCount, distanceCount);
}

struct StreamEnd
{
    size_t finalHeaderBit = 0; // where the last block's "final" flag sits
    size_t endBit = 0;         // the first bit after the last block
};

// Finds the last block of a complete raw deflate stream and where it ends.
std::optional<StreamEnd> findStreamEnd(const std::uint8_t *data, size_t size)
{
    BitReader in(data, size);
    HuffmanTable literals;
    HuffmanTable distances;
    bool fixedBuilt = false;
    HuffmanTable fixedLiterals;
    HuffmanTable fixedDistances;
    for (;;) {
        if (!in.has(3))
            return std::nullopt;
        const size_t headerBit = in.position();
        const bool final = in.read(1) != 0;
        const unsigned type = in.read(2);
        if (type == 0) {
            in.alignToByte();
            if (!in.has(32))
                return std::nullopt;
            const unsigned length = in.read(16);
            const unsigned inverted = in.read(16);
            if ((length ^ 0xffffu) != inverted || !in.has(size_t(length) * 8))
                return std::nullopt;
            in.skip(size_t(length) * 8);
        } else if (type == 1) {
            if (!fixedBuilt) {
                std::array<std::uint8_t, 288> lengths{};
                std::fill_n(lengths.begin(), 144, std::uint8_t(8));
                std::fill_n(lengths.begin() + 144, 112, std::uint8_t(9));
                std::fill_n(lengths.begin() + 256, 24, std::uint8_t(7));
                std::fill_n(lengths.begin() + 280, 8, std::uint8_t(8));
                std::array<std::uint8_t, 30> distanceLengths{};
                distanceLengths.fill(5);
                if (!fixedLiterals.build(lengths.data(), 288) || !fixedDistances.build(distanceLengths.data(), 30))
                    return std::nullopt;
                fixedBuilt = true;
            }
            if (!skipHuffmanBlock(in, fixedLiterals, fixedDistances))
                return std::nullopt;
        } else if (type == 2) {
            if (!readDynamicTables(in, literals, distances) || !skipHuffmanBlock(in, literals, distances))
                return std::nullopt;
        } else {
            return std::nullopt;
        }
        if (final)
            return StreamEnd{headerBit, in.position()};
    }
}

// Makes a complete stream continuable: the last block no longer ends the stream, and an
// empty stored block after it brings the stream to a byte boundary (bits past the end of
// libdeflate's output are zero, which is also the stored block's header).
bool makeContinuable(std::vector<std::uint8_t> &stream)
{
    const auto end = findStreamEnd(stream.data(), stream.size());
    if (!end)
        return false;
    stream[end->finalHeaderBit / 8] &= std::uint8_t(~(1u << (end->finalHeaderBit % 8)));
    const size_t bytes = (end->endBit + 3 + 7) / 8;
    stream.resize(bytes, 0);
    if (end->endBit % 8 != 0) {
        // Clear whatever follows the end bit in its byte (libdeflate leaves zeros there).
        stream[end->endBit / 8] &= std::uint8_t((1u << (end->endBit % 8)) - 1);
    }
    if (bytes > (end->endBit + 7) / 8)
        stream[bytes - 1] = 0;
    static constexpr std::array<std::uint8_t, 4> emptyStoredLength = {0x00, 0x00, 0xff, 0xff};
    stream.insert(stream.end(), emptyStoredLength.begin(), emptyStoredLength.end());
    return true;
}

// Adler-32 of A followed by B, from the checksums of A and B and the length of B.
std::uint32_t combineAdler32(std::uint32_t first, std::uint32_t second, std::uint64_t secondLength)
{
    constexpr std::uint64_t Base = 65521;
    const std::uint64_t rem = secondLength % Base;
    const std::uint64_t a1 = first & 0xffff, b1 = first >> 16;
    const std::uint64_t a2 = second & 0xffff, b2 = second >> 16;
    const std::uint64_t a = (a1 + a2 + Base - 1) % Base;
    const std::uint64_t b = (b1 + b2 + rem * a1 + Base - rem) % Base;
    return std::uint32_t((b << 16) | a);
}

struct Strip
{
    int firstRow = 0;
    int endRow = 0;
    bool last = false;
    std::vector<std::uint8_t> deflated;
    std::uint32_t adler = 1;
    size_t filteredBytes = 0;
    bool ok = false;
};

} // namespace

QByteArray encodePng(const QImage &image, int level)
{
    if (image.isNull())
        return {};
    level = std::clamp(level, 1, 12);
    const bool alpha = image.hasAlphaChannel();
    const QImage pixels = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int width = pixels.width();
    const int height = pixels.height();
    const int bpp = alpha ? 4 : 3;
    const qsizetype rowBytes = qsizetype(width) * bpp;
    const qsizetype filteredRow = rowBytes + 1;

    const int threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    const qsizetype byBytes = std::max<qsizetype>(1, filteredRow * height / MinStripBytes);
    const int stripCount = int(std::min<qsizetype>({byBytes, qsizetype(2 * threads), qsizetype(height)}));

    std::vector<Strip> strips(static_cast<size_t>(stripCount));
    for (int s = 0; s < stripCount; ++s) {
        strips[size_t(s)].firstRow = int(qint64(height) * s / stripCount);
        strips[size_t(s)].endRow = int(qint64(height) * (s + 1) / stripCount);
        strips[size_t(s)].last = s == stripCount - 1;
    }

    QtConcurrent::blockingMap(strips, [&](Strip &strip) {
        const size_t rows = size_t(strip.endRow - strip.firstRow);
        std::vector<std::uint8_t> filtered(rows * size_t(filteredRow));
        for (int y = strip.firstRow; y < strip.endRow; ++y)
            paethRow(pixels.constScanLine(y), y > 0 ? pixels.constScanLine(y - 1) : nullptr, rowBytes, bpp,
                     filtered.data() + size_t(y - strip.firstRow) * size_t(filteredRow));
        std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(libdeflate_alloc_compressor(level));
        if (!compressor)
            return;
        strip.deflated.resize(libdeflate_deflate_compress_bound(compressor.get(), filtered.size()));
        const size_t size = libdeflate_deflate_compress(compressor.get(), filtered.data(), filtered.size(),
                                                        strip.deflated.data(), strip.deflated.size());
        if (size == 0)
            return;
        strip.deflated.resize(size);
        strip.adler = libdeflate_adler32(1, filtered.data(), filtered.size());
        strip.filteredBytes = filtered.size();
        strip.ok = strip.last || makeContinuable(strip.deflated);
    });

    QByteArray idat;
    size_t deflatedTotal = 0;
    for (const Strip &strip : strips) {
        if (!strip.ok)
            return {};
        deflatedTotal += strip.deflated.size();
    }
    idat.reserve(qsizetype(deflatedTotal + 6));
    idat.append(char(0x78));
    idat.append(char(0x9c));
    std::uint32_t adler = 1;
    for (const Strip &strip : strips) {
        idat.append(reinterpret_cast<const char *>(strip.deflated.data()), qsizetype(strip.deflated.size()));
        adler = combineAdler32(adler, strip.adler, strip.filteredBytes);
    }
    appendBigEndian(idat, adler);

    QByteArray header;
    appendBigEndian(header, std::uint32_t(width));
    appendBigEndian(header, std::uint32_t(height));
    header.append(char(8));              // bit depth
    header.append(char(alpha ? 6 : 2));  // colour type: RGBA or RGB
    header.append(char(0));              // deflate
    header.append(char(0));              // adaptive filtering (per-row filter bytes)
    header.append(char(0));              // no interlace

    QByteArray png;
    png.reserve(idat.size() + 64);
    png.append("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", idat);
    appendChunk(png, "IEND", {});
    return png;
}

} // namespace vidora::capture
