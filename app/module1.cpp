#include "app/module1.h"

#include <QCoreApplication>

namespace ruvuvov1::Module1 {

namespace fs = std::filesystem;

fs::path WorkingFolder(const fs::path& programFolder, const fs::path& installedFolder, const fs::path& startedFrom) {
    std::error_code ec;
    if (!installedFolder.empty() && fs::equivalent(programFolder, installedFolder, ec)) return startedFrom;
    return programFolder;
}

std::unique_ptr<Form1> Main() {
    fs::path program = QCoreApplication::applicationDirPath().toStdString();
    std::error_code ec;
    auto form = std::make_unique<Form1>(WorkingFolder(program, RUVUVOV1_INSTALLED_BINDIR, fs::current_path(ec)));
    form->show();
    return form;
}

}  // namespace ruvuvov1::Module1
