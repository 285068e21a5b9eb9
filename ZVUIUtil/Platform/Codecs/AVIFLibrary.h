#pragma once

#include <avif/avif.h>

#include <string>

namespace zvimageio {

// The libavif functions the decoder calls. libavif and the AV1 codecs under it are loaded at the
// first AVIF image, not at start: they are most of the shared libraries the process would load.
struct AVIFLibrary {
    decltype(&avifDecoderCreate) decoderCreate;
    decltype(&avifDecoderDestroy) decoderDestroy;
    decltype(&avifDecoderSetIOMemory) decoderSetIOMemory;
    decltype(&avifDecoderParse) decoderParse;
    decltype(&avifDecoderNextImage) decoderNextImage;
    decltype(&avifDecoderNthImageMaxExtent) decoderNthImageMaxExtent;
    decltype(&avifCodecName) codecName;
    decltype(&avifResultToString) resultToString;
    decltype(&avifRGBImageSetDefaults) rgbImageSetDefaults;
    decltype(&avifImageYUVToRGB) imageYUVToRGB;
    decltype(&avifColorPrimariesGetValues) colorPrimariesGetValues;
};

// libavif, loaded once for the process; null when it cannot be, with the reason in `error`. Safe
// from several threads at once.
const AVIFLibrary* avifLibrary(std::string& error);

} // namespace zvimageio
