#include "app/export_window.h"
#include "app/form1.h"
#include "app/module1.h"
#include "app/start_folder.h"
#include "app/window_texts.h"
#include "platform/locale.h"
#include "text/language.h"
#include "wos_files.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <fstream>
#include <random>

using ruvuvov1::Form1;
using ruvuvov1::TwipsToPixels;
namespace fs = std::filesystem;

namespace {

// Answers every modal message box as it opens and keeps what it said; with
// `press` set, presses the button of that text instead of OK.
class BoxAnswerer : public QObject {
public:
    // `hold`, while it says so, keeps the first box open.
    explicit BoxAnswerer(QString press = {}, std::function<bool()> hold = {}) : press_(std::move(press)), hold_(std::move(hold)) {
        // A modal box runs an event loop of its own, so this timer still fires while the box
        // blocks whatever opened it. That is how a box can be answered from the same thread.
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            // The hold applies while nothing has been answered yet. Returning leaves the box open,
            // and the next tick asks hold_ again; later boxes are answered without asking.
            if (seen.isEmpty() && hold_ && hold_()) return;
            // Text, icon and button names are taken before the click, since the click closes the
            // box and its owner may then destroy it.
            seen.append(box->text());
            icons.append(box->icon());
            QStringList names;
            for (QAbstractButton* button : box->buttons()) names.append(button->text());
            buttons.append(names);
            // OK is the fallback, so one answerer with "Open folder" can pass the start message,
            // which lacks that button, and still press it in the end box. A box must offer OK or
            // the wanted text, as chosen is null otherwise.
            QAbstractButton* chosen = box->button(QMessageBox::Ok);
            for (QAbstractButton* button : box->buttons())
                if (!press_.isEmpty() && button->text() == press_) chosen = button;
            chosen->click();
        });
        // Polling goes on until the answerer is destroyed, so its scope decides which boxes it
        // takes.
        timer_.start(10);
    }
    // The three lists grow together, one entry for a box in the order of answering, so last() of
    // each speaks of the same box.
    QStringList seen;
    QList<QMessageBox::Icon> icons;
    QList<QStringList> buttons;

private:
    // Compared with the visible button text, so it has to be in the language the form is showing.
    QString press_;
    std::function<bool()> hold_;
    QTimer timer_;
};

// Binary mode keeps the "\r\n" in the test data as given on every platform. An existing file of
// that name is replaced.
void WriteFile(const QString& path, const std::string& bytes) {
    std::ofstream out(path.toStdString(), std::ios::binary);
    out << bytes;
}

// A missing file reads as an empty string, so comparing the result with non-empty text also proves
// that the file is there.
std::string ReadFile(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Enough records that the workbook export takes seconds, also on many cores:
// abstracts of random words, which compress no better than real ones.
std::string ManyRecords(int count = 100000) {
    // The fixed seed gives the same text on every run, as the standard prescribes the sequence of
    // mt19937.
    std::mt19937 random(7);
    std::vector<std::string> words(3000), abstracts(1000);
    // A word has 2 to 10 letters, since random() % 9 gives 0 to 8.
    for (std::string& word : words)
        for (unsigned i = 0, length = 2 + random() % 9; i < length; ++i) word += static_cast<char>('a' + random() % 26);
    for (std::string& abstract : abstracts)
        for (int i = 0; i < 250; ++i) abstract += (i ? " " : "") + words[random() % words.size()];
    // The abstracts are reused in turn: record 1 takes abstracts[1], record 1000 takes
    // abstracts[0]. With words of 6 letters on average an abstract has about 1750 bytes, so 100000
    // records come to some 175 MB.
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "<RECORD " + std::to_string(i) + ">\r\nTitle:Record " + std::to_string(i) + "\r\nAbstract:" +
                abstracts[static_cast<std::size_t>(i) % abstracts.size()] + "\r\n";
    return text;
}

fs::path ToPath(const QString& path) { return fs::path(path.toStdString()); }

// An export long enough to be cancelled, beside a workbook from an earlier run.
void WriteLongExportOverAnEarlierWorkbook(const QTemporaryDir& folder) {
    WriteFile(folder.filePath("a.txt"), ManyRecords());
    // This is no real workbook, just bytes that a later comparison can recognise.
    WriteFile(folder.filePath("EI.xlsx"), "earlier workbook");
}

// A cancelled export left the earlier workbook as it was and nothing beside it.
void ExpectOnlyTheEarlierWorkbook(const QTemporaryDir& folder) {
    // A failed QCOMPARE returns from this helper alone. The failure is still recorded, but the
    // calling test runs on.
    QCOMPARE(ReadFile(folder.filePath("EI.xlsx")), std::string("earlier workbook"));
    // The two files are a.txt and EI.xlsx. Hidden files are listed too because a scratch file's
    // name starts with a dot.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// kStart and kEnd are Chinese even where no translator is installed, while the sentences joined to
// them below are English there. The texts are spelled out, so a change of wording in the program
// fails the tests.
const QString kStart = QStringLiteral("转换开始，请先去干点别的吧，转换完毕后会提醒您");
const QString kEnd = QStringLiteral("转换完毕，文件所在位置：");
const QString kOneRecord = QStringLiteral("\n\n1 record was converted.");
const QString kCiteSpace = QStringLiteral("\n\nTo import it into CiteSpace, copy it as download_EI.txt.");
const std::string kOneRecordFile = "<RECORD 1>\r\nTitle:Deep learning\r\n";

// Runs the export behind `button` and waits until its end box was answered.
bool RunExport(Form1& form, QPushButton* button) {
    // The spy has to exist before the click, because a short export can finish inside it. count()
    // catches that case; wait() alone would then sit out its 60 seconds for a signal already gone.
    QSignalSpy finished(&form, &Form1::exportFinished);
    QTest::mouseClick(button, Qt::LeftButton);
    return finished.count() > 0 || finished.wait(60000);
}

// A line fits when it has at most `width` characters.
ruvuvov1::WindowTexts::Fits CharactersAtMost(std::size_t width) {
    return [width](const std::string& text) { return static_cast<std::size_t>(QString::fromStdString(text).size()) <= width; };
}

}  // namespace

class Form1Test : public QObject {
    Q_OBJECT

private slots:
    // A release that names where to send suggestions ends its help text with it; one that names none says nothing of it.
    void theHelpTextEndsWithTheReleasesContact() {
        using ruvuvov1::WindowTexts::HelpText;
        QVERIFY(QString::fromStdString(HelpText("https://example.com/ruvuvov1/issues"))
                    .endsWith(QStringLiteral("或CiteSpace中使用。欢迎使用建议反馈至https://example.com/ruvuvov1/issues。")));
        QVERIFY(!QString::fromStdString(HelpText("")).contains(QStringLiteral("反馈")));
    }

    void showsItsCaptionTextsAndColours() {
        Form1 form("/some/folder");
        QCOMPARE(form.windowTitle(), QStringLiteral("Ruvuvov1"));
        QCOMPARE(form.Command1->text(), QStringLiteral("导出xls"));
        QCOMPARE(form.Command2->text(), QStringLiteral("导出txt"));
        QCOMPARE(form.Command3->text(), QStringLiteral("Choose folder…"));
        QCOMPARE(form.Label2->text(), QStringLiteral("Folder: /some/folder"));
        QVERIFY(form.Label1->text().startsWith(QStringLiteral("说明：1.将从EI中按Detailed record和Plain text格式导出")));
        // This build names no contact, so the help text ends with what the file can be imported into.
        QVERIFY(form.Label1->text().endsWith(QStringLiteral("该文件可导入TDA（选择WOS Filter）或CiteSpace中使用。")));
        QVERIFY(form.Label1->wordWrap());
        QVERIFY(!form.Label1->autoFillBackground());
        QCOMPARE(form.Label1->font().families().first(), QStringLiteral("华文楷体"));
        QVERIFY(form.Label1->font().families().contains(QStringLiteral("AR PL UKai CN")));
        QCOMPARE(form.Label1->font().pointSize(), 9);
        QCOMPARE(form.palette().color(QPalette::Window), form.palette().color(QPalette::ToolTipBase));
        QVERIFY(form.autoFillBackground());
        QVERIFY(!form.windowIcon().isNull());
        for (QPushButton* button : {form.Command1, form.Command2, form.Command3}) {
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
        }
    }

    void showsALongFolderShortenedInTheMiddle() {
        // The path has 6 + 300 + 10 = 316 characters, far more than fit a label 2940 twips wide,
        // which is 196 pixels at 96 dpi.
        std::string longFolder = "/start" + std::string(300, 'x') + "/end-of-it";
        Form1 form(longFolder);
        QString shown = form.Label2->text();
        QVERIFY(shown.startsWith(QStringLiteral("Folder: /start")));
        QVERIFY(shown.endsWith(QStringLiteral("end-of-it")));
        QVERIFY(shown.contains(QChar(0x2026)));
        // The tooltip keeps the full path, as the label no longer shows it.
        QCOMPARE(form.Label2->toolTip(), QString::fromStdString(longFolder));
        QCOMPARE(Form1("").Label2->text(), QStringLiteral("No folder chosen yet"));
    }

    // Both windows shorten their one-line texts alike: here a line fits when it has at most `width` characters.
    void linesAreShortenedInTheirMiddleKeepingWhatMatters() {
        using namespace ruvuvov1::WindowTexts;
        struct Case {
            std::string line;
            std::size_t width;
            std::string shortened;
        };
        const std::string folder = "/home/li/文献/石墨烯催化剂/Ruvuvov1-1.1.0-windows-x64";
        const std::string name = "Engineering_Village_detailed_4-25-2021_12442390.txt";
        ruvuvov1::EiExportReader::Progress reading;
        reading.file = name;
        reading.files = 3;
        reading.filesDone = 1;
        auto fileLine = [&](std::size_t width) {
            ProgressText text = ProgressLines(reading, ruvuvov1::Language::kChinese);
            return Shortened(text.file, text.nameBegin, text.nameEnd, CharactersAtMost(width));
        };
        auto folderLine = [&](const std::string& path, std::size_t width) {
            return FolderLine(path, ruvuvov1::Language::kChinese, CharactersAtMost(width));
        };
        const Case cases[] = {
            {folderLine(folder, 80), 80, "文件夹：" + folder},
            // The folder's own name whole, what is above it cut in its middle.
            {folderLine(folder, 40), 40, "文件夹：/hom…烯催化剂/Ruvuvov1-1.1.0-windows-x64"},
            {folderLine(folder, 35), 35, "文件夹：/h…剂/Ruvuvov1-1.1.0-windows-x64"},
            {folderLine(folder, 32), 32, "文件夹：…/Ruvuvov1-1.1.0-windows-x64"},
            // Only where the own name alone does not fit is it cut too.
            {folderLine(folder, 20), 20, "文件夹：/home/li…ows-x64"},
            {folderLine("/", 20), 20, "文件夹：/"},
            // The file's extension and the count always show.
            {fileLine(200), 200, name + "（第 2 个文件，共 3 个）"},
            {fileLine(40), 40, "Engineerin…1_12442390.txt（第 2 个文件，共 3 个）"},
            {fileLine(20), 20, "….txt（第 2 个文件，共 3 个）"},
            {fileLine(19), 19, "Engineeri…文件，共 3 个）"},
        };
        for (const Case& c : cases) {
            QCOMPARE(QString::fromStdString(c.line), QString::fromStdString(c.shortened));
            QVERIFY(QString::fromStdString(c.line).size() <= static_cast<qsizetype>(c.width));
        }
    }

    void convertsTwipsAtTheScreensDpi() {
        // An inch has 1440 twips, so the result is twips * dpi / 1440, rounded to nearest: 5304 at
        // 96 dpi is 353.6 and gives 354, while 2496 is 166.4 and gives 166.
        QCOMPARE(TwipsToPixels(5304, 96), 354);
        QCOMPARE(TwipsToPixels(2496, 96), 166);
        QCOMPARE(TwipsToPixels(5304, 144), 530);
        QCOMPARE(TwipsToPixels(1440, 120), 120);

        Form1 form("/nonexistent");
        // The expected geometry is worked out from the dpi of the screen the form is on, so the
        // test passes on scaled displays too.
        double dpi = form.screen()->logicalDotsPerInch();
        auto px = [dpi](int twips) { return TwipsToPixels(twips, dpi); };
        QCOMPARE(form.size(), QSize(px(5304), px(2976)));
        // The label's rectangle overlaps those of the export buttons: it reaches down to 120 +
        // 2052 = 2172 twips, and they start at 1680.
        QCOMPARE(form.Label1->geometry(), QRect(px(360), px(120), px(4092), px(2052)));
        QCOMPARE(form.Command1->geometry(), QRect(px(600), px(1680), px(1332), px(612)));
        QCOMPARE(form.Command2->geometry(), QRect(px(3000), px(1680), px(1332), px(612)));
        QCOMPARE(form.Label2->geometry(), QRect(px(360), px(2436), px(2940), px(420)));
        QCOMPARE(form.Command3->geometry(), QRect(px(3360), px(2436), px(1692), px(420)));

        form.show();
        // The controls keep their places when the window grows; a layout that stretched them would
        // move Command2 here.
        form.resize(form.width() * 2, form.height() * 2);
        QCOMPARE(form.Command2->geometry(), QRect(px(3000), px(1680), px(1332), px(612)));
    }

    void startsWithFocusShownOnTheFirstButtonAndTabsOn() {
        Form1 form("/nonexistent");
        form.show();
        // Keyboard focus belongs to the active window, and a test platform without a window
        // manager may not activate one by itself.
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.focusWidget(), form.Command1);
        // With this attribute set, styles that hide the focus frame until a key is used draw it
        // from the start. The check is retried, as the attribute may be set only after the window
        // has appeared.
        QTRY_VERIFY(form.testAttribute(Qt::WA_KeyboardFocusChange));
        // The third Tab wraps round to Command1, which shows that the tab chain holds just the
        // three buttons.
        for (QPushButton* next : {form.Command2, form.Command3, form.Command1}) {
            QTest::keyClick(&form, Qt::Key_Tab);
            QCOMPARE(form.focusWidget(), next);  // the labels take no focus
        }
    }

    void enterAndSpaceClickTheFocusedButton() {
        QTemporaryDir folder;
        WriteFile(folder.filePath("a.txt"), kOneRecordFile);
        Form1 form(ToPath(folder.path()));
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        BoxAnswerer answers;
        // Key_Return is the main key and Key_Enter the one on the keypad; Qt reports them as
        // different keys.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            // Without this the file from the previous key would satisfy the check at the end of
            // the loop. On the first pass there is nothing to remove, and the result is ignored.
            QFile::remove(folder.filePath("EI.txt"));
            form.Command2->setFocus(Qt::TabFocusReason);
            QSignalSpy finished(&form, &Form1::exportFinished);
            QTest::keyClick(form.Command2, key);  // Space clicks at once, and the export may end inside
            QVERIFY2(finished.count() > 0 || finished.wait(20000), qPrintable(QStringLiteral("key %1").arg(key)));
            QVERIFY(QFile::exists(folder.filePath("EI.txt")));
        }
    }

    void eachButtonRunsItsExportBetweenItsMessages() {
        QTemporaryDir folder;
        WriteFile(folder.filePath("a.txt"), kOneRecordFile);
        Form1 form(ToPath(folder.path()));
        QStringList opened;
        bool opens = true;
        form.openFolder = [&](const QString& path, const std::function<void()>& failed) {
            opened.append(path);
            if (!opens) failed();
        };
        form.show();

        {
            BoxAnswerer answers;
            QVERIFY(RunExport(form, form.Command2));
            QCOMPARE(answers.seen, QStringList({kStart, kEnd + folder.filePath("EI.txt") + kOneRecord + kCiteSpace}));
            QCOMPARE(answers.icons, QList<QMessageBox::Icon>({QMessageBox::NoIcon, QMessageBox::NoIcon}));
            QCOMPARE(answers.buttons.last(), QStringList({QStringLiteral("OK"), QStringLiteral("Open folder")}));
            QVERIFY(QFile::exists(folder.filePath("EI.txt")));
            QVERIFY(opened.isEmpty());
        }
        {
            BoxAnswerer opening(QStringLiteral("Open folder"));
            QVERIFY(RunExport(form, form.Command1));
            QCOMPARE(opening.seen, QStringList({kStart, kEnd + folder.filePath("EI.xlsx") + kOneRecord}));
            QVERIFY(QFileInfo(folder.filePath("EI.xlsx")).size() > 0);
            QCOMPARE(opened, QStringList({folder.path()}));
            QVERIFY(form.Command1->isEnabled() && form.Command2->isEnabled() && form.Command3->isEnabled());
        }

        // Where no file manager opens it, the user learns where the folder is.
        opens = false;
        BoxAnswerer failing(QStringLiteral("Open folder"));
        QVERIFY(RunExport(form, form.Command1));
        QCOMPARE(failing.seen.last(), QStringLiteral("The folder could not be shown in a file manager. It is: ") + folder.path());
        QCOMPARE(failing.icons.last(), QMessageBox::Warning);
    }

    // Beside WOS's own files the window pairs the records as the tool does, and its end box says so first.
    void besideWosFilesTheEndBoxSaysWhatWasPairedFirst() {
        QTemporaryDir folder;
        using namespace ruvuvov1::testing;
        WriteFile(folder.filePath("export-1.txt"), Basket({&kCompendexArticle, &kTitleOnlyArticle, &kEiOnlyArticle}));
        WriteFile(folder.filePath("savedrecs.txt"), kSavedRecs);
        Form1 form(ToPath(folder.path()));
        form.show();
        BoxAnswerer answers;
        QVERIFY(RunExport(form, form.Command2));
        QCOMPARE(answers.seen.size(), 2);
        const QString end = answers.seen[1];
        QVERIFY2(end.startsWith(kEnd + folder.filePath("EI.txt") +
                                QStringLiteral("\n\n2 EI records are papers of the Web of Science files in the folder")),
                 qPrintable(end));
        QVERIFY2(end.contains(kOneRecord + kCiteSpace), qPrintable(end));
        QVERIFY(ReadFile(folder.filePath("EI.txt")).find("UT WOS:20211509876543") != std::string::npos);
        QVERIFY(ReadFile(folder.filePath("EI.txt")).find("UT WOS:20191506758341") == std::string::npos);
    }

    // The file manager's opener, where none is installed or it finds no method: the user learns where the folder is.
    void aFolderNoFileManagerShowsIsNamed() {
        QTemporaryDir bin, folder;
        QByteArray path = qgetenv("PATH");
        for (bool installed : {true, false}) {
            QFile::remove(bin.filePath(QStringLiteral("xdg-open")));
            if (installed) {  // as xdg-open answers on a desktop without a file manager
                WriteFile(bin.filePath(QStringLiteral("xdg-open")),
                          "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
                QFile::setPermissions(bin.filePath(QStringLiteral("xdg-open")), QFile::ExeOwner | QFile::ReadOwner);
            }
            qputenv("PATH", bin.path().toUtf8() + (installed ? ":" + path : QByteArray()));
            QObject owner;
            bool failed = false;
            ruvuvov1::OpenInFileManager(&owner, folder.path(), [&] { failed = true; });
            QTRY_VERIFY_WITH_TIMEOUT(failed, 10000);
            qputenv("PATH", path);
        }
    }

    void failedExportShowsTheErrorAndTheWindowStaysUsable() {
        QTemporaryDir folder;
        WriteFile(folder.filePath("a.txt"), kOneRecordFile);
        // A directory with the output's name makes the write fail whatever rights the user has,
        // which a read-only file would not do for root.
        QDir(folder.path()).mkdir(QStringLiteral("EI.txt"));
        Form1 form(ToPath(folder.path()));
        form.show();

        BoxAnswerer answers;
        QVERIFY(RunExport(form, form.Command2));
        QCOMPARE(answers.seen,
                 QStringList({kStart, QStringLiteral("Cannot write file %1: Is a directory").arg(folder.filePath("EI.txt"))}));
        QCOMPARE(answers.icons.last(), QMessageBox::Critical);
        // After a failure there is no "Open folder" button.
        QCOMPARE(answers.buttons.last(), QStringList({QStringLiteral("OK")}));

        QDir(folder.path()).rmdir(QStringLiteral("EI.txt"));
        // Only the texts are compared again, so the other two lists keep their earlier entries.
        answers.seen.clear();
        QVERIFY(RunExport(form, form.Command2));
        QCOMPARE(answers.seen, QStringList({kStart, kEnd + folder.filePath("EI.txt") + kOneRecord + kCiteSpace}));
    }

    // The start message says the conversion has started: it has, and it goes on while the message shows.
    void theExportRunsWhileTheStartMessageShows() {
        QTemporaryDir folder;
        WriteFile(folder.filePath("a.txt"), ManyRecords());
        Form1 form(ToPath(folder.path()));
        form.show();
        qint64 seenSize = 0;
        int grew = 0;
        auto scratchGrowing = [&] {  // holds the start message until the scratch file has grown twice
            QFileInfoList scratch;
            for (const QFileInfo& run : QDir(folder.path()).entryInfoList({QStringLiteral(".EI.txt.scratch.*")},
                                                                          QDir::Dirs | QDir::Hidden))
                scratch += QDir(run.filePath()).entryInfoList({QStringLiteral(".EI.txt.*")}, QDir::Files | QDir::Hidden);
            if (!scratch.isEmpty() && scratch.first().size() > seenSize) {
                seenSize = scratch.first().size();
                ++grew;
            }
            return grew < 2;
        };
        BoxAnswerer answers({}, scratchGrowing);
        QSignalSpy finished(&form, &Form1::exportFinished);
        QTest::mouseClick(form.Command2, Qt::LeftButton);
        QVERIFY(finished.wait(60000));
        QCOMPARE(grew, 2);
        QVERIFY(answers.seen.last().startsWith(kEnd + folder.filePath("EI.txt")));
    }

    void theProgressWindowKeepsItsSizeAsCountsGrow() {
        ruvuvov1::ProgressWindow window(ruvuvov1::Language::kEnglish, nullptr);
        window.show();
        ruvuvov1::EiExportReader::Progress progress;
        progress.files = 9;
        progress.file = "export-1.txt";
        progress.records = 9;
        window.Show(progress);
        // Taken after the first counts are shown, so the comparison is between two filled windows.
        QSize before = window.size();
        QCOMPARE(window.fileLine->text(), QStringLiteral("export-1.txt (file 1 of 9)"));
        QCOMPARE(window.recordsLine->text(), QStringLiteral("9 records read"));
        // Both counts gain a digit here. The file number shown is filesDone + 1, so 9 files done
        // reads as "file 10 of 10".
        progress.records = 10;
        progress.filesDone = 9;
        progress.files = 10;
        progress.file = "an export whose name is very long indeed, longer than the window is wide.txt";
        window.Show(progress);
        QCOMPARE(window.size(), before);
        QCOMPARE(window.recordsLine->text(), QStringLiteral("10 records read"));
        QVERIFY(window.fileLine->text().contains(QChar(0x2026)));  // shortened, not cut
        // The name alone is shortened; the count behind it has to stay readable.
        QVERIFY(window.fileLine->text().endsWith(QStringLiteral("(file 10 of 10)")));
    }

    void aLongExportShowsProgressAndCancelLeavesTheEarlierOutput() {
        QTemporaryDir folder;
        WriteLongExportOverAnEarlierWorkbook(folder);
        Form1 form(ToPath(folder.path()));
        form.show();
        BoxAnswerer answers;
        QSignalSpy finished(&form, &Form1::exportFinished);
        QTest::mouseClick(form.Command1, Qt::LeftButton);

        ruvuvov1::ProgressWindow* progress = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((progress = form.Progress()) && progress->isVisible(), 20000);
        QVERIFY(finished.isEmpty());
        QVERIFY(!form.Command1->isEnabled() && !form.Command2->isEnabled() && !form.Command3->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(progress->fileLine->text().startsWith(QStringLiteral("a.txt (file 1 of 1)")) ||
                                     progress->fileLine->text().startsWith(QStringLiteral("Writing ")), 20000);
        saveScreen("RUVUVOV1_PROGRESS_SCREENSHOT", form);
        QCOMPARE(progress->cancelButton->text(), QStringLiteral("Cancel"));
        progress->cancelButton->click();
        // Taken at once: it says so, and takes no second press.
        QCOMPARE(progress->fileLine->text(), QStringLiteral("Cancelling…"));
        QVERIFY(!progress->cancelButton->isEnabled());
        QVERIFY(finished.wait(60000));  // a limit only to stop a hang: make bench measures how soon it ends
        QCOMPARE(answers.seen.last(),
                 QStringLiteral("The conversion in %1 was cancelled. Nothing was written.").arg(folder.path()));
        QCOMPARE(answers.icons.last(), QMessageBox::Information);
        ExpectOnlyTheEarlierWorkbook(folder);
        QVERIFY(form.Command1->isEnabled());
    }

    // Closing the window during an export cancels it, as Cancel does.
    void closingTheWindowCancelsTheExport() {
        QTemporaryDir folder;
        WriteLongExportOverAnEarlierWorkbook(folder);
        auto* form = new Form1(ToPath(folder.path()));
        form->show();
        BoxAnswerer answers;
        QTest::mouseClick(form->Command1, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(form->Progress() && form->Progress()->isVisible(), 20000);
        QVERIFY(form->close());  // make bench measures how soon
        QVERIFY(!form->IsExporting());
        delete form;
        ExpectOnlyTheEarlierWorkbook(folder);
    }

    // The same when the window system asks the window to close (its close
    // box), which Qt keeps from a window that a modal dialog blocks: no
    // modal dialog blocks it while the export runs.
    void closingTheWindowFromItsCloseBoxCancelsTheExport() {
        QTemporaryDir folder;
        WriteLongExportOverAnEarlierWorkbook(folder);
        auto* form = new Form1(ToPath(folder.path()));
        form->show();
        BoxAnswerer answers;
        QTest::mouseClick(form->Command1, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(form->Progress() && form->Progress()->isVisible(), 20000);
        // This is the condition the next step depends on: the start message has been answered, and
        // the progress window is not modal.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // Going through the QWindow takes the route of a request from the window system, where Qt
        // applies its modal blocking. QWidget::close() would bypass that.
        QVERIFY(form->windowHandle()->close());
        // Retried, since the window need not be hidden yet when the request returns.
        QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 5000);
        QVERIFY(!form->IsExporting());
        delete form;
        ExpectOnlyTheEarlierWorkbook(folder);
    }

    // Every box shows its text as written: a folder named like HTML is no markup.
    void boxesShowPlainText() {
        QTemporaryDir top;
        // The slash in "</h1>" separates directories, so this makes "h1>" inside "<h1>Big<". That
        // is why mkpath, which creates parents, is used.
        QString folder = top.filePath(QStringLiteral("<h1>Big</h1>"));
        QVERIFY(QDir().mkpath(folder));
        WriteFile(folder + "/a.txt", kOneRecordFile);
        Form1 form(ToPath(folder));
        form.show();
        QStringList formats;
        QTimer check;
        connect(&check, &QTimer::timeout, &form, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                if (formats.size() < 2 || formats.last() != box->text()) formats.append(QString::number(box->textFormat()));
        });
        // Runs ten times as often as the answerer's timer, to see a box before it is clicked away.
        check.start(1);
        BoxAnswerer answers;
        QVERIFY(RunExport(form, form.Command2));
        QVERIFY(answers.seen.last().contains(QStringLiteral("<h1>Big</h1>/EI.txt")));
        // An empty list would let the loop below pass without checking a box.
        QVERIFY(!formats.isEmpty());
        for (const QString& format : formats) QCOMPARE(format, QString::number(Qt::PlainText));
    }

    // A result that names thousands of files names a few of each list, and
    // says how many more: the box fits the screen.
    void theEndBoxFitsTheScreen() {
        ruvuvov1::ExportResult result;
        result.written = "/lit/EI.txt";
        result.records = 3000;
        for (int i = 0; i < 3000; ++i) result.duplicates.push_back({"/lit/export-" + std::to_string(i) + ".txt", 1});
        for (int i = 0; i < 3000; ++i)
            result.codePages.push_back(
                {"/lit/export-" + std::to_string(i) + ".txt", ruvuvov1::CodePageNote::Kind::kOther, "UTF-8", ""});
        std::string text = ruvuvov1::EndBoxText(ruvuvov1::Output::kText, result, ruvuvov1::Language::kChinese, 40);
        QVERIFY(text.find("以及另外 2995 个文件") != std::string::npos);
        QVERIFY(std::count(text.begin(), text.end(), '\n') < 40);
        QCOMPARE(ruvuvov1::FilesPerList(40), std::size_t{5});
        std::string english = ruvuvov1::EndBoxText(ruvuvov1::Output::kText, result, ruvuvov1::Language::kEnglish, 40);
        QVERIFY(english.find("export-4.txt (1 record), and 2995 more files") != std::string::npos);
    }

    void droppedFoldersAndTxtFilesBecomeTheFolder() {
        QTemporaryDir top;
        QDir(top.path()).mkdir(QStringLiteral("exports"));
        QString exports = top.filePath(QStringLiteral("exports"));
        // The capital suffix checks that the extension is matched without regard to case.
        WriteFile(exports + QStringLiteral("/a.TXT"), kOneRecordFile);
        WriteFile(top.filePath(QStringLiteral("notes.md")), "");
        Form1 form("/start");
        struct Case {
            QStringList dropped;
            QString folder;
        };
        // All cases use the same form, so the one that must leave "/start" alone comes first. The
        // last shows that an unsuitable item is passed over and the next one taken.
        const Case cases[] = {
            {{top.filePath(QStringLiteral("notes.md"))}, QStringLiteral("/start")},
            {{exports + QStringLiteral("/a.TXT")}, exports},
            {{top.path()}, top.path()},
            {{top.filePath(QStringLiteral("notes.md")), exports}, exports},
        };
        for (const Case& c : cases) {
            QMimeData data;
            QList<QUrl> urls;
            for (const QString& path : c.dropped) urls.append(QUrl::fromLocalFile(path));
            data.setUrls(urls);
            // The enter event has to come first, as in a real drag: Qt gives the drop to a widget
            // that accepted the drag. Both events point to data, which must outlive them.
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&form, &enter);
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&form, &drop);
            QCOMPARE(QString::fromStdString(form.Folder().string()), c.folder);
        }
    }

    void startFolderRules() {
        QTemporaryDir copied, installed, last;
        QDir(installed.path()).mkpath(QStringLiteral("bin"));
        QDir(installed.path()).mkpath(QStringLiteral("share/applications"));
        WriteFile(installed.filePath(QStringLiteral("share/applications/ruvuvov1.desktop")), "[Desktop Entry]\n");
        fs::path program = ToPath(copied.path()), bin = ToPath(installed.filePath(QStringLiteral("bin")));
        fs::path lastUsed = ToPath(last.path()), gone = "/no/such/folder";
        QVERIFY(!ruvuvov1::IsInstalled(program));
        QVERIFY(ruvuvov1::IsInstalled(bin));
        QCOMPARE(ruvuvov1::StartFolder(fs::path("/given"), bin, lastUsed), std::optional<fs::path>("/given"));
        QCOMPARE(ruvuvov1::StartFolder(std::nullopt, program, lastUsed), std::optional<fs::path>(program));
        QCOMPARE(ruvuvov1::StartFolder(std::nullopt, bin, lastUsed), std::optional<fs::path>(lastUsed));
        QCOMPARE(ruvuvov1::StartFolder(std::nullopt, bin, std::nullopt), std::nullopt);
        QCOMPARE(ruvuvov1::StartFolder(std::nullopt, bin, gone), std::nullopt);
        // A .txt given to the program (dropped on its icon) stands for its folder.
        WriteFile(last.filePath(QStringLiteral("export.TXT")), kOneRecordFile);
        QCOMPARE(ruvuvov1::StartFolder(lastUsed / "export.TXT", bin, std::nullopt), std::optional<fs::path>(lastUsed));
        // Of several files dropped on the menu entry or icon, the first folder or .txt file counts.
        WriteFile(last.filePath(QStringLiteral("notes.docx")), "notes");
        using Paths = std::vector<fs::path>;
        QCOMPARE(ruvuvov1::GivenPath(Paths{lastUsed / "notes.docx", lastUsed / "export.TXT"}), std::optional<fs::path>(lastUsed));
        QCOMPARE(ruvuvov1::GivenPath(Paths{lastUsed / "notes.docx", program}), std::optional<fs::path>(program));
        QCOMPARE(ruvuvov1::GivenPath(Paths{gone}), std::optional<fs::path>(gone));
        QCOMPARE(ruvuvov1::GivenPath(Paths{}), std::nullopt);
    }

    void speaksTheUsersLanguage() {
        QTemporaryDir folder;
        QByteArray saved = qgetenv("LC_ALL");
        qputenv("LC_ALL", "zh_CN.UTF-8");
        auto translator = ruvuvov1::Module1::InstallTranslator(*qApp, ruvuvov1::UserLanguage());
        QVERIFY(translator);
        {
            Form1 form(ToPath(folder.path()));
            form.show();
            QCOMPARE(form.Command3->text(), QStringLiteral("选择文件夹…"));
            QVERIFY(form.Label2->text().startsWith(QStringLiteral("文件夹：")));
            BoxAnswerer answers;
            QVERIFY(RunExport(form, form.Command2));  // no records here
            QVERIFY(answers.seen.last().startsWith(QStringLiteral("在 %1 中没有找到EI记录").arg(folder.path())));

            WriteFile(folder.filePath("a.txt"), kOneRecordFile);
            QVERIFY(RunExport(form, form.Command2));
            QCOMPARE(answers.buttons.last(), QStringList({QStringLiteral("确定"), QStringLiteral("打开文件夹")}));
            QVERIFY(answers.seen.last().endsWith(QStringLiteral("共转换 1 条记录。\n\n导入CiteSpace时，请将其复制为 download_EI.txt。")));

            // The folder chooser speaks Chinese too, and shows the folder's files.
            QString chooserTexts;
            QTimer::singleShot(300, &form, [&] {
                auto* chooser = form.findChild<QFileDialog*>(QStringLiteral("FolderChooser"));
                QVERIFY(chooser);
                QVERIFY(!chooser->testOption(QFileDialog::ShowDirsOnly));
                for (QLabel* label : chooser->findChildren<QLabel*>()) chooserTexts += label->text() + "|";
                for (QAbstractButton* button : chooser->findChildren<QPushButton*>()) chooserTexts += button->text() + "|";
                saveWidget("RUVUVOV1_CHOOSER_SCREENSHOT", *chooser);
                chooser->reject();
            });
            form.ChooseFolder();
            QVERIFY2(chooserTexts.contains(QStringLiteral("查找范围：")), qPrintable(chooserTexts));
            QVERIFY2(chooserTexts.contains(QStringLiteral("选择")), qPrintable(chooserTexts));
            QVERIFY2(chooserTexts.contains(QStringLiteral("取消")), qPrintable(chooserTexts));
            // Its type column too, which Qt's own translation leaves in English.
            QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("子文件夹")));
            QCOMPARE(QAbstractFileIconProvider().type(QFileInfo(folder.filePath(QStringLiteral("子文件夹")))),
                     QStringLiteral("文件夹"));
        }
        qApp->removeTranslator(translator.get());
        qputenv("LC_ALL", saved);
    }

    // With RUVUVOV1_SCREENSHOT set, saves a picture of the window there.
    void screenshot() {
        QByteArray path = qgetenv("RUVUVOV1_SCREENSHOT");
        if (path.isEmpty()) QSKIP("RUVUVOV1_SCREENSHOT names no file");
        Form1 form("/home/researcher/EI exports");
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.grab().save(QString::fromLocal8Bit(path)));
    }

private:
    // With the variable set, saves a picture of the widget there.
    static void saveWidget(const char* variable, QWidget& widget) {
        QByteArray path = qgetenv(variable);
        // Returns without QSKIP, because the test that calls this has more to check.
        if (path.isEmpty()) return;
        QTest::qWait(300);
        QVERIFY(widget.grab().save(QString::fromLocal8Bit(path)));
    }

    // With the variable set, saves a picture of the screen around the window there.
    static void saveScreen(const char* variable, const QWidget& window) {
        QByteArray path = qgetenv(variable);
        if (path.isEmpty()) return;
        QTest::qWait(300);  // the dialog painted
        QRect area = window.frameGeometry().adjusted(-8, -8, 8, 8);
        // Grabs from the screen, not from the widget, so that the progress window lying over the
        // form is in the picture. Window id 0 stands for the whole screen.
        QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        QVERIFY(screen.save(QString::fromLocal8Bit(path)));
    }
};

// Creates the QApplication and runs the private slots in the order of their declaration. The moc
// file is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(Form1Test)
#include "form1_test.moc"
