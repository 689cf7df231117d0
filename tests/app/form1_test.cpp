#include "app/form1.h"
#include "app/module1.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fstream>

using ruvuvov1::Form1;
using ruvuvov1::TwipsToPixels;

namespace {

// Answers every modal message box as it opens and keeps what it said.
class BoxAnswerer : public QObject {
public:
    BoxAnswerer() {
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            seen.append(box->text());
            icons.append(box->icon());
            buttons.append(box->buttons().size());
            box->button(QMessageBox::Ok)->click();
        });
        timer_.start(10);
    }
    QStringList seen;
    QList<QMessageBox::Icon> icons;
    QList<qsizetype> buttons;

private:
    QTimer timer_;
};

void WriteFile(const QString& path, const std::string& bytes) {
    std::ofstream out(path.toStdString(), std::ios::binary);
    out << bytes;
}

const QString kStart = QStringLiteral("转换开始，请先去干点别的吧，转换完毕后会提醒您");
const QString kEnd = QStringLiteral("转换完毕，文件所在位置：");
const QString kOneRecord = QStringLiteral("\n\n1 record was converted.");

}  // namespace

class Form1Test : public QObject {
    Q_OBJECT

private slots:
    void showsItsCaptionTextsAndColours() {
        Form1 form("/nonexistent");
        QCOMPARE(form.windowTitle(), QStringLiteral("Ruvuvov1"));
        QCOMPARE(form.Command1->text(), QStringLiteral("导出xls"));
        QCOMPARE(form.Command2->text(), QStringLiteral("导出txt"));
        QVERIFY(form.Label1->text().startsWith(QStringLiteral("说明：1.将从EI中按Detailed record和Plain text格式导出")));
        QVERIFY(form.Label1->text().endsWith(QStringLiteral("欢迎使用建议反馈至ruvuvov1@example.org。")));
        QVERIFY(form.Label1->wordWrap());
        QVERIFY(!form.Label1->autoFillBackground());
        QCOMPARE(form.Label1->font().families().first(), QStringLiteral("华文楷体"));
        QVERIFY(form.Label1->font().families().contains(QStringLiteral("AR PL UKai CN")));
        QCOMPARE(form.Label1->font().pointSize(), 9);
        QCOMPARE(form.palette().color(QPalette::Window), form.palette().color(QPalette::ToolTipBase));
        QVERIFY(form.autoFillBackground());
        QVERIFY(!form.windowIcon().isNull());
        for (QPushButton* button : {form.Command1, form.Command2}) {
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
        }
    }

    void convertsTwipsAtTheScreensDpi() {
        QCOMPARE(TwipsToPixels(5304, 96), 354);
        QCOMPARE(TwipsToPixels(2496, 96), 166);
        QCOMPARE(TwipsToPixels(5304, 144), 530);
        QCOMPARE(TwipsToPixels(1440, 120), 120);

        Form1 form("/nonexistent");
        double dpi = form.screen()->logicalDotsPerInch();
        auto px = [dpi](int twips) { return TwipsToPixels(twips, dpi); };
        QCOMPARE(form.size(), QSize(px(5304), px(2496)));
        QCOMPARE(form.Label1->geometry(), QRect(px(360), px(120), px(4092), px(2052)));
        QCOMPARE(form.Command1->geometry(), QRect(px(600), px(1680), px(1332), px(612)));
        QCOMPARE(form.Command2->geometry(), QRect(px(3000), px(1680), px(1332), px(612)));

        form.show();
        form.resize(form.width() * 2, form.height() * 2);
        QCOMPARE(form.Command2->geometry(), QRect(px(3000), px(1680), px(1332), px(612)));
    }

    void startsWithFocusOnTheFirstButtonAndTabsToTheSecond() {
        Form1 form("/nonexistent");
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.focusWidget(), form.Command1);
        QTest::keyClick(&form, Qt::Key_Tab);
        QCOMPARE(form.focusWidget(), form.Command2);
        QTest::keyClick(&form, Qt::Key_Tab);
        QCOMPARE(form.focusWidget(), form.Command1);  // the label takes no focus
    }

    void eachButtonRunsItsExportBetweenItsMessages() {
        QTemporaryDir folder;
        WriteFile(folder.filePath("a.txt"), "<RECORD 1>\r\nTitle:Deep learning\r\n");
        Form1 form(folder.path().toStdString());
        form.show();

        BoxAnswerer answers;
        QTest::mouseClick(form.Command2, Qt::LeftButton);
        QCOMPARE(answers.seen, QStringList({kStart, kEnd + folder.filePath("EI.txt") + kOneRecord}));
        QCOMPARE(answers.icons, QList<QMessageBox::Icon>({QMessageBox::NoIcon, QMessageBox::NoIcon}));
        QCOMPARE(answers.buttons, QList<qsizetype>({1, 1}));
        QVERIFY(QFile::exists(folder.filePath("EI.txt")));

        answers.seen.clear();
        QTest::mouseClick(form.Command1, Qt::LeftButton);
        QCOMPARE(answers.seen, QStringList({kStart, kEnd + folder.filePath("EI.xlsx") + kOneRecord}));
        QVERIFY(QFileInfo(folder.filePath("EI.xlsx")).size() > 0);
    }

    void failedExportShowsTheErrorAndTheWindowStaysUsable() {
        QTemporaryDir folder;
        WriteFile(folder.filePath("a.txt"), "<RECORD 1>\r\nTitle:Deep learning\r\n");
        QDir(folder.path()).mkdir(QStringLiteral("EI.txt"));
        Form1 form(folder.path().toStdString());
        form.show();

        BoxAnswerer answers;
        QTest::mouseClick(form.Command2, Qt::LeftButton);
        QCOMPARE(answers.seen,
                 QStringList({kStart, QStringLiteral("Cannot write file %1: Is a directory").arg(folder.filePath("EI.txt"))}));
        QCOMPARE(answers.icons.last(), QMessageBox::Critical);

        QDir(folder.path()).rmdir(QStringLiteral("EI.txt"));
        answers.seen.clear();
        QTest::mouseClick(form.Command2, Qt::LeftButton);
        QCOMPARE(answers.seen, QStringList({kStart, kEnd + folder.filePath("EI.txt") + kOneRecord}));
    }

    void worksInItsOwnFolderUnlessInstalled() {
        QTemporaryDir program, installed, started;
        namespace M = ruvuvov1::Module1;
        std::filesystem::path p = program.path().toStdString(), i = installed.path().toStdString(),
                              s = started.path().toStdString();
        QCOMPARE(M::WorkingFolder(p, i, s), p);
        QCOMPARE(M::WorkingFolder(i, i, s), s);
        QCOMPARE(M::WorkingFolder(p, "", s), p);
    }

    // With RUVUVOV1_SCREENSHOT set, saves a picture of the window there.
    void screenshot() {
        QByteArray path = qgetenv("RUVUVOV1_SCREENSHOT");
        if (path.isEmpty()) QSKIP("RUVUVOV1_SCREENSHOT names no file");
        Form1 form("/nonexistent");
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.grab().save(QString::fromLocal8Bit(path)));
    }
};

QTEST_MAIN(Form1Test)
#include "form1_test.moc"
