// The main window as both toolkits build it: its help text, and its controls'
// places in twips (1440 to the inch), scaled at the screen's logical DPI.
#pragma once

namespace ruvuvov1 {

inline constexpr const char* kHelpText =
    "说明：1.将从EI中按Detailed record和Plain text格式导出的系列txt文件与本程序置于同一文件夹下。"
    "2.点击按钮【导出xls】可导出为Excel文件；点击按钮【导出txt】可导出为txt文件，该文件可导入TDA（选择WOS Filter)"
    "或Citespace中使用。欢迎使用建议反馈至ruvuvov1@example.org。";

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
