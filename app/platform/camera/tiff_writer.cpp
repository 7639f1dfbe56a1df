#include "tiff_writer.h"

#include <tiffio.h>

#include <cstring>
#include <memory>
#include <new>

namespace vidora::camera {

namespace {
// A growable in-memory file for libtiff's client interface.
struct MemoryFile
{
    QByteArray data;
    qint64 pos = 0;
};

tsize_t memRead(thandle_t h, tdata_t buf, tsize_t size)
{
    auto *f = static_cast<MemoryFile *>(h);
    const qint64 n = std::max<qint64>(0, std::min<qint64>(size, f->data.size() - f->pos));
    std::memcpy(buf, f->data.constData() + f->pos, size_t(n));
    f->pos += n;
    return tsize_t(n);
}

tsize_t memWrite(thandle_t h, tdata_t buf, tsize_t size)
{
    auto *f = static_cast<MemoryFile *>(h);
    if (f->pos + size > f->data.size())
        f->data.resize(f->pos + size);
    std::memcpy(f->data.data() + f->pos, buf, size_t(size));
    f->pos += size;
    return size;
}

toff_t memSeek(thandle_t h, toff_t off, int whence)
{
    auto *f = static_cast<MemoryFile *>(h);
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = f->pos;
    else if (whence == SEEK_END)
        base = f->data.size();
    const qint64 target = base + qint64(off);
    if (target < 0)
        return toff_t(-1);
    f->pos = target;
    return toff_t(target);
}

int memClose(thandle_t) { return 0; }
toff_t memSize(thandle_t h) { return toff_t(static_cast<MemoryFile *>(h)->data.size()); }
int memMap(thandle_t, tdata_t *, toff_t *) { return 0; }
void memUnmap(thandle_t, tdata_t, toff_t) {}

struct TiffClose
{
    void operator()(TIFF *t) const { TIFFClose(t); }
};

// Pictures larger than this are refused rather than allocated.
constexpr quint64 kMaxPixels = 16384ull * 16384ull;

} // namespace

QImage decodeTiff(const QByteArray &bytes)
{
    MemoryFile memory{bytes, 0};
    std::unique_ptr<TIFF, TiffClose> tiff(TIFFClientOpen("capture", "rm", &memory, memRead, memWrite, memSeek,
                                                         memClose, memSize, memMap, memUnmap));
    if (!tiff)
        return {};
    uint32_t width = 0, height = 0;
    uint16_t samples = 0, bits = 0, planar = PLANARCONFIG_CONTIG, photometric = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    if (width == 0 || height == 0 || quint64(width) * height > kMaxPixels)
        return {};

    if (samples == 3 && bits == 8 && planar == PLANARCONFIG_CONTIG && photometric == PHOTOMETRIC_RGB &&
        TIFFScanlineSize(tiff.get()) == tmsize_t(width) * 3) {
        QImage image(int(width), int(height), QImage::Format_RGB888);
        if (image.isNull())
            return {};
        for (uint32_t row = 0; row < height; ++row) {
            if (TIFFReadScanline(tiff.get(), image.scanLine(int(row)), row, 0) < 0)
                return {};
        }
        return image;
    }

    // Any other layout: libtiff's RGBA reader, one 32-bit pixel per sample set, in
    // R, G, B, A byte order on little- and big-endian machines alike once packed.
    QImage image(int(width), int(height), QImage::Format_RGBA8888);
    if (image.isNull())
        return {};
    std::unique_ptr<uint32_t[]> raster(new (std::nothrow) uint32_t[size_t(width) * height]);
    if (!raster || !TIFFReadRGBAImageOriented(tiff.get(), width, height, raster.get(), ORIENTATION_TOPLEFT, 0))
        return {};
    bool opaque = true;
    for (uint32_t row = 0; row < height; ++row) {
        uchar *line = image.scanLine(int(row));
        const uint32_t *source = raster.get() + size_t(row) * width;
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = source[x];
            line[4 * x] = uchar(TIFFGetR(p));
            line[4 * x + 1] = uchar(TIFFGetG(p));
            line[4 * x + 2] = uchar(TIFFGetB(p));
            line[4 * x + 3] = uchar(TIFFGetA(p));
            opaque = opaque && TIFFGetA(p) == 255;
        }
    }
    // An opaque picture is kept as RGB, so it is encoded without an alpha channel.
    return opaque ? image.convertToFormat(QImage::Format_RGB888) : image;
}


QByteArray encodeRgbTiff(const std::uint8_t *rgb, int width, int height, int stride)
{
    if (!rgb || width <= 0 || height <= 0 || stride < width * 3)
        return {};
    MemoryFile file;
    // Room for the pixels and the directory at once: growing by libtiff's strips would copy
    // the picture over and over.
    file.data.reserve(qsizetype(width) * height * 3 + 64 * 1024);
    {
        std::unique_ptr<TIFF, TiffClose> tif(TIFFClientOpen("photo.tiff", "w", &file, memRead, memWrite, memSeek,
                                                            memClose, memSize, memMap, memUnmap));
        if (!tif)
            return {};
        TIFFSetField(tif.get(), TIFFTAG_IMAGEWIDTH, uint32_t(width));
        TIFFSetField(tif.get(), TIFFTAG_IMAGELENGTH, uint32_t(height));
        TIFFSetField(tif.get(), TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif.get(), TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(tif.get(), TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(tif.get(), TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif.get(), uint32_t(-1)));
        for (int y = 0; y < height; ++y) {
            auto *row = const_cast<std::uint8_t *>(rgb + std::ptrdiff_t(y) * stride);
            if (TIFFWriteScanline(tif.get(), row, uint32_t(y), 0) < 0)
                return {};
        }
    }
    return file.data;
}

} // namespace vidora::camera
