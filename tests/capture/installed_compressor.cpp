// The slot of the installed video compressor for a test binary that links the capture
// files without the GStreamer compression component. The definitions are weak: where
// the platform library's own definitions are linked, those take their place.
#include "platform/video_compressor.h"

namespace vidora {

namespace {

std::unique_ptr<VideoCompressor> &installedSlot()
{
    static std::unique_ptr<VideoCompressor> compressor;
    return compressor;
}

} // namespace

[[gnu::weak]] void VideoCompressor::install(std::unique_ptr<VideoCompressor> compressor)
{
    installedSlot() = std::move(compressor);
}

[[gnu::weak]] VideoCompressor *VideoCompressor::installed()
{
    return installedSlot().get();
}

} // namespace vidora
