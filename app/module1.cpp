/*
 * Turns the command line, the program's own folder and the saved folder into one start folder,
 * then builds and shows the window on it. Later changes go back to the same settings key, which
 * the next start reads.
 */
#include "app/module1.h"

#include "app/start_folder.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QSettings>
#include <QTimer>
#include <QTranslator>

namespace ruvuvov1::Module1 {

namespace fs = std::filesystem;

std::unique_ptr<QTranslator> InstallTranslator(QApplication& app, Language language) {
    if (language != Language::kChinese) return nullptr;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    // The application does not take ownership, so the caller must keep the returned pointer as
    // long as the texts are needed.
    app.installTranslator(translator.get());
    return translator;
}

std::unique_ptr<Form1> Main(const QStringList& arguments) {
    std::optional<fs::path> argument;
    // Argument 0 is the program itself, so the folder or file is at index 1.
    if (arguments.size() > 1 && !arguments.at(1).isEmpty()) argument = fs::path(arguments.at(1).toStdString());
    QSettings settings;
    std::optional<fs::path> lastUsed;
    if (QString last = settings.value(QStringLiteral("folder")).toString(); !last.isEmpty())
        lastUsed = fs::path(last.toStdString());
    std::optional<fs::path> folder =
        StartFolder(argument, fs::path(QCoreApplication::applicationDirPath().toStdString()), lastUsed);

    auto form = std::make_unique<Form1>(folder.value_or(fs::path()));
    QObject::connect(form.get(), &Form1::folderChanged, form.get(),
                     [](const QString& chosen) { QSettings().setValue(QStringLiteral("folder"), chosen); });
    if (folder) QSettings().setValue(QStringLiteral("folder"), QString::fromStdString(folder->string()));
    form->show();
    // The zero timer fires once the caller's event loop runs, so the chooser opens over a window
    // already shown.
    if (!folder) QTimer::singleShot(0, form.get(), [f = form.get()] { f->ChooseFolder(); });
    return form;
}

}  // namespace ruvuvov1::Module1
