// The main window: a help text, one button for each export, and the folder
// it works in, shown and chosen.
#pragma once

#include "app/form1_layout.h"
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
