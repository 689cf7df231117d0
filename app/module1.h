// Start-up: Qt's translations, then the main window in its folder.
#pragma once

#include "app/form1.h"

#include <QStringList>

#include <memory>

class QApplication;
class QTranslator;

namespace ruvuvov1::Module1 {

// Qt's own texts (OK, Cancel, the folder chooser) in the user's language;
// English needs none. The program's own texts speak it by themselves.
std::unique_ptr<QTranslator> InstallTranslator(QApplication& app, Language language);

// Shows Form1 without owner, in the folder the command line names, or the
// one the start-up rules choose (asking the user where they choose none),
// and returns it; the caller runs the event loop. The folder used is kept for
// the next start.
std::unique_ptr<Form1> Main(const QStringList& arguments);

}  // namespace ruvuvov1::Module1
