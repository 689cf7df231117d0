#include "app/window_texts.h"

#include "export/messages.h"
#include "ruvuvov1_release.h"
#include "text/error.h"

#include <algorithm>
#include <vector>

namespace ruvuvov1::WindowTexts {

namespace {

constexpr Bilingual kReadingFile{"%1 (file %2 of %3)", "%1（第 %2 个文件，共 %3 个）"};
constexpr Bilingual kWriting{"Writing the file…", "正在写出文件…"};
constexpr Bilingual kRecordsRead{"%1 records read", "已读取 %1 条记录"};
constexpr Bilingual kOneRecordRead{"%1 record read", "已读取 %1 条记录"};

constexpr const char* kHelp =
    "说明：1.将从EI中按Detailed record和Plain text格式导出的系列txt文件与本程序置于同一文件夹下。"
    "2.点击按钮【导出xls】可导出为Excel文件；点击按钮【导出txt】可导出为txt文件，该文件可导入TDA（选择WOS Filter）"
    "或CiteSpace中使用。";
constexpr const char* kSuggestionsTo = "欢迎使用建议反馈至%1。";

#ifdef _WIN32
constexpr const char* kSeparators = "\\/";
#else
constexpr const char* kSeparators = "/";
#endif

}  // namespace

std::string HelpText(std::string_view contact) {
    std::string text = kHelp;
    if (!contact.empty()) text += Fill(kSuggestionsTo, std::string(contact), {});
    return text;
}

std::string HelpText() { return HelpText(RUVUVOV1_CONTACT); }

std::string StartBoxText() {
    std::string text = kStartMessage;
    std::string_view comma = "，";
    if (std::size_t last = text.rfind(comma); last != std::string::npos) text.insert(last + comma.size(), "\n");
    return text;
}

namespace {

constexpr std::string_view kEllipsis = "…";

bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// Where each character of `text` begins, and its end.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (StartsCharacter(text[i])) starts.push_back(i);
    starts.push_back(text.size());
    return starts;
}

// `text` with all but `kept` characters of [begin, end) left out, half of them
// kept from its start and half from its end.
std::string KeepOf(std::string_view text, std::size_t begin, const std::vector<std::size_t>& starts, std::size_t kept) {
    std::size_t characters = starts.size() - 1;
    std::size_t fromEnd = kept / 2, fromStart = kept - fromEnd;
    std::size_t cut = begin + starts[fromStart], resume = begin + starts[characters - fromEnd];
    std::string out(text.substr(0, cut));
    out.append(kEllipsis).append(text.substr(resume));
    return out;
}

}  // namespace

std::string Shortened(std::string_view text, std::size_t begin, std::size_t end, const Fits& fits) {
    end = std::min(end, text.size());
    begin = std::min(begin, end);
    if (fits(std::string(text))) return std::string(text);
    std::vector<std::size_t> starts = CharacterStarts(text.substr(begin, end - begin));
    if (!fits(KeepOf(text, begin, starts, 0)))
        return end < text.size() ? Shortened(text, begin, text.size(), fits) : KeepOf(text, begin, starts, 0);
    // The most characters kept that still fit, found by halving: a line is measured a few times, not once per character.
    std::size_t fitting = 0, tooMany = starts.size() - 1;
    while (tooMany - fitting > 1) {
        std::size_t tried = fitting + (tooMany - fitting) / 2;
        (fits(KeepOf(text, begin, starts, tried)) ? fitting : tooMany) = tried;
    }
    return KeepOf(text, begin, starts, fitting);
}

std::string FolderLine(const std::string& folder, Language language, const Fits& fits) {
    if (folder.empty()) return kNoFolder.In(language);
    std::string line = Fill(kFolderLine.In(language), folder, {});
    std::size_t begin = line.size() - folder.size();  // the label comes first in both languages
    std::size_t ownName = folder.find_last_of(kSeparators);
    if (ownName == std::string::npos || ownName + 1 == folder.size()) ownName = 0;  // a drive or root: all of it may go
    return Shortened(line, begin, begin + ownName, fits);
}

ProgressText ProgressLines(const EiExportReader::Progress& progress, Language language) {
    ProgressText text;
    if (progress.writing) {
        text.file = kWriting.In(language);
    } else {
        text.file = Fill(kReadingFile.In(language), {progress.file, std::to_string(std::min(progress.filesDone + 1, progress.files)),
                                                     std::to_string(progress.files)});
        // The name comes first in both languages; its extension stays whole with the count.
        std::size_t extension = progress.file.rfind('.');
        text.nameEnd = extension == std::string::npos || extension == 0 ? progress.file.size() : extension;
    }
    const Bilingual& records = progress.records == 1 ? kOneRecordRead : kRecordsRead;
    text.records = Fill(records.In(language), std::to_string(progress.records), {});
    return text;
}

int ProgressStep(const EiExportReader::Progress& progress) {
    if (progress.writing) return kProgressSteps;
    // With no bytes to read the bar stays at 0, which also keeps the division below from a zero
    // divisor.
    if (progress.bytes == 0) return 0;
    // 1 byte of 4 gives 250; min holds the bar at 1000 should bytesDone pass bytes.
    return static_cast<int>(std::min(progress.bytesDone, progress.bytes) * kProgressSteps / progress.bytes);
}

}  // namespace ruvuvov1::WindowTexts
