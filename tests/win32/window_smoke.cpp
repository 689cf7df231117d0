// Drives Ruvuvov1.exe as a user would: clicks 导出txt, answers each box with
// OK; presses Enter on 导出xls, answers its boxes; then
// closes the window. Usage: window_smoke RUVUVOV1_EXE FOLDER. Exits 0 when
// every box came and went and the window closed.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr WPARAM kCancelButton = 106;  // the progress window's Cancel

// A visible top-level window of the program's, of the given class, if one is
// open: only the program this test started counts, not one left by an earlier run.
HWND OpenWindow(DWORD process, const wchar_t* kind) {
    struct Search {
        DWORD process;
        const wchar_t* kind;
        HWND found = nullptr;
    } search{process, kind};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t kind[64];
            GetClassNameW(window, kind, 64);
            if (owner == s->process && IsWindowVisible(window) && std::wstring(kind) == s->kind) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A dialog box (start or end message) of the program, if one is open.
HWND OpenBox(DWORD process) { return OpenWindow(process, L"#32770"); }

bool Wait(auto done, int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 50) {
        if (done()) return true;
        Sleep(50);
    }
    return false;
}

// A button's text, without its "&" mark.
std::wstring ButtonText(HWND window, int id) {
    wchar_t text[256] = L"";
    GetDlgItemTextW(window, id, text, 256);
    std::wstring out;
    for (const wchar_t* c = text; *c; ++c)
        if (*c != L'&') out += *c;
    return out;
}

// The size of the files matching `pattern`, all together; and of the files
// in the folders that match it, with `inFolders`.
std::uint64_t SizeOf(const std::wstring& folder, const std::wstring& pattern, bool inFolders) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\" + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    std::uint64_t size = 0;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (inFolders) size += SizeOf(folder + L"\\" + found.cFileName, L"*", false);
        } else {
            size += (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return size;
}

// A control's text.
std::wstring TextOf(HWND control) {
    wchar_t text[2048] = L"";
    GetWindowTextW(control, text, 2048);
    return text;
}

// Whether a control's text fits on its one line, in the face and size the
// window gives its lines (a font handle is the program's own, not the test's).
bool FitsOnItsLine(HWND control) {
    std::wstring text = TextOf(control);
    RECT room;
    GetClientRect(control, &room);
    HDC dc = GetDC(control);
    HFONT font = CreateFontW(-MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                             GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                             L"Microsoft YaHei UI");
    HGDIOBJ before = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, before);
    DeleteObject(font);
    ReleaseDC(control, dc);
    return size.cx <= room.right - room.left;
}

// A text as UTF-8, for the messages: the console's code page may not hold it.
std::string Utf8(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

bool EndsWith(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The folder's own name: what follows its last backslash.
std::wstring OwnName(const std::wstring& folder) { return folder.substr(folder.find_last_of(L"\\/") + 1); }

// The size of the export's scratch files, in its run's scratch folder, all together.
std::uint64_t ScratchSize(const std::wstring& folder) { return SizeOf(folder, L".EI.xlsx.scratch.*", true); }

}  // namespace

int Drive(const PROCESS_INFORMATION& process, const std::wstring& folder, bool cancel, bool chinese);

// Usage: window_smoke RUVUVOV1_EXE FOLDER [cancel [zh]]
int wmain(int argc, wchar_t** argv) {
    if (argc < 3 || argc > 5) return 2;
    bool cancel = argc >= 4 && std::wstring(argv[3]) == L"cancel";
    bool chinese = argc == 5 && std::wstring(argv[4]) == L"zh";
    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\" \"" + argv[2] + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(argv[1], command.data(), nullptr, nullptr, FALSE, 0, nullptr, argv[2], &startup, &process)) {
        std::fprintf(stderr, "cannot start the program\n");
        return 1;
    }
    int status = Drive(process, argv[2], cancel, chinese);
    // A window left open would be found by the next run and answer in its place.
    if (status != 0 && WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 30000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status;
}

int Drive(const PROCESS_INFORMATION& process, const std::wstring& folder, bool cancel, bool chinese) {
    HWND form = nullptr;
    if (!Wait([&] { return (form = OpenWindow(process.dwProcessId, L"Ruvuvov1Form1")) != nullptr; }, 30000)) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    HWND button = nullptr;  // the window is found as soon as it exists, its buttons a moment later
    if (!Wait([&] { return (button = FindWindowExW(form, nullptr, L"Button", L"导出txt")) != nullptr; }, 30000)) {
        std::fprintf(stderr, "no 导出txt button\n");
        return 1;
    }
    // The folder line always shows its label, however long the folder. The
    // window is shown once it names the folder: only then is anything clicked.
    const std::wstring label = chinese ? L"文件夹：" : L"Folder: ";
    auto showsFolderLine = [&] {
        for (HWND child = FindWindowExW(form, nullptr, L"Static", nullptr); child;
             child = FindWindowExW(form, child, L"Static", nullptr)) {
            wchar_t text[1024] = L"";
            GetWindowTextW(child, text, 1024);
            if (std::wstring(text).rfind(label, 0) == 0) return true;
        }
        return false;
    };
    if (!Wait(showsFolderLine, 30000)) {
        std::fprintf(stderr, "no folder line that begins with its label\n");
        return 1;
    }
    // It ends with the folder's own name and before the button that chooses another.
    HWND folderLine = nullptr;
    for (HWND child = FindWindowExW(form, nullptr, L"Static", nullptr); child && !folderLine;
         child = FindWindowExW(form, child, L"Static", nullptr))
        if (TextOf(child).rfind(label, 0) == 0) folderLine = child;
    RECT lineRect, buttonRect;
    GetWindowRect(folderLine, &lineRect);
    GetWindowRect(FindWindowExW(form, nullptr, L"Button", chinese ? L"选择文件夹…" : L"Choose folder…"), &buttonRect);
    if (!EndsWith(TextOf(folderLine), OwnName(folder)) || !FitsOnItsLine(folderLine) || lineRect.right > buttonRect.left) {
        std::fprintf(stderr, "the folder line says %s, %s, and ends at %ld where the button begins at %ld\n",
                     Utf8(TextOf(folderLine)).c_str(), FitsOnItsLine(folderLine) ? "fits" : "does not fit", lineRect.right,
                     buttonRect.left);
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
            // The start message breaks after its last comma: no character stands alone on the box's last line.
            wchar_t said[512] = L"";
            GetDlgItemTextW(open, 0xFFFF, said, 512);
            if (std::string_view(box) == "start" && std::wstring(said) != L"转换开始，请先去干点别的吧，\n转换完毕后会提醒您") {
                std::fprintf(stderr, "%s: the start box says %s\n", what, Utf8(said).c_str());
                return false;
            }
            PostMessageW(open, WM_COMMAND, IDOK, 0);
            if (!Wait([&] { return !IsWindow(open); }, 10000)) {
                std::fprintf(stderr, "%s: the %s box stays\n", what, box);
                return false;
            }
        }
        return true;
    };
    if (cancel) {
        // The export starts with the start box: its scratch file grows before OK is pressed.
        PostMessageW(FindWindowExW(form, nullptr, L"Button", L"导出xls"), BM_CLICK, 0, 0);
        HWND start = nullptr, progress = nullptr;
        if (!Wait([&] { return (start = OpenBox(process.dwProcessId)) != nullptr; }, 60000)) {
            std::fprintf(stderr, "no start box\n");
            return 1;
        }
        std::wstring okText = ButtonText(start, IDOK);
        std::uint64_t seen = 0;
        int grew = 0;
        if (!Wait([&] {
                std::uint64_t size = ScratchSize(folder);
                if (size > seen) ++grew;
                seen = std::max(seen, size);
                return grew >= 2;
            }, 30000)) {
            std::fprintf(stderr, "nothing is written while the start box shows\n");
            return 1;
        }
        PostMessageW(start, WM_COMMAND, IDOK, 0);
        if (!Wait([&] { return (progress = FindWindowW(L"Ruvuvov1Progress", nullptr)) && IsWindowVisible(progress); },
                  60000)) {
            std::fprintf(stderr, "no progress window\n");
            return 1;
        }
        // A long file name is shortened in its middle: its extension and the count show, and the line fits.
        HWND fileLine = FindWindowExW(progress, nullptr, L"Static", nullptr);
        const std::wstring count = chinese ? L"（第 1 个文件，共 1 个）" : L" (file 1 of 1)";
        if (!Wait([&] { return EndsWith(TextOf(fileLine), count); }, 30000) ||
            TextOf(fileLine).find(L".txt") == std::wstring::npos || TextOf(fileLine).find(L"…") == std::wstring::npos ||
            !FitsOnItsLine(fileLine)) {
            std::fprintf(stderr, "the file line says %s and %s\n", Utf8(TextOf(fileLine)).c_str(),
                         FitsOnItsLine(fileLine) ? "fits" : "does not fit");
            return 1;
        }
        // The progress window keeps its size while its counts grow.
        RECT before, after;
        GetWindowRect(progress, &before);
        Sleep(400);
        if (!GetWindowRect(progress, &after)) {
            std::fprintf(stderr, "the export ended before it could be cancelled\n");
            return 1;
        }
        if (after.right - after.left != before.right - before.left || after.bottom - after.top != before.bottom - before.top) {
            std::fprintf(stderr, "the progress window changed its size: %ldx%ld, then %ldx%ld\n", before.right - before.left,
                         before.bottom - before.top, after.right - after.left, after.bottom - after.top);
            return 1;
        }
        std::wstring cancelText = ButtonText(progress, kCancelButton);
        PostMessageW(progress, WM_COMMAND, kCancelButton, 0);
        // The box that says the conversion was cancelled: how soon it comes is measured by make bench, not here.
        HWND end = nullptr;
        if (!Wait([&] { return (end = OpenBox(process.dwProcessId)) != nullptr; }, 60000)) {
            std::fprintf(stderr, "no box after Cancel\n");
            return 1;
        }
        // The box exists a moment before its text does.
        wchar_t said[512] = L"";
        std::wstring expected = chinese ? L"已取消" : L"cancelled";
        Wait([&] {
            GetDlgItemTextW(end, 0xFFFF, said, 512);  // a message box's text
            return std::wstring(said).find(expected) != std::wstring::npos;
        }, 5000);
        if (std::wstring(said).find(expected) == std::wstring::npos) {
            std::fprintf(stderr, "after Cancel the box said %s\n", Utf8(said).c_str());
            return 1;
        }
        // The system's own texts speak the user's language, as the program's do.
        if (okText != (chinese ? L"确定" : L"OK") || cancelText != (chinese ? L"取消" : L"Cancel")) {
            std::fprintf(stderr, "the buttons say %s and %s\n", Utf8(okText).c_str(), Utf8(cancelText).c_str());
            return 1;
        }
        Sleep(200);
        PostMessageW(end, WM_COMMAND, IDOK, 0);
        PostMessageW(form, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
            std::fprintf(stderr, "the window does not close\n");
            return 1;
        }
        return 0;
    }
    // The window keeps its size: its controls stand at fixed places.
    LONG style = GetWindowLongW(form, GWL_STYLE);
    if (style & (WS_MAXIMIZEBOX | WS_THICKFRAME)) {
        std::fprintf(stderr, "the window can be resized or maximized\n");
        return 1;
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
