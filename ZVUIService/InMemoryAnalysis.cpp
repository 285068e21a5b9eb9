/*
 * Gives encoded bytes in memory, standard input and raw pixels the same kind of report as an image
 * file gets. Encoded bytes go to analyzeEncodedImage, standard input being collected whole first;
 * raw pixels need no decoding, so they are wrapped in a UIImage and go to analyzeDecodedImage. A
 * refusal found on the way is returned as a report with a status and an error.
 */
#include <ZVUIService/InMemoryAnalysis.h>

#include <ZVUIUtil/Platform/CGColorSpace.h>
#include <ZVUIUtil/Platform/UIImage.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace zvui {

ImageReport analyzeImageData(const uint8_t* data, size_t size, const std::string& name,
                             const AnalysisOptions& options, std::string* thumbnailURI) {
    ImageReport report;
    report.file = name;
    analyzeEncodedImage(data, size, options, report, thumbnailURI);
    return report;
}

ImageReport analyzeStandardInput(const AnalysisOptions& options, std::string* thumbnailURI) {
    static const std::string name = "-";
    const auto failure = [](ReportStatus status, std::string error) {
        ImageReport report;
        report.file = name;
        report.status = status;
        report.error = std::move(error);
        return report;
    };
    const uint64_t maxBytes = ZVImageMaxFileBytes(options.maxPixels);
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (;;) {
        const size_t got = std::fread(chunk, 1, sizeof chunk, stdin);
        bytes.insert(bytes.end(), chunk, chunk + got);
        // Checked after each chunk, so an endless input stops within 65536 bytes of the limit;
        // exactly maxBytes is still accepted.
        if (bytes.size() > maxBytes)
            return failure(ReportStatus::tooLarge, "standard input of more than " +
                                                       std::to_string(maxBytes) +
                                                       " bytes is over the limit");
        // fread comes up short only at the end of the input or on an error, which ferror tells
        // apart below.
        if (got < sizeof chunk) break;
    }
    if (std::ferror(stdin))
        return failure(ReportStatus::cannotReadFile,
                       std::string("standard input cannot be read: ") + std::strerror(errno));
    return analyzeImageData(bytes.data(), bytes.size(), name, options, thumbnailURI);
}

ImageReport analyzeImagePixels(const uint8_t* pixels, size_t width, size_t height, size_t channels,
                               const std::string& name, const AnalysisOptions& options) {
    ImageReport report;
    report.file = name;
    // Dividing avoids an overflow in width * height: with a limit of 100 and a height of 30, 100 /
    // 30 is 3, so a width of 3 (90 pixels) passes and 4 (120) is refused. This has to come before
    // the buffer below is allocated.
    if (options.maxPixels != 0 && height != 0 && width > options.maxPixels / height) {
        report.status = ReportStatus::tooLarge;
        report.error = "image of " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels is over the limit of " + std::to_string(options.maxPixels) +
                       " pixels";
        return report;
    }
    const CFHolder<CGColorSpace> space(CGColorSpaceCreateDeviceRGB());
    CFHolder<CGImage> cgImage;
    if (channels == 4) {
        cgImage.reset(
            CGImageCreate(width, height, 8, 32, width * 4, space.get(), kCGImageAlphaLast, pixels));
    } else {
        // The fourth byte is filler that kCGImageAlphaNoneSkipLast leaves out of account; pixel 2
        // moves from bytes 6 to 8 to bytes 8 to 10.
        std::vector<uint8_t> rgba(width * height * 4, 255);
        for (size_t i = 0; i < width * height; ++i)
            std::copy_n(pixels + i * 3, 3, rgba.begin() + static_cast<std::ptrdiff_t>(i * 4));
        cgImage.reset(CGImageCreate(width, height, 8, 32, width * 4, space.get(),
                                    kCGImageAlphaNoneSkipLast, rgba.data()));
    }
    const std::shared_ptr<UIImage> image =
        UIImage::imageWithCGImage(cgImage.get(), 1.0, UIImageOrientationUp);
    if (!image) {
        report.status = ReportStatus::failedAfterDecoding;
        report.error = "the pixels cannot be made into an image";
        return report;
    }
    analyzeDecodedImage(image, options, report);
    return report;
}

} // namespace zvui
