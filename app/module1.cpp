#include "app/module1.h"

#include <QCoreApplication>

namespace ruvuvov1::Module1 {

std::unique_ptr<Form1> Main() {
    // The exports sit beside the program, and the outputs go there too.
    std::filesystem::path folder = QCoreApplication::applicationDirPath().toStdString();
    auto form = std::make_unique<Form1>(folder);
    form->show();
    return form;
}

}  // namespace ruvuvov1::Module1
