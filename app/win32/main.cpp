// Ruvuvov1.exe: the window on Windows.
#include "platform/console.h"
#include "platform/files.h"
#include "platform/threads.h"

#include <windows.h>

#include <string>
#include <vector>

namespace ruvuvov1 {
int RunWindow(HINSTANCE instance, const std::vector<std::string>& arguments);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    ruvuvov1::PrepareAllocatorForThreads();
    ruvuvov1::RemoveTemporaryFilesOnSignals();
    return ruvuvov1::RunWindow(instance, ruvuvov1::Console::Arguments(0, nullptr));
}
