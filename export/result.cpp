#include "export/result.h"

#include <algorithm>

namespace ruvuvov1 {

void AddMatchNote(ExportResult& result, WosMatchNote note) {
    auto named = [](const std::vector<std::filesystem::path>& list, const std::filesystem::path& file) {
        return std::find(list.begin(), list.end(), file) != list.end();
    };
    std::erase_if(result.wosFiles, [&](const std::filesystem::path& file) {
        return named(note.files, file) || named(note.copies, file) || named(note.unread, file);
    });
    result.wos = std::move(note);
}

ExportResult ResultOf(const EiExportReader::Outcome& read) {
    ExportResult result;
    result.records = read.Records();
    result.skippedFiles = read.skippedFiles;
    result.undecodable = read.undecodable;
    result.codePages = read.codePages;
    result.duplicates = read.duplicates;
    result.inOtherDownloads = read.inOtherDownloads;
    auto inFormat = [&read](DownloadFormat format) {
        long long records = 0;
        for (long long inForm : read.downloads[static_cast<std::size_t>(format)]) records += inForm;
        return records;
    };
    result.csvRecords = inFormat(DownloadFormat::kCsv);
    result.risRecords = inFormat(DownloadFormat::kRis);
    result.bibtexRecords = inFormat(DownloadFormat::kBibtex);
    result.emptyRecords = read.emptyRecords;
    result.citationRecords = read.citationRecords;
    result.abstractRecords = read.abstractRecords;
    result.repeatedFields = read.repeatedFields;
    result.linesLeftOut = read.linesLeftOut;
    result.changedFiles = read.changedFiles;
    result.wosFiles = read.wosFiles;
    result.notExports = read.notExports;
    return result;
}

}  // namespace ruvuvov1
