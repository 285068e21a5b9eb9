// Makes a corpus of photographs for the corpus run: each source image (turned upright) enlarged
// to WIDTHxHEIGHT with the platform's resampling and written as a baseline JPEG, quality 90.
// Usage: zvui_make_corpus WIDTH HEIGHT COUNT OUTDIR SOURCE...
#include <ZVUIUtil/Platform/CGBitmapContext.h>
#include <ZVUIUtil/Platform/ImageIO.h>

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool writeJPEG(const std::string& path, const std::vector<uint8_t>& rgb, size_t width,
               size_t height) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + size_t{cinfo.next_scanline} * width * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT COUNT OUTDIR SOURCE...\n", argv[0]);
        return 2;
    }
    const size_t width = std::strtoul(argv[1], nullptr, 10);
    const size_t height = std::strtoul(argv[2], nullptr, 10);
    const int count = std::atoi(argv[3]);
    const std::string out = argv[4];
    std::vector<CFHolder<CGImage>> sources;
    for (int i = 5; i < argc; ++i) {
        ZVImageDecodeResult result = ZVImageDecodeFile(argv[i]);
        if (!result) {
            std::fprintf(stderr, "%s: %s\n", argv[i], result.message.c_str());
            return 1;
        }
        sources.emplace_back(ZVImageCreateUpright(result.image.get(), result.orientation));
    }
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    for (int n = 0; n < count; ++n) {
        CGImageRef source = sources[static_cast<size_t>(n) % sources.size()].get();
        CGContextRef context = CGBitmapContextCreate(nullptr, width, height, 8, width * 4, rgb,
                                                     kCGImageAlphaNoneSkipLast);
        if (!context) return 1;
        CGContextDrawImage(
            context, CGRect{{0, 0}, {static_cast<double>(width), static_cast<double>(height)}},
            source);
        const auto* pixels = static_cast<const uint8_t*>(CGBitmapContextGetData(context));
        std::vector<uint8_t> packed(width * height * 3);
        for (size_t i = 0; i < width * height; ++i) {
            packed[i * 3] = pixels[i * 4];
            packed[i * 3 + 1] = pixels[i * 4 + 1];
            packed[i * 3 + 2] = pixels[i * 4 + 2];
        }
        CGContextRelease(context);
        char name[64];
        std::snprintf(name, sizeof name, "/photo-%03d.jpg", n);
        if (!writeJPEG(out + name, packed, width, height)) return 1;
    }
    CGColorSpaceRelease(rgb);
    return 0;
}
