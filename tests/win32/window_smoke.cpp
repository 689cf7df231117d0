// Drives Ruvuvov1.exe as a user would: clicks 导出txt, answers each box with
// OK; presses Enter on 导出xls, answers its boxes; then
// closes the window. Usage: window_smoke RUVUVOV1_EXE FOLDER. Exits 0 when
// every box came and went and the window closed.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr WPARAM kCancelButton = 106;  // the progress window's Cancel

struct Search {
    DWORD process;
    HWND found = nullptr;
};

// A dialog box (start or end message) of the program, if one is open.
HWND OpenBox(DWORD process) {
    Search search{process};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t kind[64];
            GetClassNameW(window, kind, 64);
            if (owner == s->process && IsWindowVisible(window) && std::wstring(kind) == L"#32770") {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool Wait(auto done, int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 50) {
        if (done()) return true;
        Sleep(50);
    }
    return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3 && argc != 4) return 2;
    bool cancel = argc == 4 && std::wstring(argv[3]) == L"cancel";
    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\" \"" + argv[2] + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(argv[1], command.data(), nullptr, nullptr, FALSE, 0, nullptr, argv[2], &startup, &process)) {
        std::fprintf(stderr, "cannot start the program\n");
        return 1;
    }
    HWND form = nullptr;
    if (!Wait([&] { return (form = FindWindowW(L"Ruvuvov1Form1", L"Ruvuvov1")) != nullptr; }, 30000)) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    HWND button = nullptr;  // the window is found as soon as it exists, its buttons a moment later
    if (!Wait([&] { return (button = FindWindowExW(form, nullptr, L"Button", L"导出txt")) != nullptr; }, 30000)) {
        std::fprintf(stderr, "no 导出txt button\n");
        return 1;
    }
    auto answerBoxes = [&](const char* what) {
        for (const char* box : {"start", "end"}) {
            HWND open = nullptr;
            if (!Wait([&] { return (open = OpenBox(process.dwProcessId)) != nullptr; }, 60000)) {
                std::fprintf(stderr, "%s: no %s box\n", what, box);
                return false;
            }
            Sleep(200);
            PostMessageW(open, WM_COMMAND, IDOK, 0);
            if (!Wait([&] { return !IsWindow(open); }, 10000)) {
                std::fprintf(stderr, "%s: the %s box stays\n", what, box);
                return false;
            }
        }
        return true;
    };
    if (cancel) {
        PostMessageW(FindWindowExW(form, nullptr, L"Button", L"导出xls"), BM_CLICK, 0, 0);
        HWND start = nullptr, progress = nullptr;
        if (!Wait([&] { return (start = OpenBox(process.dwProcessId)) != nullptr; }, 60000)) return 1;
        PostMessageW(start, WM_COMMAND, IDOK, 0);
        if (!Wait([&] { return (progress = FindWindowW(L"Ruvuvov1Progress", nullptr)) && IsWindowVisible(progress); },
                  60000)) {
            std::fprintf(stderr, "no progress window\n");
            return 1;
        }
        PostMessageW(progress, WM_COMMAND, kCancelButton, 0);
        HWND end = nullptr;  // the box that says the conversion was cancelled
        if (!Wait([&] { return (end = OpenBox(process.dwProcessId)) != nullptr; }, 60000)) return 1;
        Sleep(200);
        PostMessageW(end, WM_COMMAND, IDOK, 0);
        PostMessageW(form, WM_CLOSE, 0, 0);
        return WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0 ? 0 : 1;
    }
    PostMessageW(button, BM_CLICK, 0, 0);
    if (!answerBoxes("导出txt")) return 1;
    // Enter on a button clicks it, as Space does.
    HWND first = FindWindowExW(form, nullptr, L"Button", L"导出xls");
    Sleep(300);
    PostMessageW(first, WM_KEYDOWN, VK_RETURN, 0);
    if (!answerBoxes("Enter on 导出xls")) return 1;
    PostMessageW(form, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "the window does not close\n");
        return 1;
    }
    return 0;
}
