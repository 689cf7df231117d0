#include "app/module1.h"

#include "app/start_folder.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QSettings>
#include <QTimer>
#include <QTranslator>

#include <cstring>

namespace ruvuvov1::Module1 {

namespace fs = std::filesystem;

namespace {

// Texts the folder chooser shows that Qt's own Chinese translation lacks
// (it predates Qt 6's file icon provider, whose type column said «Folder»).
struct MissingText {
    const char* context;
    const char* source;
    const char* chinese;
};
constexpr MissingText kMissingTexts[] = {
    {"QAbstractFileIconProvider", "Folder", "文件夹"},
    {"QAbstractFileIconProvider", "File Folder", "文件夹"},
    {"QAbstractFileIconProvider", "Drive", "驱动器"},
    {"QAbstractFileIconProvider", "Shortcut", "快捷方式"},
    {"QAbstractFileIconProvider", "Unknown", "未知"},
};

// Qt's Chinese texts, and those it lacks from the table above.
class ChineseQtTexts : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
        QString text = QTranslator::translate(context, source, disambiguation, n);
        if (!text.isEmpty() || !context || !source) return text;
        for (const MissingText& missing : kMissingTexts)
            if (std::strcmp(context, missing.context) == 0 && std::strcmp(source, missing.source) == 0)
                return QString::fromUtf8(missing.chinese);
        return text;
    }
    bool isEmpty() const override { return false; }
};

}  // namespace

std::unique_ptr<QTranslator> InstallTranslator(QApplication& app, Language language) {
    if (language != Language::kChinese) return nullptr;
    auto translator = std::make_unique<ChineseQtTexts>();
    // Without Qt's translations installed (a package the .deb recommends), the table's texts still speak Chinese.
    (void)translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    app.installTranslator(translator.get());
    return translator;
}

std::unique_ptr<Form1> Main(const QStringList& arguments) {
    std::vector<fs::path> given;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (!arguments.at(i).isEmpty()) given.emplace_back(arguments.at(i).toStdString());
    std::optional<fs::path> argument = GivenPath(given);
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
    if (!folder) QTimer::singleShot(0, form.get(), [f = form.get()] { f->ChooseFolder(); });
    return form;
}

}  // namespace ruvuvov1::Module1
