// Loads an image file and prints the background and text colours the library picks for it.
#include <ZVUIUtil/Image/UIImageAdditions.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

// Prints an interface colour as #RRGGBB, each component clamped to 0..1 and rounded to a byte.
static void print(const char* role, const std::shared_ptr<UIColor>& color) {
    double c[4] = {0, 0, 0, 0};
    color->getRed(c[0], c[1], c[2], c[3]);
    const auto byte = [](double v) { return std::lround(std::clamp(v, 0.0, 1.0) * 255); };
    std::printf("%-16s #%02lX%02lX%02lX\n", role, byte(c[0]), byte(c[1]), byte(c[2]));
}

int main(int argc, char** argv) {
    const UIImageLoadResult loaded = UIImage::loadContentsOfFile(argc > 1 ? argv[1] : "");
    if (!loaded) {
        std::fprintf(stderr, "analyze: %s\n", loaded.message.c_str());
        return 1;
    }
    const auto colors = ZVUIAdditions::zv_analyzeColors(loaded.image);
    print(colors->isBackgroundLight() ? "light background" : "dark background",
          colors->backgroundColor());
    print("text", colors->textPrimaryColor());
    print("secondary text", colors->textSecondaryColor());
}
