// Picks the more readable of white and black text for a background colour.
#include <ZVUIUtil/Utility/TRColor.h>

#include <cstdio>

int main() {
    const TRColor background(0.12, 0.35, 0.60);
    const double onWhite = background.GetContrastWithColor(TRColor::kWhite);
    const double onBlack = background.GetContrastWithColor(TRColor::kBlack);
    const TRColor text = onWhite > onBlack ? TRColor::kWhite : TRColor::kBlack;
    std::printf("background #%06X is %s; text #%06X, contrast %.2f:1\n",
                background.GetARGBBits() & 0xFFFFFFu,
                IsLightLuminance(background.GetLuminance()) ? "light" : "dark",
                text.GetARGBBits() & 0xFFFFFFu, onWhite > onBlack ? onWhite : onBlack);
}
