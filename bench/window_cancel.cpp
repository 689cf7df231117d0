// How soon the window answers Cancel and its close box during a long export:
// the time from the click to the box that says the conversion was cancelled,
// and from the close to the window being gone. Run on Qt's offscreen platform,
// as the window's tests are. Usage: ruvuvov1-window-bench [RUNS]
#include "app/form1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

// Records with long abstracts, so that the workbook takes seconds even on many cores.
void WriteLongExport(const QString& path) {
    std::ofstream out(path.toStdString(), std::ios::binary);
    unsigned state = 7;
    std::string abstract;
    for (int i = 0; i < 250; ++i) {
        state = state * 1103515245 + 12345;
        abstract += (i ? " " : "") + std::string(2 + (state >> 16) % 9, static_cast<char>('a' + (state >> 8) % 26));
    }
    for (int i = 1; i <= 100000; ++i)
        out << "<RECORD " << i << ">\r\nTitle:Record " << i << "\r\nAbstract:" << abstract << i << "\r\n";
}

// Answers each message box with OK, noting when the first one after `since` opened.
struct BoxWatch {
    QTimer timer;
    QElapsedTimer* since = nullptr;
    qint64 boxAfter = -1;

    BoxWatch() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            if (since && boxAfter < 0) boxAfter = since->elapsed();
            box->button(QMessageBox::Ok)->click();
        });
        timer.start(1);
    }
};

// Milliseconds from Cancel to the box that says so; -1 where no export was running to cancel.
qint64 CancelOnce(const QString& folder) {
    ruvuvov1::Form1 form(folder.toStdString());
    form.show();
    BoxWatch boxes;
    QSignalSpy finished(&form, &ruvuvov1::Form1::exportFinished);
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    QElapsedTimer wait;
    wait.start();
    while (!(form.Progress() && form.Progress()->isVisible()) && wait.elapsed() < 60000) QTest::qWait(5);
    if (!form.Progress()) return -1;
    QTest::qWait(300);  // well into the export
    QElapsedTimer sinceCancel;
    sinceCancel.start();
    boxes.since = &sinceCancel;
    form.Progress()->cancelButton->click();
    finished.wait(60000);
    return boxes.boxAfter;
}

// Milliseconds the window takes to close during an export.
qint64 CloseOnce(const QString& folder) {
    auto* form = new ruvuvov1::Form1(folder.toStdString());
    form->show();
    BoxWatch boxes;
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    QElapsedTimer wait;
    wait.start();
    while (!(form->Progress() && form->Progress()->isVisible()) && wait.elapsed() < 60000) QTest::qWait(5);
    QTest::qWait(300);
    QElapsedTimer sinceClose;
    sinceClose.start();
    form->close();
    qint64 took = sinceClose.elapsed();
    delete form;
    return took;
}

void Report(const char* what, std::vector<qint64> times) {
    std::sort(times.begin(), times.end());
    std::printf("  %-40s median %lld ms, slowest %lld ms (%zu runs)\n", what, static_cast<long long>(times[times.size() / 2]),
                static_cast<long long>(times.back()), times.size());
}

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform's notes on every window would hide the figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    QApplication application(argc, argv);
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir folder;
    WriteLongExport(folder.filePath(QStringLiteral("a.txt")));
    std::vector<qint64> cancels, closes;
    for (int i = 0; i < runs; ++i) {
        if (qint64 took = CancelOnce(folder.path()); took >= 0) cancels.push_back(took);
        closes.push_back(CloseOnce(folder.path()));
    }
    std::printf("The window during a 100,000-record workbook export (Qt %s, platform %s)\n", qVersion(),
                qPrintable(QGuiApplication::platformName()));
    if (cancels.empty()) {
        std::printf("  no export ran long enough to be cancelled\n");
        return 1;
    }
    Report("Cancel, until the box that says so:", cancels);
    Report("the close box, until the window is gone:", closes);
    return 0;
}
