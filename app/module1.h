// Start-up: shows the main window for the program's own folder.
#pragma once

#include "app/form1.h"

#include <memory>

namespace ruvuvov1::Module1 {

// Shows Form1 without owner and returns it; the caller runs the event loop.
std::unique_ptr<Form1> Main();

}  // namespace ruvuvov1::Module1
