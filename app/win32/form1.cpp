// The main window on Windows, in the Win32 API: the help text, the two export
// buttons at their places, the folder line and its button, the start and end
// messages, progress with Cancel while the export runs on a worker thread.
// It is sharp at every screen's scale: places and fonts follow the DPI of
// the screen the window is on.
#include "app/export_window.h"
#include "app/form1_layout.h"
#include "app/start_folder.h"
#include "app/window_texts.h"
#include "export/messages.h"
#include "platform/locale.h"
#include "platform/path_text.h"
#include "text/language.h"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ruvuvov1 {
namespace {

namespace fs = std::filesystem;
using namespace WindowTexts;

enum : int { kIdCommand1 = 101, kIdCommand2, kIdCommand3, kIdLabel1, kIdLabel2, kIdCancel, kIdOpenFolder };
enum : UINT { kProgressMessage = WM_APP + 1, kFinishedMessage };

// The progress window, in twips: fixed in size, so that nothing in it moves
// as the counts grow; the file on one line, the records on the next.
constexpr TwipsRect kProgressArea{0, 0, 4800, 1800};
constexpr TwipsRect kProgressFile{120, 120, 4560, 300};
constexpr TwipsRect kProgressRecords{120, 450, 4560, 300};
constexpr TwipsRect kProgressBar{120, 840, 4560, 300};
constexpr TwipsRect kProgressCancel{3480, 1260, 1200, 400};

std::wstring Wide(const std::string& utf8) {
    int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
    return out;
}

// The screen's DPI for the window: per screen where Windows 10 tells it,
// the system's otherwise. Looked up at run time, so that older Windows starts too.
int DpiOf(HWND window) {
    using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowCall>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow && window)
        if (UINT dpi = getDpiForWindow(window)) return static_cast<int>(dpi);
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// The outer size of a window whose client area is `client` pixels at `dpi`.
SIZE FrameSize(SIZE client, DWORD style, DWORD extended, int dpi) {
    using AdjustForDpiCall = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = reinterpret_cast<AdjustForDpiCall>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    RECT frame{0, 0, client.cx, client.cy};
    if (adjustForDpi) adjustForDpi(&frame, style, FALSE, extended, static_cast<UINT>(dpi));
    else AdjustWindowRectEx(&frame, style, FALSE, extended);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

int Pixels(int twips, int dpi) { return TwipsToPixels(twips, dpi); }

// The main window keeps its size: its controls stand at fixed places.
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW & ~(WS_THICKFRAME | WS_MAXIMIZEBOX);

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

// The buttons' and messages' face, with Chinese wherever it runs.
HFONT UiFont(int dpi) {
    return CreateFontW(-MulDiv(9, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Microsoft YaHei UI");
}

// A control and its place in twips, so that a change of scale can place it anew.
struct Placed {
    HWND window;
    TwipsRect place;
    bool help;  // set in the help text's font
};

struct Window {
    HWND form = nullptr, label1 = nullptr, label2 = nullptr, command1 = nullptr, command2 = nullptr, command3 = nullptr;
    HWND progress = nullptr, progressFile = nullptr, progressRecords = nullptr, progressBar = nullptr,
         progressCancel = nullptr;
    HWND lastFocus = nullptr;  // the button that had the focus when the window was last active
    std::vector<Placed> placed, progressPlaced;
    HFONT helpFont = nullptr, uiFont = nullptr;
    Language language = UserLanguage();
    fs::path folder;
    std::thread worker;
    std::shared_ptr<std::atomic<bool>> cancelled;
    std::shared_ptr<ProgressMailbox> progressMailbox;
    Output output = Output::kText;
    ExportInWindow state;
    std::unique_ptr<ExportResult> result;  // one that came while the start box was open
    int dpi = 96;

    std::string Text(const Bilingual& text) const { return text.In(language); }
};

void SetFonts(Window& w, int dpi) {
    HFONT help = HelpFont(dpi), ui = UiFont(dpi);
    for (const std::vector<Placed>* group : {&w.placed, &w.progressPlaced})
        for (const Placed& p : *group)
            SendMessageW(p.window, WM_SETFONT, reinterpret_cast<WPARAM>(p.help ? help : ui), TRUE);
    if (w.helpFont) DeleteObject(w.helpFont);
    if (w.uiFont) DeleteObject(w.uiFont);
    w.helpFont = help;
    w.uiFont = ui;
}

void Place(const std::vector<Placed>& controls, int dpi) {
    for (const Placed& p : controls)
        SetWindowPos(p.window, nullptr, Pixels(p.place.left, dpi), Pixels(p.place.top, dpi), Pixels(p.place.width, dpi),
                     Pixels(p.place.height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND Child(Window& w, std::vector<Placed>& group, HWND parent, const wchar_t* kind, const std::string& text,
           DWORD style, const TwipsRect& r, int id, bool help = false) {
    HWND child = CreateWindowExW(0, kind, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
                                 Pixels(r.left, w.dpi), Pixels(r.top, w.dpi), Pixels(r.width, w.dpi),
                                 Pixels(r.height, w.dpi), parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(help ? w.helpFont : w.uiFont), TRUE);
    group.push_back({child, r, help});
    return child;
}

void ShowFolder(Window& w);

// Everything at the scale of `dpi`: fonts, places, and the window's size.
void ScaleTo(Window& w, int dpi, const RECT* suggested) {
    w.dpi = dpi;
    SetFonts(w, dpi);
    Place(w.placed, dpi);
    Place(w.progressPlaced, dpi);
    ShowFolder(w);  // the path is shortened anew to the folder line's width
    if (suggested) {
        SetWindowPos(w.form, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        SIZE frame = FrameSize({Pixels(kClientArea.width, dpi), Pixels(kClientArea.height, dpi)}, kFormStyle,
                               WS_EX_ACCEPTFILES, dpi);
        SetWindowPos(w.form, nullptr, 0, 0, frame.cx, frame.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (w.progress) {
        SIZE frame = FrameSize({Pixels(kProgressArea.width, dpi), Pixels(kProgressArea.height, dpi)},
                               WS_POPUP | WS_CAPTION, WS_EX_DLGMODALFRAME, dpi);
        SetWindowPos(w.progress, nullptr, 0, 0, frame.cx, frame.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Whether a text fits on a static control's one line in the window's font:
// Wine's static controls draw no ellipsis of their own, so the lines are shortened here.
Fits FitsIn(const Window& w, HWND control) {
    return [&w, control](const std::string& text) {
        RECT room;
        GetClientRect(control, &room);
        HDC dc = GetDC(control);
        HGDIOBJ before = SelectObject(dc, w.uiFont);
        std::wstring wide = Wide(text);
        SIZE size{};
        GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
        SelectObject(dc, before);
        ReleaseDC(control, dc);
        return size.cx <= room.right - room.left;
    };
}

// The folder line: the label and the folder's own name whole, the folders above it shortened.
void ShowFolder(Window& w) {
    SetWindowTextW(w.label2, Wide(FolderLine(PathText(w.folder), w.language, FitsIn(w, w.label2))).c_str());
}

void SetFolder(Window& w, const fs::path& folder) {
    w.folder = folder;
    ShowFolder(w);
}

// The system's folder picker, opening at the current folder.
void ChooseFolder(Window& w) {
    IFileOpenDialog* dialog = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog)))) return;
    DWORD options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog->SetTitle(Wide(w.Text(kChooseTitle)).c_str());
    IShellItem* start = nullptr;
    if (!w.folder.empty() && SUCCEEDED(SHCreateItemFromParsingName(w.folder.c_str(), nullptr, IID_PPV_ARGS(&start)))) {
        dialog->SetFolder(start);
        start->Release();
    }
    IShellItem* chosen = nullptr;
    if (SUCCEEDED(dialog->Show(w.form)) && SUCCEEDED(dialog->GetResult(&chosen))) {
        PWSTR path = nullptr;
        if (SUCCEEDED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
            SetFolder(w, fs::path(path));
            CoTaskMemFree(path);
        }
        chosen->Release();
    }
    dialog->Release();
}

void SetButtonsEnabled(Window& w, bool enabled) {
    for (HWND button : {w.command1, w.command2, w.command3}) EnableWindow(button, enabled);
}

void ShowBox(Window& w, const std::string& text, UINT icon) {
    MessageBoxW(w.form, Wide(text).c_str(), L"Ruvuvov1", MB_OK | icon);
}

void OpenFolder(Window& w, const fs::path& folder) {
    auto opened = reinterpret_cast<INT_PTR>(
        ShellExecuteW(w.form, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (opened <= 32) ShowBox(w, Fill(w.Text(kCannotOpenFolder), PathText(folder), {}), MB_ICONWARNING);
}

// How many lines of the window's text the screen it is on has room for.
int ScreenLines(const Window& w) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(w.form, MONITOR_DEFAULTTONEAREST), &monitor)) return 0;
    HDC dc = GetDC(w.form);
    HGDIOBJ before = SelectObject(dc, w.uiFont);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, before);
    ReleaseDC(w.form, dc);
    int line = std::max<LONG>(1, metrics.tmHeight + metrics.tmExternalLeading);
    return (monitor.rcWork.bottom - monitor.rcWork.top) / line;
}

// The end message with OK and a button that opens the folder; lists of
// files cut to what the screen holds.
void ShowEndBox(Window& w, const ExportResult& result) {
    std::string message = EndBoxText(w.output, result, w.language, ScreenLines(w));
    switch (EndBoxKindOf(result)) {
    case EndBoxKind::kCancelled:
        ShowBox(w, message, MB_ICONINFORMATION);
        return;
    case EndBoxKind::kFailed:
        ShowBox(w, message, MB_ICONERROR);
        return;
    case EndBoxKind::kDone:
        break;
    }
    std::wstring text = Wide(message), open = Wide(w.Text(kOpenFolder));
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
        ShowBox(w, message, 0);
        return;
    }
    if (pressed == kIdOpenFolder) OpenFolder(w, result.written.parent_path());
}

void Cancel(Window& w) {
    if (!w.cancelled || w.state.cancelling) return;
    w.cancelled->store(true);
    w.state.cancelling = true;
    if (w.progress) {
        SetWindowTextW(w.progressFile, Wide(w.Text(kCancelling)).c_str());
        EnableWindow(w.progressCancel, FALSE);
    }
}

LRESULT CALLBACK ProgressProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* w = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_COMMAND && LOWORD(wParam) == kIdCancel && w) {
        Cancel(*w);
        return 0;
    }
    if (message == WM_CLOSE) {  // the close box cancels, as Cancel does
        if (w) Cancel(*w);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void ShowProgressWindow(Window& w) {
    RECT form;
    GetWindowRect(w.form, &form);
    SIZE frame = FrameSize({Pixels(kProgressArea.width, w.dpi), Pixels(kProgressArea.height, w.dpi)},
                           WS_POPUP | WS_CAPTION, WS_EX_DLGMODALFRAME, w.dpi);
    w.progress = CreateWindowExW(WS_EX_DLGMODALFRAME, L"Ruvuvov1Progress", L"Ruvuvov1", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                 form.left + Pixels(300, w.dpi), form.top + Pixels(600, w.dpi), frame.cx, frame.cy,
                                 w.form, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(w.progress, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&w));
    w.progressPlaced.clear();
    // A long file name is shortened in its middle (ShowProgress), so that «.txt» and the file count always show.
    w.progressFile = Child(w, w.progressPlaced, w.progress, L"STATIC", "", SS_LEFTNOWORDWRAP | SS_NOPREFIX,
                           kProgressFile, 0);
    w.progressRecords = Child(w, w.progressPlaced, w.progress, L"STATIC", "", SS_LEFT | SS_NOPREFIX, kProgressRecords, 0);
    w.progressBar = Child(w, w.progressPlaced, w.progress, PROGRESS_CLASSW, "", 0, kProgressBar, 0);
    SendMessageW(w.progressBar, PBM_SETRANGE32, 0, kProgressSteps);
    w.progressCancel = Child(w, w.progressPlaced, w.progress, L"BUTTON", w.Text(kCancel), BS_PUSHBUTTON | WS_TABSTOP,
                             kProgressCancel, kIdCancel);
    ShowWindow(w.progress, SW_SHOW);
}

void ShowProgress(Window& w, const EiExportReader::Progress& p) {
    if (!w.progress || w.state.cancelling) return;
    ProgressText text = ProgressLines(p, w.language);
    SetWindowTextW(w.progressFile, Wide(Shortened(text.file, text.nameBegin, text.nameEnd, FitsIn(w, w.progressFile))).c_str());
    SetWindowTextW(w.progressRecords, Wide(text.records).c_str());
    SendMessageW(w.progressBar, PBM_SETPOS, static_cast<WPARAM>(ProgressStep(p)), 0);
}

// The end box comes last, after the worker and its progress window are gone.
void FinishExport(Window& w, std::unique_ptr<ExportResult> result) {
    w.worker.join();
    w.state.finished = true;
    if (w.progress) DestroyWindow(w.progress);
    w.progress = nullptr;
    w.progressPlaced.clear();
    SetButtonsEnabled(w, true);
    SetFocus(w.lastFocus);  // the button that started the export, as a click leaves it
    ShowEndBox(w, *result);
    w.cancelled.reset();
}

// The export starts with the start box: it runs while the box is open.
void StartExport(Window& w, Output output) {
    if (w.worker.joinable()) return;
    if (w.folder.empty()) ChooseFolder(w);
    if (w.folder.empty()) return;
    w.output = output;
    w.lastFocus = output == Output::kText ? w.command2 : w.command1;
    w.state = ExportInWindow{};
    w.result.reset();
    SetButtonsEnabled(w, false);
    w.cancelled = std::make_shared<std::atomic<bool>>(false);
    HWND form = w.form;
    fs::path folder = w.folder;
    auto cancelled = w.cancelled;
    auto mailbox = w.progressMailbox = std::make_shared<ProgressMailbox>();
    w.worker = std::thread([form, folder, cancelled, output, mailbox] {
        auto* result = new ExportResult(RunWindowExport(output, folder, *cancelled, [form, mailbox](const EiExportReader::Progress& p) {
            if (mailbox->Leave(p)) PostMessageW(form, kProgressMessage, 0, 0);
        }));
        PostMessageW(form, kFinishedMessage, 0, reinterpret_cast<LPARAM>(result));
    });
    w.state.startBoxOpen = true;
    ShowBox(w, StartBoxText(), 0);  // the system's box is narrower than the message under Wine
    w.state.startBoxOpen = false;
    if (w.result) FinishExport(w, std::move(w.result));
    else ShowProgressWindow(w);
}

LRESULT CALLBACK FormProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* w = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_COMMAND:
        if (!w) break;
        if (LOWORD(wParam) == kIdCommand1) StartExport(*w, Output::kWorkbook);
        if (LOWORD(wParam) == kIdCommand2) StartExport(*w, Output::kText);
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
    case WM_DPICHANGED:  // moved to a screen of another scale: everything at the new one
        if (w) ScaleTo(*w, HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
        return 0;
    case kProgressMessage:
        if (w && w->progressMailbox) ShowProgress(*w, w->progressMailbox->Take());
        return 0;
    case kFinishedMessage: {
        std::unique_ptr<ExportResult> result(reinterpret_cast<ExportResult*>(lParam));
        if (!w) return 0;
        if (w->state.startBoxOpen) w->result = std::move(result);  // told once the start box is closed
        else FinishExport(*w, std::move(result));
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
    case WM_CLOSE:  // closing the window during an export cancels it, as Cancel does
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
    form.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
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
    w.dpi = DpiOf(nullptr);
    w.helpFont = HelpFont(w.dpi);
    w.uiFont = UiFont(w.dpi);
    SIZE frame = FrameSize({Pixels(kClientArea.width, w.dpi), Pixels(kClientArea.height, w.dpi)}, kFormStyle,
                           WS_EX_ACCEPTFILES, w.dpi);
    w.form = CreateWindowExW(WS_EX_ACCEPTFILES, L"Ruvuvov1Form1", L"Ruvuvov1", kFormStyle, CW_USEDEFAULT,
                             CW_USEDEFAULT, frame.cx, frame.cy, nullptr, nullptr, instance, nullptr);
    SetWindowLongPtrW(w.form, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&w));
    // The buttons lie over the lower part of the help text, so they clip it;
    // they come in the tab order: the two export buttons, then the folder's.
    w.command1 = Child(w, w.placed, w.form, L"BUTTON", "导出xls", BS_PUSHBUTTON | WS_TABSTOP, kCommand1, kIdCommand1);
    w.command2 = Child(w, w.placed, w.form, L"BUTTON", "导出txt", BS_PUSHBUTTON | WS_TABSTOP, kCommand2, kIdCommand2);
    w.command3 = Child(w, w.placed, w.form, L"BUTTON", w.Text(kChooseFolder), BS_PUSHBUTTON | WS_TABSTOP, kCommand3,
                       kIdCommand3);
    w.label1 = Child(w, w.placed, w.form, L"STATIC", HelpText(), SS_LEFT, kLabel1, kIdLabel1, true);
    SetWindowPos(w.label1, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    w.label2 = Child(w, w.placed, w.form, L"STATIC", "", SS_LEFTNOWORDWRAP | SS_CENTERIMAGE | SS_NOPREFIX, kLabel2,
                     kIdLabel2);
    // The screen it opened on may have a scale of its own.
    if (int dpi = DpiOf(w.form); dpi != w.dpi) ScaleTo(w, dpi, nullptr);
    ShowFolder(w);
}

// Enter clicks the focused button, as Space does; Tab moves between them.
bool HandleKey(Window& w, MSG& message) {
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
        HWND focused = message.hwnd;  // keys go to the window with the focus
        for (HWND button : {w.command1, w.command2, w.command3, w.progressCancel})
            if (button && focused == button && IsWindowEnabled(button)) {
                SendMessageW(button, BM_CLICK, 0, 0);
                return true;
            }
    }
    if (w.progress && IsDialogMessageW(w.progress, &message)) return true;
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
    std::vector<fs::path> given;
    for (const std::string& argument : arguments)
        if (!argument.empty()) given.push_back(PathFromText(argument));
    std::optional<fs::path> argument = GivenPath(given);
    // A copied program keeps no state on Windows: it starts where it is, or in what it was given.
    std::optional<fs::path> folder = StartFolder(argument, fs::path(program).parent_path(), std::nullopt);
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
