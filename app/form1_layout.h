// The main window's controls as both toolkits place them, in twips (1440 to
// the inch), scaled at the screen's logical DPI.
#pragma once

namespace ruvuvov1 {

struct TwipsRect {
    int left, top, width, height;
};

// The help text and the two export buttons at their places; below them the
// folder line and the button that chooses it.
inline constexpr TwipsRect kClientArea{0, 0, 5304, 2976};
inline constexpr TwipsRect kLabel1{360, 120, 4092, 2052};
inline constexpr TwipsRect kCommand1{600, 1680, 1332, 612};
inline constexpr TwipsRect kCommand2{3000, 1680, 1332, 612};
inline constexpr TwipsRect kLabel2{360, 2436, 2940, 420};
inline constexpr TwipsRect kCommand3{3360, 2436, 1692, 420};

// Twips to pixels at the screen's logical DPI.
inline int TwipsToPixels(int twips, double logicalDpi) {
    double pixels = twips * logicalDpi / 1440.0;
    return static_cast<int>(pixels < 0 ? pixels - 0.5 : pixels + 0.5);
}

}  // namespace ruvuvov1
