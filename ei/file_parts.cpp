#include "ei/file_parts.h"

#include "ei/export_files.h"
#include "ei/file_decoder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>

namespace ruvuvov1::EiExportReader {

namespace {

// Code pages whose bytes mean what earlier shift sequences made them mean.
constexpr std::array<std::string_view, 4> kStatefulNames{"2022", "hz", "utf-7", "imap"};

bool IsStateful(const AnsiCodec& codec) {
    std::string name = codec.Name();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return std::any_of(kStatefulNames.begin(), kStatefulNames.end(),
                       [&](std::string_view part) { return name.find(part) != std::string::npos; });
}

// A record start at a line's start, with the line end before it, in the file's bytes.
std::string RecordStartBytes(const FileForm& form) {
    std::string ascii = form.ends == LineEnds::kCrLf ? "\r\n" : form.ends == LineEnds::kLf ? "\n" : "\r";
    ascii += "<RECORD";
    std::string_view codePage = form.mark.codePage ? form.mark.codePage : "";
    if (!codePage.starts_with("UTF-16")) return ascii;
    std::string wide;
    for (char c : ascii) {
        if (codePage == "UTF-16BE") wide += '\0';
        wide += c;
        if (codePage == "UTF-16LE") wide += '\0';
    }
    return wide;
}

// The first record start at or after `from`, before `before`, at an offset
// that is a multiple of `unit`: where its "<RECORD" begins, or 0.
std::uint64_t NextRecordStart(InputFile& file, const std::string& pattern, std::size_t lineEnd, std::size_t unit,
                              std::uint64_t from, std::uint64_t before) {
    constexpr std::size_t kWindow = 1 << 14;
    std::string window;
    for (std::uint64_t at = from; at < before; at += kWindow) {
        if (file.ReadAt(at, kWindow + pattern.size(), window)) return 0;
        for (std::size_t found = window.find(pattern); found != std::string::npos && found < kWindow;
             found = window.find(pattern, found + 1))
            if ((at + found) % unit == 0 && at + found + lineEnd < before) return at + found + lineEnd;
        if (window.size() < kWindow + pattern.size()) return 0;
    }
    return 0;
}

}  // namespace

Error SharedJudgement::Get(const std::function<Error(CodePageVerdict&)>& judge, CodePageVerdict& verdict,
                           bool& judgedHere) {
    std::lock_guard lock(mutex_);
    judgedHere = false;
    if (!verdict_ && !error_) {
        CodePageVerdict judged;
        if ((error_ = judge(judged))) return error_;
        verdict_ = std::move(judged);
        judgedHere = true;
    }
    if (error_) return error_;
    verdict = *verdict_;
    return {};
}

std::shared_ptr<FilePlan> PlanParts(const Folder& folder, const FolderEntry& entry, const AnsiCodec& codec,
                                    const CodePageCandidates& candidates, std::uint64_t partBytes) {
    if (entry.size < 2 * partBytes) return nullptr;
    InputFile file;
    std::string first;
    if (file.Open(folder, entry.name) || file.ReadAt(0, kKindCheckBytes, first)) return nullptr;
    // Only the plain text is cut: a CSV's parts would need its header row.
    if (KindOf(first) != FileKind::kExport || FormatOf(first) != DownloadFormat::kPlainText) return nullptr;
    auto plan = std::make_shared<FilePlan>();
    FileDecoder decoder(codec, candidates, first, kTextOutputCheckBytes);
    plan->form.mark = decoder.Mark();
    std::string_view marked = plan->form.mark.codePage ? plan->form.mark.codePage : "";
    bool cuttable = marked.empty() ? codec.KeepsAscii() && !IsStateful(codec)
                                   : marked == "UTF-8" || marked == "UTF-16LE" || marked == "UTF-16BE";
    if (!cuttable) return nullptr;
    const std::size_t blockBytes = kKindCheckBytes;
    ReadMore readMore = [&](std::uint64_t offset, std::string& bytes, bool& last) {
        Error error = file.ReadAt(offset, blockBytes, bytes);
        last = bytes.size() < blockBytes;
        return error;
    };
    if (decoder.FindLineEnds(first, first.size() < blockBytes, readMore, plan->form.ends)) return nullptr;

    const std::string pattern = RecordStartBytes(plan->form);
    const std::size_t unit = marked.starts_with("UTF-16") ? 2 : 1;
    const std::size_t lineEnd = (plan->form.ends == LineEnds::kCrLf ? 2 : 1) * unit;
    const std::uint64_t parts = entry.size / partBytes;
    plan->starts.push_back(0);
    for (std::uint64_t k = 1; k < parts; ++k) {
        std::uint64_t target = std::max(entry.size / parts * k, plan->starts.back() + 1);
        std::uint64_t start = NextRecordStart(file, pattern, lineEnd, unit, target, entry.size);
        if (start == 0) break;
        if (start > plan->starts.back()) plan->starts.push_back(start);
    }
    if (plan->starts.size() < 2) return nullptr;
    return plan;
}

}  // namespace ruvuvov1::EiExportReader
