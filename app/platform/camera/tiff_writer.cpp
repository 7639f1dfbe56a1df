#include "tiff_writer.h"

#include <tiffio.h>

#include <cstring>
#include <memory>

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
} // namespace

QByteArray encodeRgbTiff(const std::uint8_t *rgb, int width, int height, int stride)
{
    if (!rgb || width <= 0 || height <= 0 || stride < width * 3)
        return {};
    MemoryFile file;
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
