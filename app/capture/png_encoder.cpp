#include "png_encoder.h"

#include <QElapsedTimer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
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

// A byte buffer whose contents start out unset: the filtered rows and the compressed
// strips are written in full before they are read, and pages never written (the spare
// room of a compression bound) are never touched.
struct Bytes
{
    std::unique_ptr<std::uint8_t[]> data;
    size_t size = 0;
    size_t capacity = 0;

    explicit Bytes(size_t room = 0) : data(room ? new std::uint8_t[room] : nullptr), size(room), capacity(room) {}
};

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

// Reads a raw deflate stream least significant bit first, as deflate packs it, through a
// 64-bit buffer that is topped up a word at a time. Bits past the end read as zero; the
// caller compares position() with the stream's size to tell a stream that ran out.
class BitCursor
{
public:
    BitCursor(const std::uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    // Leaves at least 56 bits in the buffer.
    void refill()
    {
        if (m_next + 8 <= m_size) {
            std::uint64_t word = 0;
            std::memcpy(&word, m_data + m_next, sizeof word);
            if constexpr (std::endian::native == std::endian::big)
                word = __builtin_bswap64(word);
            m_buffer |= word << m_count;
            m_next += (63 - m_count) / 8;
            m_count |= 56;
            return;
        }
        while (m_count <= 56) {
            const std::uint64_t byte = m_next < m_size ? m_data[m_next] : 0;
            ++m_next;
            m_buffer |= byte << m_count;
            m_count += 8;
        }
    }

    // The buffered bits: at least 56 valid after a refill.
    std::uint64_t bits() const { return m_buffer; }
    unsigned peek(unsigned n) const { return unsigned(m_buffer & ((std::uint64_t(1) << n) - 1)); }
    void consume(unsigned n)
    {
        m_buffer >>= n;
        m_count -= n;
    }

    size_t position() const { return m_next * 8 - m_count; }
    size_t size() const { return m_size * 8; }

    // Continues at `bit`, which is at most size().
    void seek(size_t bit)
    {
        m_next = bit / 8;
        m_buffer = 0;
        m_count = 0;
        refill();
        consume(unsigned(bit % 8));
    }

private:
    const std::uint8_t *m_data;
    size_t m_size;
    size_t m_next = 0; // the next byte to load
    std::uint64_t m_buffer = 0;
    unsigned m_count = 0;
};

// A canonical Huffman code. Codes up to RootBits long are found with one look-up in a
// table indexed by the next stream bits; the rare longer ones are decoded bit by bit from
// the code counts.
class HuffmanTable
{
public:
    static constexpr unsigned MaxBits = 15;
    static constexpr unsigned RootBits = 11;

    bool build(const std::uint8_t *lengths, int count)
    {
        m_counts.fill(0);
        for (int s = 0; s < count; ++s)
            ++m_counts[lengths[s]];
        m_counts[0] = 0;
        int left = 1;
        for (unsigned bits = 1; bits <= MaxBits; ++bits) {
            left = 2 * left - m_counts[bits];
            if (left < 0)
                return false; // over-subscribed
        }
        std::array<unsigned, MaxBits + 2> offsets{};
        for (unsigned bits = 1; bits <= MaxBits; ++bits)
            offsets[bits + 1] = offsets[bits] + m_counts[bits];
        std::array<unsigned, MaxBits + 1> next{};
        unsigned code = 0;
        for (unsigned bits = 1; bits <= MaxBits; ++bits) {
            code = (code + m_counts[bits - 1]) << 1;
            next[bits] = code;
        }
        m_root.fill(0);
        for (int s = 0; s < count; ++s) {
            const unsigned len = lengths[s];
            if (len == 0)
                continue;
            m_symbols[offsets[len]++] = std::uint16_t(s);
            const unsigned c = next[len]++;
            if (len > RootBits)
                continue;
            unsigned reversed = 0;
            for (unsigned b = 0; b < len; ++b)
                reversed |= ((c >> b) & 1u) << (len - 1 - b);
            for (unsigned idx = reversed; idx < (1u << RootBits); idx += 1u << len)
                m_root[idx] = std::uint16_t(unsigned(s) << 4 | len);
        }
        return true;
    }

    // The next symbol, or -1 where the stream holds no valid code. Needs 15 bits in the
    // cursor's buffer.
    int decode(BitCursor &in) const
    {
        const std::uint16_t entry = m_root[in.peek(RootBits)];
        if (entry & 15u) {
            in.consume(entry & 15u);
            return entry >> 4;
        }
        return decodeLong(in);
    }

private:
    int decodeLong(BitCursor &in) const
    {
        const std::uint64_t bits = in.bits();
        unsigned code = 0, first = 0, index = 0;
        for (unsigned len = 1; len <= MaxBits; ++len) {
            code |= unsigned(bits >> (len - 1)) & 1u;
            const unsigned count = m_counts[len];
            if (code < first + count) {
                in.consume(len);
                return m_symbols[index + code - first];
            }
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return -1;
    }

    std::array<std::uint16_t, 1u << RootBits> m_root{};
    std::array<std::uint16_t, MaxBits + 1> m_counts{};
    std::array<std::uint16_t, 288 + 32> m_symbols{};
};

constexpr std::array<std::uint8_t, 29> LengthExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                          2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint8_t, 30> DistanceExtraBits = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Walks the symbols of one compressed block up to its end-of-block code. A literal costs
// at most 15 bits, so three are read per refill; a length and distance pair at most 48.
bool skipHuffmanBlock(BitCursor &in, const HuffmanTable &literals, const HuffmanTable &distances)
{
    for (;;) {
        in.refill();
        int symbol = literals.decode(in);
        if (symbol < 256) {
            if (symbol < 0)
                return false;
            symbol = literals.decode(in);
            if (symbol < 256) {
                if (symbol < 0)
                    return false;
                symbol = literals.decode(in);
                if (symbol < 256) {
                    if (symbol < 0)
                        return false;
                    continue;
                }
            }
            // A length after literals: fresh bits for the pair.
            in.refill();
        }
        if (symbol == 256)
            return in.position() <= in.size();
        if (symbol > 285)
            return false;
        in.consume(LengthExtraBits[size_t(symbol - 257)]);
        const int distance = distances.decode(in);
        if (distance < 0 || distance > 29)
            return false;
        in.consume(DistanceExtraBits[size_t(distance)]);
    }
}

bool readDynamicTables(BitCursor &in, HuffmanTable &literals, HuffmanTable &distances)
{
    in.refill();
    const int literalCount = int(in.peek(5)) + 257;
    in.consume(5);
    const int distanceCount = int(in.peek(5)) + 1;
    in.consume(5);
    const int codeLengthCount = int(in.peek(4)) + 4;
    in.consume(4);
    static constexpr std::array<int, 19> order = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    std::array<std::uint8_t, 19> codeLengthLengths{};
    for (int k = 0; k < codeLengthCount; ++k) {
        in.refill();
        codeLengthLengths[size_t(order[size_t(k)])] = std::uint8_t(in.peek(3));
        in.consume(3);
    }
    HuffmanTable codeLengths;
    if (!codeLengths.build(codeLengthLengths.data(), 19))
        return false;

    std::array<std::uint8_t, 288 + 32> lengths{};
    int filled = 0;
    while (filled < literalCount + distanceCount) {
        in.refill();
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
            if (filled == 0)
                return false;
            value = lengths[size_t(filled - 1)];
            repeat = 3 + int(in.peek(2));
            in.consume(2);
        } else if (symbol == 17) {
            repeat = 3 + int(in.peek(3));
            in.consume(3);
        } else {
            repeat = 11 + int(in.peek(7));
            in.consume(7);
        }
        if (filled + repeat > literalCount + distanceCount)
            return false;
        std::fill_n(lengths.begin() + filled, repeat, value);
        filled += repeat;
    }
    return in.position() <= in.size() && literals.build(lengths.data(), literalCount) &&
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
    BitCursor in(data, size);
    HuffmanTable literals;
    HuffmanTable distances;
    std::optional<std::pair<HuffmanTable, HuffmanTable>> fixed;
    for (;;) {
        in.refill();
        const size_t headerBit = in.position();
        if (headerBit + 3 > in.size())
            return std::nullopt;
        const bool final = in.peek(1) != 0;
        const unsigned type = in.peek(3) >> 1;
        in.consume(3);
        if (type == 0) {
            const size_t aligned = (in.position() + 7) / 8 * 8;
            if (aligned + 32 > in.size())
                return std::nullopt;
            in.seek(aligned);
            const unsigned length = in.peek(16);
            const unsigned inverted = unsigned(in.bits() >> 16) & 0xffffu;
            const size_t after = aligned + 32 + size_t(length) * 8;
            if ((length ^ 0xffffu) != inverted || after > in.size())
                return std::nullopt;
            in.seek(after);
        } else if (type == 1) {
            if (!fixed) {
                std::array<std::uint8_t, 288> lengths{};
                std::fill_n(lengths.begin(), 144, std::uint8_t(8));
                std::fill_n(lengths.begin() + 144, 112, std::uint8_t(9));
                std::fill_n(lengths.begin() + 256, 24, std::uint8_t(7));
                std::fill_n(lengths.begin() + 280, 8, std::uint8_t(8));
                std::array<std::uint8_t, 30> distanceLengths{};
                distanceLengths.fill(5);
                fixed.emplace();
                if (!fixed->first.build(lengths.data(), 288) || !fixed->second.build(distanceLengths.data(), 30))
                    return std::nullopt;
            }
            if (!skipHuffmanBlock(in, fixed->first, fixed->second))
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
bool makeContinuable(Bytes &stream)
{
    const auto end = findStreamEnd(stream.data.get(), stream.size);
    if (!end)
        return false;
    std::uint8_t *bytes = stream.data.get();
    bytes[end->finalHeaderBit / 8] &= std::uint8_t(~(1u << (end->finalHeaderBit % 8)));
    // The stored block's three header bits, then up to the byte boundary, then its
    // length and inverted length.
    const size_t headerEnd = (end->endBit + 3 + 7) / 8;
    const size_t total = headerEnd + 4;
    if (total > stream.capacity)
        return false;
    if (end->endBit % 8 != 0) {
        // Clear whatever follows the end bit in its byte.
        bytes[end->endBit / 8] &= std::uint8_t((1u << (end->endBit % 8)) - 1);
    }
    for (size_t at = (end->endBit + 7) / 8; at < headerEnd; ++at)
        bytes[at] = 0;
    static constexpr std::array<std::uint8_t, 4> emptyStoredLength = {0x00, 0x00, 0xff, 0xff};
    std::copy(emptyStoredLength.begin(), emptyStoredLength.end(), bytes + headerEnd);
    stream.size = total;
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
    Bytes deflated;
    std::uint32_t adler = 1;
    size_t filteredBytes = 0;
    bool ok = false;
    // Time spent on each step, for the profile.
    qint64 filterNs = 0;
    qint64 deflateNs = 0;
    qint64 checksumNs = 0;
    qint64 joinNs = 0;
};

} // namespace

QByteArray encodePng(const QImage &image, int level, PngEncodeProfile *profile)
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
        QElapsedTimer clock;
        clock.start();
        const size_t rows = size_t(strip.endRow - strip.firstRow);
        Bytes filtered(rows * size_t(filteredRow));
        for (int y = strip.firstRow; y < strip.endRow; ++y)
            paethRow(pixels.constScanLine(y), y > 0 ? pixels.constScanLine(y - 1) : nullptr, rowBytes, bpp,
                     filtered.data.get() + size_t(y - strip.firstRow) * size_t(filteredRow));
        strip.filterNs = clock.nsecsElapsed();
        std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(libdeflate_alloc_compressor(level));
        if (!compressor)
            return;
        // Room for the re-tailing's empty stored block after the bound.
        strip.deflated = Bytes(libdeflate_deflate_compress_bound(compressor.get(), filtered.size) + 8);
        const size_t size = libdeflate_deflate_compress(compressor.get(), filtered.data.get(), filtered.size,
                                                        strip.deflated.data.get(), strip.deflated.capacity);
        if (size == 0)
            return;
        strip.deflated.size = size;
        strip.deflateNs = clock.nsecsElapsed() - strip.filterNs;
        strip.adler = libdeflate_adler32(1, filtered.data.get(), filtered.size);
        strip.filteredBytes = filtered.size;
        strip.checksumNs = clock.nsecsElapsed() - strip.filterNs - strip.deflateNs;
        strip.ok = strip.last || makeContinuable(strip.deflated);
        strip.joinNs = clock.nsecsElapsed() - strip.filterNs - strip.deflateNs - strip.checksumNs;
    });

    size_t deflatedTotal = 0;
    for (const Strip &strip : strips) {
        if (!strip.ok)
            return {};
        deflatedTotal += strip.deflated.size;
    }
    QElapsedTimer assembling;
    assembling.start();

    QByteArray header;
    appendBigEndian(header, std::uint32_t(width));
    appendBigEndian(header, std::uint32_t(height));
    header.append(char(8));              // bit depth
    header.append(char(alpha ? 6 : 2));  // colour type: RGBA or RGB
    header.append(char(0));              // deflate
    header.append(char(0));              // adaptive filtering (per-row filter bytes)
    header.append(char(0));              // no interlace

    // The zlib stream goes straight into the IDAT chunk: header, the strips, the Adler-32.
    const size_t idatBytes = 2 + deflatedTotal + 4;
    QByteArray png;
    png.reserve(qsizetype(8 + 25 + 12 + idatBytes + 12));
    png.append("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendBigEndian(png, std::uint32_t(idatBytes));
    const qsizetype idatTypeAt = png.size();
    png.append("IDAT", 4);
    png.append(char(0x78));
    png.append(char(0x9c));
    std::uint32_t adler = 1;
    for (const Strip &strip : strips) {
        png.append(reinterpret_cast<const char *>(strip.deflated.data.get()), qsizetype(strip.deflated.size));
        adler = combineAdler32(adler, strip.adler, strip.filteredBytes);
    }
    appendBigEndian(png, adler);
    const auto *crcStart = reinterpret_cast<const std::uint8_t *>(png.constData() + idatTypeAt);
    appendBigEndian(png, libdeflate_crc32(0, crcStart, size_t(png.size() - idatTypeAt)));
    appendChunk(png, "IEND", {});

    if (profile) {
        *profile = PngEncodeProfile{};
        for (const Strip &strip : strips) {
            profile->filterMs += double(strip.filterNs) / 1e6;
            profile->deflateMs += double(strip.deflateNs) / 1e6;
            profile->checksumMs += double(strip.checksumNs) / 1e6;
            profile->joinMs += double(strip.joinNs) / 1e6;
        }
        profile->assembleMs = double(assembling.nsecsElapsed()) / 1e6;
        profile->strips = stripCount;
    }
    return png;
}

} // namespace vidora::capture
