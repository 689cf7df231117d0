#include "app/module1.h"
#include "platform/files.h"
#include "platform/locale.h"
#include "platform/threads.h"

#include <QApplication>
#include <QTranslator>

int main(int argc, char** argv) {
    ruvuvov1::PrepareAllocatorForThreads();
    QApplication app(argc, argv);  // also sets the C locale from the environment
    QApplication::setOrganizationName(QStringLiteral("Ruvuvov1"));
    QApplication::setApplicationName(QStringLiteral("Ruvuvov1"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/ruvuvov1.png")));
    ruvuvov1::RemoveTemporaryFilesOnSignals();
    auto translator = ruvuvov1::Module1::InstallTranslator(app, ruvuvov1::UserLanguage());
    auto form = ruvuvov1::Module1::Main(QApplication::arguments());
    return app.exec();
}
