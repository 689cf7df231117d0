// The main window: a help text and one button for each export.
#pragma once

#include <QWidget>

#include <filesystem>

class QLabel;
class QPushButton;

namespace ruvuvov1 {

// Twips (1440 to the inch) to pixels at the screen's logical DPI.
int TwipsToPixels(int twips, double logicalDpi);

inline constexpr const char* kHelpText =
    "说明：1.将从EI中按Detailed record和Plain text格式导出的系列txt文件与本程序置于同一文件夹下。"
    "2.点击按钮【导出xls】可导出为Excel文件；点击按钮【导出txt】可导出为txt文件，该文件可导入TDA（选择WOS Filter)"
    "或Citespace中使用。欢迎使用建议反馈至ruvuvov1@example.org。";

class Form1 : public QWidget {
    Q_OBJECT

public:
    // `folder` holds the exports and receives the outputs.
    explicit Form1(std::filesystem::path folder, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QPushButton* Command1 = nullptr;  // "导出xls"
    QPushButton* Command2 = nullptr;  // "导出txt"

private:
    void createLabel();
    void createButtons();
    void placeControls();
    void Command1_Click();
    void Command2_Click();

    std::filesystem::path folder_;
};

}  // namespace ruvuvov1
