#include "app/module1.h"
#include "text/files.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);  // also sets the C locale from the environment
    ruvuvov1::RemoveTemporaryFilesOnSignals();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/ruvuvov1.png")));
    auto form = ruvuvov1::Module1::Main();
    return app.exec();
}
