// The main window: a help text, one button for each export, and the folder
// it works in, shown and chosen.
#pragma once

#include "ei/export_reader.h"
#include "text/language.h"
#include "text/messages.h"

#include <QWidget>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>

class QLabel;
class QProgressDialog;
class QPushButton;
class QThread;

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
    // `folder` holds the exports and receives the outputs; empty when none is chosen yet.
    explicit Form1(std::filesystem::path folder, QWidget* parent = nullptr);
    ~Form1() override;

    QLabel* Label1 = nullptr;         // the help text
    QPushButton* Command1 = nullptr;  // "导出xls"
    QPushButton* Command2 = nullptr;  // "导出txt"
    QPushButton* Command3 = nullptr;  // chooses the folder
    QLabel* Label2 = nullptr;         // the folder

    const std::filesystem::path& Folder() const { return folder_; }
    void SetFolder(const std::filesystem::path& folder);
    // Asks for the folder with the platform's folder dialog.
    void ChooseFolder();
    bool IsExporting() const { return worker_ != nullptr; }

    // Shows a folder in the desktop's file manager; tests put their own.
    std::function<void(const QString&)> openFolder;

signals:
    void folderChanged(const QString& folder);
    void exportFinished();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Output { kWorkbook, kText };

    void createLabel();
    void createButtons();
    void createFolderLine();
    void placeControls();
    void showFolder();
    void Command1_Click();
    void Command2_Click();
    void startExport(Output output);
    void showProgress(const EiExportReader::Progress& progress);
    void finishExport(const ExportResult& result);
    void setButtonsEnabled(bool enabled);

    std::filesystem::path folder_;
    Language language_;
    QThread* worker_ = nullptr;
    QProgressDialog* progress_ = nullptr;
    std::shared_ptr<std::atomic<bool>> cancelled_;
};

}  // namespace ruvuvov1
