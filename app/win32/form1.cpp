// The main window on Windows, in the Win32 API: the help text, the two export
// buttons at their places, the folder line and its button, the start and end
// messages, progress with Cancel while the export runs on a worker thread.
#include "app/form1_layout.h"
#include "app/start_folder.h"
#include "excel/excel_export.h"
#include "text/ansi_codec.h"
#include "text/files.h"
#include "text/language.h"
#include "text/messages.h"
#include "text/path_text.h"
#include "wos/wos_export.h"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace ruvuvov1 {
namespace {

namespace fs = std::filesystem;

// The window's own texts; the Qt window has the same in its translation file.
constexpr Bilingual kChooseFolder{"Choose folder…", "选择文件夹…"};
constexpr Bilingual kFolderLine{"Folder: %1", "文件夹：%1"};
constexpr Bilingual kNoFolder{"No folder chosen yet", "尚未选择文件夹"};
constexpr Bilingual kChooseTitle{"Choose the folder that holds the EI exports", "选择存放EI导出文件的文件夹"};
constexpr Bilingual kReadingExports{"Reading the EI exports…", "正在读取EI导出文件…"};
constexpr Bilingual kReadingFile{"Reading file %1 of %2: %3 records so far", "正在读取第 %1 个文件（共 %2 个），已读取 %3 条记录"};
constexpr Bilingual kWriting{"Writing %1 records…", "正在写出 %1 条记录…"};
constexpr Bilingual kCancel{"Cancel", "取消"};
constexpr Bilingual kOpenFolder{"Open folder", "打开文件夹"};

enum : int { kIdCommand1 = 101, kIdCommand2, kIdCommand3, kIdLabel1, kIdLabel2, kIdCancel, kIdOpenFolder };
enum : UINT { kProgressMessage = WM_APP + 1, kFinishedMessage, kShowProgressTimer = 1 };

std::wstring Wide(const std::string& utf8) {
    int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
    return out;
}

int Pixels(int twips, int dpi) { return TwipsToPixels(twips, dpi); }

// A Kai face as the help text was set in, with the names Chinese Windows has for it.
HFONT HelpFont(int dpi) {
    HDC screen = GetDC(nullptr);
    const wchar_t* chosen = nullptr;
    for (const wchar_t* face : {L"华文楷体", L"KaiTi", L"楷体", L"STKaiti"}) {
        LOGFONTW wanted{};
        wanted.lfCharSet = DEFAULT_CHARSET;
        wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
        bool found = false;
        EnumFontFamiliesExW(
            screen, &wanted, [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) -> int {
                *reinterpret_cast<bool*>(found) = true;
                return 0;
            },
            reinterpret_cast<LPARAM>(&found), 0);
        if (found) {
            chosen = face;
            break;
        }
    }
    ReleaseDC(nullptr, screen);
    return CreateFontW(-MulDiv(9, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, chosen ? chosen : L"Microsoft YaHei");
}

struct Window {
    HWND form = nullptr, label1 = nullptr, label2 = nullptr, command1 = nullptr, command2 = nullptr, command3 = nullptr;
    HWND progress = nullptr, progressLabel = nullptr, progressBar = nullptr;
    HWND lastFocus = nullptr;  // the button that had the focus when the window was last active
    HFONT helpFont = nullptr, uiFont = nullptr;
    Language language = UserLanguage();
    fs::path folder;
    std::thread worker;
    std::shared_ptr<std::atomic<bool>> cancelled;
    int dpi = 96;

    const char* Text(const Bilingual& text) const { return text.In(language); }
};

// The folder used last, kept for the next start of an installed copy.
std::optional<fs::path> LastFolder() {
    wchar_t value[32768];
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Ruvuvov1", L"folder", RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return fs::path(value);
}

void RememberFolder(const fs::path& folder) {
    std::wstring text = folder.wstring();
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Ruvuvov1", L"folder", REG_SZ, text.c_str(),
                    static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void ShowFolder(Window& w) {
    std::string line = w.folder.empty() ? w.Text(kNoFolder) : Fill(w.Text(kFolderLine), PathText(w.folder), {});
    SetWindowTextW(w.label2, Wide(line).c_str());
}

void SetFolder(Window& w, const fs::path& folder) {
    w.folder = folder;
    RememberFolder(folder);
    ShowFolder(w);
}

void ChooseFolder(Window& w) {
    std::wstring title = Wide(w.Text(kChooseTitle));
    BROWSEINFOW browse{};
    browse.hwndOwner = w.form;
    browse.lpszTitle = title.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
    if (!chosen) return;
    wchar_t path[MAX_PATH];
    if (SHGetPathFromIDListW(chosen, path)) SetFolder(w, fs::path(path));
    CoTaskMemFree(chosen);
}

void SetButtonsEnabled(Window& w, bool enabled) {
    for (HWND button : {w.command1, w.command2, w.command3}) EnableWindow(button, enabled);
}

void ShowBox(Window& w, const std::string& text, UINT icon) {
    MessageBoxW(w.form, Wide(text).c_str(), L"Ruvuvov1", MB_OK | icon);
}

// The end message with OK and a button that opens the folder.
void ShowEndBox(Window& w, const ExportResult& result) {
    std::wstring text = Wide(EndMessage(result, w.language)), open = Wide(w.Text(kOpenFolder));
    TASKDIALOG_BUTTON buttons[] = {{kIdOpenFolder, open.c_str()}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = w.form;
    config.pszWindowTitle = L"Ruvuvov1";
    config.pszContent = text.c_str();
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pButtons = buttons;
    config.cButtons = 1;
    config.nDefaultButton = IDOK;
    int pressed = IDOK;
    if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) {
        ShowBox(w, EndMessage(result, w.language), 0);
        return;
    }
    if (pressed == kIdOpenFolder)
        ShellExecuteW(w.form, L"open", result.written.parent_path().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

LRESULT CALLBACK ProgressProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && LOWORD(wParam) == kIdCancel) {
        auto* w = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (w && w->cancelled) w->cancelled->store(true);
        EnableWindow(GetDlgItem(window, kIdCancel), FALSE);
        return 0;
    }
    if (message == WM_CLOSE) return 0;  // Cancel ends it, not the close box
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND Child(Window& w, HWND parent, const wchar_t* kind, const std::string& text, DWORD style, const TwipsRect& r, int id) {
    HWND child = CreateWindowExW(0, kind, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, Pixels(r.left, w.dpi),
                                 Pixels(r.top, w.dpi), Pixels(r.width, w.dpi), Pixels(r.height, w.dpi), parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(w.uiFont), TRUE);
    return child;
}

void CreateProgress(Window& w) {
    RECT form;
    GetWindowRect(w.form, &form);
    w.progress = CreateWindowExW(WS_EX_DLGMODALFRAME, L"Ruvuvov1Progress", L"Ruvuvov1", WS_POPUP | WS_CAPTION,
                                 form.left + Pixels(300, w.dpi), form.top + Pixels(900, w.dpi), Pixels(4800, w.dpi),
                                 Pixels(1700, w.dpi), w.form, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(w.progress, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&w));
    w.progressLabel = Child(w, w.progress, L"STATIC", w.Text(kReadingExports), SS_LEFT, {120, 120, 4400, 300}, 0);
    w.progressBar = Child(w, w.progress, PROGRESS_CLASSW, "", 0, {120, 480, 4400, 300}, 0);
    SendMessageW(w.progressBar, PBM_SETRANGE32, 0, 1000);
    Child(w, w.progress, L"BUTTON", w.Text(kCancel), BS_PUSHBUTTON | WS_TABSTOP, {3300, 900, 1200, 400}, kIdCancel);
    // It shows when the export lasts longer than about half a second.
    SetTimer(w.form, kShowProgressTimer, 500, nullptr);
}

void StartExport(Window& w, bool text) {
    if (w.worker.joinable()) return;
    if (w.folder.empty()) ChooseFolder(w);
    if (w.folder.empty()) return;
    w.lastFocus = text ? w.command2 : w.command1;
    ShowBox(w, kStartMessage, 0);
    SetButtonsEnabled(w, false);
    CreateProgress(w);
    w.cancelled = std::make_shared<std::atomic<bool>>(false);
    HWND form = w.form;
    fs::path folder = w.folder;
    AnsiCodec codec = AnsiCodec::ForSystem();
    auto cancelled = w.cancelled;
    w.worker = std::thread([form, folder, codec, cancelled, text] {
        EiExportReader::Options options;
        options.progress = [form, cancelled](const EiExportReader::Progress& progress) {
            PostMessageW(form, kProgressMessage, 0, reinterpret_cast<LPARAM>(new EiExportReader::Progress(progress)));
            return !cancelled->load();
        };
        auto* result = new ExportResult(RunGuarded(folder, [&] {
            return text ? WosExport::Export(folder, codec, options) : ExcelExport::Export(folder, codec, options);
        }));
        PostMessageW(form, kFinishedMessage, 0, reinterpret_cast<LPARAM>(result));
    });
}

void ShowProgress(Window& w, const EiExportReader::Progress& p) {
    if (!w.progress) return;
    std::string label;
    if (p.writing) {
        label = Fill(w.Text(kWriting), std::to_string(p.records), {});
    } else {
        std::string pattern = w.Text(kReadingFile);  // three places: the records go in first
        pattern.replace(pattern.find("%3"), 2, std::to_string(p.records));
        label = Fill(pattern, std::to_string(std::min(p.filesDone + 1, p.files)), std::to_string(p.files));
        if (p.bytes > 0)
            SendMessageW(w.progressBar, PBM_SETPOS, static_cast<WPARAM>(std::min(p.bytesDone, p.bytes) * 1000 / p.bytes), 0);
    }
    SetWindowTextW(w.progressLabel, Wide(label).c_str());
}

// The end box comes last, after the worker and its progress window are gone.
void FinishExport(Window& w, std::unique_ptr<ExportResult> result) {
    w.worker.join();
    KillTimer(w.form, kShowProgressTimer);
    DestroyWindow(w.progress);
    w.progress = nullptr;
    SetButtonsEnabled(w, true);
    SetFocus(w.lastFocus);  // the button that started the export, as a click leaves it
    if (result->error) ShowBox(w, Message(result->error, w.language), MB_ICONERROR);
    else ShowEndBox(w, *result);
}

LRESULT CALLBACK FormProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* w = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_COMMAND:
        if (!w) break;
        if (LOWORD(wParam) == kIdCommand1) StartExport(*w, false);
        if (LOWORD(wParam) == kIdCommand2) StartExport(*w, true);
        if (LOWORD(wParam) == kIdCommand3) ChooseFolder(*w);
        return 0;
    case WM_CTLCOLORSTATIC:  // the labels are transparent over the window's colour
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_INFOBK));
    case WM_DROPFILES: {
        auto drop = reinterpret_cast<HDROP>(wParam);
        std::vector<fs::path> paths;
        UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
            DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size()));
            path.resize(path.size() - 1);
            paths.emplace_back(path);
        }
        DragFinish(drop);
        if (auto folder = DroppedFolder(paths); folder && w && !w->worker.joinable()) SetFolder(*w, *folder);
        return 0;
    }
    case WM_TIMER:
        if (w && wParam == kShowProgressTimer && w->progress) {
            KillTimer(window, kShowProgressTimer);
            ShowWindow(w->progress, SW_SHOW);
        }
        return 0;
    case kProgressMessage: {
        std::unique_ptr<EiExportReader::Progress> progress(reinterpret_cast<EiExportReader::Progress*>(lParam));
        if (w) ShowProgress(*w, *progress);
        return 0;
    }
    case kFinishedMessage: {
        std::unique_ptr<ExportResult> result(reinterpret_cast<ExportResult*>(lParam));
        if (w) FinishExport(*w, std::move(result));
        return 0;
    }
    case WM_ACTIVATE:  // the focused button keeps the focus when a box closes, as in a dialog
        if (!w) break;
        if (LOWORD(wParam) == WA_INACTIVE) {
            if (HWND focused = GetFocus(); focused && IsChild(window, focused)) w->lastFocus = focused;
        } else if (w->lastFocus) {
            SetFocus(w->lastFocus);
        }
        return 0;
    case WM_CLOSE:
        if (w && w->worker.joinable()) {
            w->cancelled->store(true);
            w->worker.join();
        }
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterClasses(HINSTANCE instance) {
    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = FormProcedure;
    form.hInstance = instance;
    form.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    form.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    form.hbrBackground = GetSysColorBrush(COLOR_INFOBK);
    form.lpszClassName = L"Ruvuvov1Form1";
    RegisterClassExW(&form);
    WNDCLASSEXW progress = form;
    progress.lpfnWndProc = ProgressProcedure;
    progress.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    progress.lpszClassName = L"Ruvuvov1Progress";
    RegisterClassExW(&progress);
}

void CreateForm1(Window& w, HINSTANCE instance) {
    HDC screen = GetDC(nullptr);
    w.dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    w.helpFont = HelpFont(w.dpi);
    // The buttons' and messages' face, with Chinese wherever it runs.
    w.uiFont = CreateFontW(-MulDiv(9, w.dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Microsoft YaHei UI");
    RECT client{0, 0, Pixels(kClientArea.width, w.dpi), Pixels(kClientArea.height, w.dpi)};
    DWORD style = WS_OVERLAPPEDWINDOW;
    AdjustWindowRectEx(&client, style, FALSE, WS_EX_ACCEPTFILES);
    w.form = CreateWindowExW(WS_EX_ACCEPTFILES, L"Ruvuvov1Form1", L"Ruvuvov1", style, CW_USEDEFAULT, CW_USEDEFAULT,
                             client.right - client.left, client.bottom - client.top, nullptr, nullptr, instance, nullptr);
    SetWindowLongPtrW(w.form, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&w));
    // The buttons lie over the lower part of the help text, so they clip it;
    // they come in the tab order: the two export buttons, then the folder's.
    w.command1 = Child(w, w.form, L"BUTTON", "导出xls", BS_PUSHBUTTON | WS_TABSTOP, kCommand1, kIdCommand1);
    w.command2 = Child(w, w.form, L"BUTTON", "导出txt", BS_PUSHBUTTON | WS_TABSTOP, kCommand2, kIdCommand2);
    w.command3 = Child(w, w.form, L"BUTTON", w.Text(kChooseFolder), BS_PUSHBUTTON | WS_TABSTOP, kCommand3, kIdCommand3);
    w.label1 = Child(w, w.form, L"STATIC", kHelpText, SS_LEFT, kLabel1, kIdLabel1);
    SendMessageW(w.label1, WM_SETFONT, reinterpret_cast<WPARAM>(w.helpFont), TRUE);
    SetWindowPos(w.label1, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    w.label2 = Child(w, w.form, L"STATIC", "", SS_LEFT | SS_PATHELLIPSIS | SS_CENTERIMAGE, kLabel2, kIdLabel2);
    ShowFolder(w);
}

// Enter clicks the focused button, as Space does; Tab moves between them.
bool HandleKey(Window& w, MSG& message) {
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
        HWND focused = message.hwnd;  // keys go to the window with the focus
        for (HWND button : {w.command1, w.command2, w.command3})
            if (focused == button && IsWindowEnabled(button)) {
                SendMessageW(button, BM_CLICK, 0, 0);
                return true;
            }
    }
    return IsDialogMessageW(w.form, &message);
}

}  // namespace

int RunWindow(HINSTANCE instance, const std::vector<std::string>& arguments) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    RegisterClasses(instance);
    Window w;
    wchar_t program[32768];
    GetModuleFileNameW(nullptr, program, 32768);
    std::optional<fs::path> argument;
    if (!arguments.empty() && !arguments[0].empty()) argument = PathFromText(arguments[0]);
    std::optional<fs::path> folder = StartFolder(argument, fs::path(program).parent_path(), LastFolder());
    CreateForm1(w, instance);
    if (folder) SetFolder(w, *folder);
    ShowWindow(w.form, SW_SHOWNORMAL);
    SetFocus(w.command1);
    w.lastFocus = w.command1;
    SendMessageW(w.form, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);  // the focus shows from the start
    if (!folder) ChooseFolder(w);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (HandleKey(w, message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    DeleteObject(w.helpFont);
    DeleteObject(w.uiFont);
    return 0;
}

}  // namespace ruvuvov1
