#include "app/form1.h"

#include "app/start_folder.h"
#include "excel/excel_export.h"
#include "text/ansi_codec.h"
#include "wos/wos_export.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cmath>

namespace ruvuvov1 {

namespace fs = std::filesystem;

namespace {

QRect ToPixels(const TwipsRect& r, double dpi) {
    return {TwipsToPixels(r.left, dpi), TwipsToPixels(r.top, dpi), TwipsToPixels(r.width, dpi),
            TwipsToPixels(r.height, dpi)};
}

// A Kai face as the help text was set in, then any face that has Chinese.
QFont HelpFont() {
    QFont font;
    font.setFamilies({QStringLiteral("华文楷体"), QStringLiteral("STKaiti"), QStringLiteral("KaiTi"),
                      QStringLiteral("AR PL UKai CN"), QStringLiteral("AR PL UKai TW"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei")});
    font.setPointSize(9);
    return font;
}

QString FromPath(const fs::path& path) { return QString::fromStdString(path.string()); }
fs::path ToPath(const QString& path) { return fs::path(path.toStdString()); }

// A modal box with one OK button over the window.
void ShowBox(QWidget* window, QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, window->windowTitle(), text, QMessageBox::Ok, window);
    box.exec();
}

}  // namespace

Form1::Form1(fs::path folder, QWidget* parent) : QWidget(parent), folder_(std::move(folder)), language_(UserLanguage()) {
    setWindowTitle(QStringLiteral("Ruvuvov1"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/ruvuvov1.png")));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
    setPalette(colours);
    setAutoFillBackground(true);
    setAcceptDrops(true);
    openFolder = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    createLabel();
    createButtons();
    createFolderLine();
    placeControls();
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command3);
    Command1->setFocus(Qt::OtherFocusReason);
    showFolder();
}

Form1::~Form1() {
    if (worker_) {
        cancelled_->store(true);
        worker_->wait();
    }
}

void Form1::createLabel() {
    Label1 = new QLabel(QString::fromUtf8(kHelpText), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    Label1->setAutoFillBackground(false);
    Label1->setFont(HelpFont());
}

void Form1::createButtons() {
    Command1 = new QPushButton(QStringLiteral("导出xls"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("导出txt"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command3 = new QPushButton(tr("Choose folder…"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    for (QPushButton* button : {Command1, Command2, Command3}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form1::ChooseFolder);
}

void Form1::createFolderLine() {
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Label2->setAttribute(Qt::WA_TranslucentBackground);
}

// Fixed places in twips: resizing the window moves nothing.
void Form1::placeControls() {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    resize(ToPixels(kClientArea, dpi).size());
    Label1->setGeometry(ToPixels(kLabel1, dpi));
    Command1->setGeometry(ToPixels(kCommand1, dpi));
    Command2->setGeometry(ToPixels(kCommand2, dpi));
    Label2->setGeometry(ToPixels(kLabel2, dpi));
    Command3->setGeometry(ToPixels(kCommand3, dpi));
}

// The folder line, shortened in the middle where the path is too long.
void Form1::showFolder() {
    QString text = folder_.empty() ? tr("No folder chosen yet") : tr("Folder: %1").arg(FromPath(folder_));
    Label2->setText(Label2->fontMetrics().elidedText(text, Qt::ElideMiddle, Label2->width()));
    Label2->setToolTip(folder_.empty() ? QString() : FromPath(folder_));
}

void Form1::SetFolder(const fs::path& folder) {
    folder_ = folder;
    showFolder();
    emit folderChanged(FromPath(folder_));
}

void Form1::ChooseFolder() {
    QString chosen = QFileDialog::getExistingDirectory(this, tr("Choose the folder that holds the EI exports"),
                                                       folder_.empty() ? QString() : FromPath(folder_));
    if (!chosen.isEmpty()) SetFolder(ToPath(chosen));
}

void Form1::dragEnterEvent(QDragEnterEvent* event) {
    if (!IsExporting() && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event) {
    std::vector<fs::path> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths.push_back(ToPath(url.toLocalFile()));
    if (std::optional<fs::path> folder = DroppedFolder(paths); folder && !IsExporting()) {
        SetFolder(*folder);
        event->acceptProposedAction();
    }
}

// Enter clicks the focused button as Space does, as on the platform the
// program was first made for.
void Form1::keyPressEvent(QKeyEvent* event) {
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (button && button->isEnabled() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        button->animateClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The focused button shows its focus from the start, as it does once the
// keyboard moved it: activating the window would otherwise hide it.
void Form1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
    QTimer::singleShot(0, this, [this] {
        setAttribute(Qt::WA_KeyboardFocusChange);
        if (QWidget* focused = focusWidget()) focused->update();
    });
}

void Form1::closeEvent(QCloseEvent* event) {
    if (worker_) {
        cancelled_->store(true);
        worker_->wait();
    }
    event->accept();
}

void Form1::Command1_Click() { startExport(Output::kWorkbook); }

void Form1::Command2_Click() { startExport(Output::kText); }

void Form1::setButtonsEnabled(bool enabled) {
    for (QPushButton* button : {Command1, Command2, Command3}) button->setEnabled(enabled);
}

// After the start message the export runs on a worker thread, so that the
// window keeps painting; a progress dialog with Cancel comes up when it lasts.
void Form1::startExport(Output output) {
    if (IsExporting()) return;
    if (folder_.empty()) ChooseFolder();
    if (folder_.empty()) return;
    ShowBox(this, QMessageBox::NoIcon, QString::fromUtf8(kStartMessage));

    setButtonsEnabled(false);
    progress_ = new QProgressDialog(tr("Reading the EI exports…"), tr("Cancel"), 0, 0, this);
    progress_->setWindowTitle(windowTitle());
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setMinimumDuration(500);
    cancelled_ = std::make_shared<std::atomic<bool>>(false);
    connect(progress_, &QProgressDialog::canceled, this, [cancelled = cancelled_] { cancelled->store(true); });

    fs::path folder = folder_;
    AnsiCodec codec = AnsiCodec::ForSystem();
    auto cancelled = cancelled_;
    worker_ = QThread::create([this, output, folder, codec, cancelled] {
        EiExportReader::Options options;
        options.progress = [this, cancelled](const EiExportReader::Progress& progress) {
            QMetaObject::invokeMethod(this, [this, progress] { showProgress(progress); }, Qt::QueuedConnection);
            return !cancelled->load();
        };
        ExportResult result = RunGuarded(folder, [&] {
            return output == Output::kText ? WosExport::Export(folder, codec, options)
                                           : ExcelExport::Export(folder, codec, options);
        });
        QMetaObject::invokeMethod(this, [this, result] { finishExport(result); }, Qt::QueuedConnection);
    });
    worker_->start();
}

void Form1::showProgress(const EiExportReader::Progress& progress) {
    if (!progress_) return;
    if (progress.writing) {
        progress_->setRange(0, 0);
        progress_->setLabelText(tr("Writing %1 records…").arg(progress.records));
        return;
    }
    constexpr int kSteps = 1000;
    progress_->setMaximum(kSteps);
    if (progress.bytes > 0)
        progress_->setValue(static_cast<int>(std::min(progress.bytesDone, progress.bytes) * kSteps / progress.bytes));
    progress_->setLabelText(tr("Reading file %1 of %2: %3 records so far")
                                .arg(std::min(progress.filesDone + 1, progress.files))
                                .arg(progress.files)
                                .arg(progress.records));
}

// The end box comes last, after the worker and its progress dialog are gone.
void Form1::finishExport(const ExportResult& result) {
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    delete progress_;
    progress_ = nullptr;
    setButtonsEnabled(true);
    if (result.error) {
        ShowBox(this, QMessageBox::Critical, QString::fromStdString(Message(result.error, language_)));
    } else {
        QMessageBox box(QMessageBox::NoIcon, windowTitle(), QString::fromStdString(EndMessage(result, language_)),
                        QMessageBox::Ok, this);
        QPushButton* open = box.addButton(tr("Open folder"), QMessageBox::ActionRole);
        box.exec();
        if (box.clickedButton() == open) openFolder(FromPath(result.written.parent_path()));
    }
    emit exportFinished();
}

}  // namespace ruvuvov1
