#include "app/form1.h"

#include "platform/locale.h"

#include "app/start_folder.h"
#include "app/window_texts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace ruvuvov1 {

namespace fs = std::filesystem;
using namespace WindowTexts;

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
QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// Whether a text fits on a label's one line.
Fits FitsIn(const QLabel* label) {
    return [metrics = label->fontMetrics(), width = label->contentsRect().width()](const std::string& text) {
        return metrics.horizontalAdvance(Q(text)) <= width;
    };
}

// A modal box over the window, its text as written: a folder may be named
// like markup («<h1>Big</h1>»), which Qt would otherwise guess to be rich text.
void PrepareBox(QMessageBox& box) { box.setTextFormat(Qt::PlainText); }

// A modal box with one OK button over the window.
void ShowBox(QWidget* window, QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, window->windowTitle(), text, QMessageBox::Ok, window);
    PrepareBox(box);
    box.exec();
}

// How many lines of the window's text its screen has room for.
int ScreenLines(const QWidget* window) {
    const QScreen* screen = window->screen();
    int lineHeight = std::max(1, window->fontMetrics().lineSpacing());
    return screen ? screen->availableGeometry().height() / lineHeight : 0;
}

}  // namespace

void OpenInFileManager(QObject* owner, const QString& folder, std::function<void()> failed) {
#ifdef Q_OS_UNIX
    // xdg-open, which QDesktopServices starts and forgets, tells by its exit
    // status whether a file manager showed the folder: it is started here so
    // that a desktop without one («no method available») is told, not silent.
    auto* opener = new QProcess(owner);
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    opener->setStandardInputFile(QProcess::nullDevice());
    auto fail = std::make_shared<std::function<void()>>(std::move(failed));
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, fail](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        (*fail)();
        opener->deleteLater();
    });
    QObject::connect(opener, &QProcess::finished, opener, [opener, fail](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0) (*fail)();
        opener->deleteLater();
    });
    opener->start(QStringLiteral("xdg-open"), {folder});
#else
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) failed();
#endif
}

ProgressWindow::ProgressWindow(Language language, QWidget* parent) : QDialog(parent), language_(language) {
    setWindowTitle(QStringLiteral("Ruvuvov1"));
    // Not modal: the main window's close box, which Qt keeps from a window a
    // modal dialog blocks, must cancel the export too. Its buttons and drops
    // are off while the export runs.
    setWindowModality(Qt::NonModal);
    fileLine = new QLabel(this);
    recordsLine = new QLabel(this);
    for (QLabel* line : {fileLine, recordsLine}) {
        line->setTextFormat(Qt::PlainText);
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // long names are shortened, not followed
    }
    fileLine->setText(Q(ProgressLines({}, language).file));
    bar = new QProgressBar(this);
    bar->setRange(0, kProgressSteps);
    bar->setTextVisible(false);
    cancelButton = new QPushButton(Q(kCancel.In(language)), this);
    cancelButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fileLine);
    layout->addWidget(recordsLine);
    layout->addWidget(bar);
    layout->addLayout(buttons);
    setFixedSize(fontMetrics().averageCharWidth() * 60, sizeHint().height());
    layout->activate();
    connect(cancelButton, &QPushButton::clicked, this, &ProgressWindow::reject);
}

void ProgressWindow::Show(const EiExportReader::Progress& progress) {
    if (cancelling_) return;
    ProgressText text = ProgressLines(progress, language_);
    fileLine->setText(Q(Shortened(text.file, text.nameBegin, text.nameEnd, FitsIn(fileLine))));
    recordsLine->setText(Q(text.records));
    bar->setValue(ProgressStep(progress));
}

void ProgressWindow::ShowCancelling() {
    if (cancelling_) return;
    cancelling_ = true;
    fileLine->setText(Q(kCancelling.In(language_)));
    cancelButton->setEnabled(false);
}

void ProgressWindow::reject() {
    if (cancelling_) return;
    ShowCancelling();
    emit cancelPressed();
}

Form1::Form1(fs::path folder, QWidget* parent) : QWidget(parent), folder_(std::move(folder)), language_(UserLanguage()) {
    setWindowTitle(QStringLiteral("Ruvuvov1"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/ruvuvov1.png")));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
    setPalette(colours);
    setAutoFillBackground(true);
    setAcceptDrops(true);
    openFolder = [this](const QString& path, std::function<void()> failed) {
        OpenInFileManager(this, path, std::move(failed));
    };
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
    Label1 = new QLabel(Q(HelpText()), this);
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
    Command3 = new QPushButton(Q(kChooseFolder.In(language_)), this);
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

// The folder line, the folders above the chosen one shortened where the path is too long.
void Form1::showFolder() {
    Label2->setText(Q(FolderLine(folder_.string(), language_, FitsIn(Label2))));
    Label2->setToolTip(folder_.empty() ? QString() : FromPath(folder_));
}

void Form1::SetFolder(const fs::path& folder) {
    folder_ = folder;
    showFolder();
    emit folderChanged(FromPath(folder_));
}

// Qt's own chooser, which speaks the user's language and shows the folder's
// files (greyed), so that a user sees the exports in a folder.
void Form1::ChooseFolder() {
    QFileDialog dialog(this, Q(kChooseTitle.In(language_)), folder_.empty() ? QString() : FromPath(folder_));
    dialog.setObjectName(QStringLiteral("FolderChooser"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        SetFolder(ToPath(dialog.selectedFiles().first()));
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

// Closing the window during an export cancels it, as Cancel does.
void Form1::closeEvent(QCloseEvent* event) {
    if (worker_) {
        cancelled_->store(true);
        worker_->wait();
        delete worker_;
        worker_ = nullptr;
        delete progress_;
        progress_ = nullptr;
    }
    event->accept();
}

void Form1::Command1_Click() { startExport(Output::kWorkbook); }

void Form1::Command2_Click() { startExport(Output::kText); }

void Form1::setButtonsEnabled(bool enabled) {
    for (QPushButton* button : {Command1, Command2, Command3}) button->setEnabled(enabled);
}

// The export starts with the start message and runs on a worker thread while
// it shows; the progress dialog comes once the message is closed, and the end
// box once both have been.
void Form1::startExport(Output output) {
    if (IsExporting()) return;
    if (folder_.empty()) ChooseFolder();
    if (folder_.empty()) return;
    output_ = output;
    state_ = ExportInWindow{};
    result_.reset();
    setButtonsEnabled(false);
    cancelled_ = std::make_shared<std::atomic<bool>>(false);
    fs::path folder = folder_;
    auto cancelled = cancelled_;
    auto mailbox = mailbox_ = std::make_shared<ProgressMailbox>();
    worker_ = QThread::create([this, output, folder, cancelled, mailbox] {
        ExportResult result = RunWindowExport(output, folder, *cancelled, [this, mailbox](const EiExportReader::Progress& p) {
            if (mailbox->Leave(p))
                QMetaObject::invokeMethod(this, [this, mailbox] { showProgress(mailbox->Take()); }, Qt::QueuedConnection);
        });
        QMetaObject::invokeMethod(this, [this, result] { exportEnded(result); }, Qt::QueuedConnection);
    });
    worker_->start();

    state_.startBoxOpen = true;
    ShowBox(this, QMessageBox::NoIcon, QString::fromUtf8(kStartMessage));
    state_.startBoxOpen = false;
    if (result_) {
        ExportResult result = std::move(*result_);
        result_.reset();
        finishExport(result);
        return;
    }
    progress_ = new ProgressWindow(language_, this);
    connect(progress_, &ProgressWindow::cancelPressed, this, &Form1::cancelExport);
    progress_->show();
}

void Form1::showProgress(const EiExportReader::Progress& progress) {
    if (progress_) progress_->Show(progress);
}

void Form1::cancelExport() {
    state_.cancelling = true;
    if (cancelled_) cancelled_->store(true);
}

void Form1::exportEnded(const ExportResult& result) {
    if (!worker_) return;  // the window was closed meanwhile
    if (state_.startBoxOpen) result_ = result;  // told once the start message is closed
    else finishExport(result);
}

// The end box comes last, after the worker and its progress dialog are gone.
void Form1::finishExport(const ExportResult& result) {
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    delete progress_;
    progress_ = nullptr;
    state_.finished = true;
    setButtonsEnabled(true);
    QString text = Q(EndBoxText(output_, result, language_, ScreenLines(this)));
    switch (EndBoxKindOf(result)) {
    case EndBoxKind::kCancelled:
        ShowBox(this, QMessageBox::Information, text);
        break;
    case EndBoxKind::kFailed:
        ShowBox(this, QMessageBox::Critical, text);
        break;
    case EndBoxKind::kDone: {
        QMessageBox box(QMessageBox::NoIcon, windowTitle(), text, QMessageBox::Ok, this);
        PrepareBox(box);
        QPushButton* open = box.addButton(Q(kOpenFolder.In(language_)), QMessageBox::ActionRole);
        box.exec();
        QString folder = FromPath(result.written.parent_path());
        if (box.clickedButton() == open)
            openFolder(folder, [this, folder] {
                ShowBox(this, QMessageBox::Warning, Q(Fill(kCannotOpenFolder.In(language_), folder.toStdString(), {})));
            });
        break;
    }
    }
    emit exportFinished();
}

}  // namespace ruvuvov1
