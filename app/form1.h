// The main window: a help text, one button for each export, and the folder
// it works in, shown and chosen.
#pragma once

#include "app/export_window.h"
#include "app/form1_layout.h"
#include "ei/export_reader.h"
#include "export/messages.h"
#include "text/language.h"

#include <QDialog>
#include <QWidget>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QThread;

namespace ruvuvov1 {

// The progress of an export: fixed in size, so that nothing in it moves as
// the counts grow; the file on one line, the records read on the next.
class ProgressWindow : public QDialog {
    Q_OBJECT

public:
    ProgressWindow(Language language, QWidget* parent);

    void Show(const EiExportReader::Progress& progress);
    // Cancel was pressed: says so, and takes no more presses.
    void ShowCancelling();

    QLabel* fileLine = nullptr;
    QLabel* recordsLine = nullptr;
    QProgressBar* bar = nullptr;
    QPushButton* cancelButton = nullptr;

signals:
    void cancelPressed();

protected:
    void reject() override;  // Escape and the close box cancel, as the button does

private:
    Language language_;
    bool cancelling_ = false;
};

// Shows `folder` in the desktop's file manager; calls `failed` where none
// showed it. What it starts belongs to `owner`.
void OpenInFileManager(QObject* owner, const QString& folder, std::function<void()> failed);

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
    // Asks for the folder with the folder chooser.
    void ChooseFolder();
    bool IsExporting() const { return worker_ != nullptr; }
    ProgressWindow* Progress() const { return progress_; }

    // Shows a folder in the desktop's file manager, and calls the second
    // argument where it could not, now or once the file manager said so.
    // Tests put their own.
    std::function<void(const QString&, std::function<void()>)> openFolder;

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
    void createLabel();
    void createButtons();
    void createFolderLine();
    void placeControls();
    void showFolder();
    void Command1_Click();
    void Command2_Click();
    void startExport(Output output);
    void showProgress(const EiExportReader::Progress& progress);
    void exportEnded(const ExportResult& result);
    void finishExport(const ExportResult& result);
    void cancelExport();
    void setButtonsEnabled(bool enabled);

    std::filesystem::path folder_;
    Language language_;
    Output output_ = Output::kText;
    ExportInWindow state_;
    std::optional<ExportResult> result_;  // one that came while the start box was open
    QThread* worker_ = nullptr;
    ProgressWindow* progress_ = nullptr;
    std::shared_ptr<std::atomic<bool>> cancelled_;
    std::shared_ptr<ProgressMailbox> mailbox_;
};

}  // namespace ruvuvov1
