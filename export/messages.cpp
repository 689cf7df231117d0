#include "export/messages.h"

#include "platform/path_text.h"

#include <algorithm>
#include <exception>
#include <new>
#include <system_error>

namespace ruvuvov1 {

namespace {

// A note in both languages; English has a form for one and one for more.
struct Note {
    const char* one;
    const char* many;
    const char* chinese;

    std::string In(Language language, long long count, const std::string& second = {}) const {
        const char* pattern = language == Language::kChinese ? chinese : count == 1 ? one : many;
        return Fill(pattern, std::to_string(count), second);
    }
};

constexpr Note kConverted{"%1 record was converted.", "%1 records were converted.", "共转换 %1 条记录。"};
constexpr Bilingual kSkipped{"These files could not be read and were left out:", "以下文件无法读取，转换时跳过了它们："};
constexpr Note kUndecodable{"%1 character of %2 could not be decoded and is shown as \uFFFD.",
                            "%1 characters of %2 could not be decoded and are shown as \uFFFD.",
                            "%2 中有 %1 个字符无法识别，已显示为 \uFFFD。"};
constexpr Note kInexact{"%1 character could not be written exactly in %2: letters without their accents where it has "
                        "the letter, \"?\" otherwise.",
                        "%1 characters could not be written exactly in %2: letters without their accents where it has "
                        "the letter, \"?\" otherwise.",
                        "有 %1 个字符无法用 %2 编码原样写出：带重音的字母写成了不带重音的字母，其他字符写成了“?”。"};
constexpr Note kDuplicates{"%1 duplicate record (same accession number) was left out: %2",
                          "%1 duplicate records (same accession number) were left out: %2",
                          "有 %1 条重复记录（检索号相同）已去掉：%2"};
// One file's count in that list: with its unit, so that it reads as a count and not as part of the name.
constexpr Note kDuplicatesIn{"%2 (%1 record)", "%2 (%1 records)", "%2 %1 条"};
constexpr Note kOtherDownloads{"%1 record was a paper that another download in the folder holds too (the same accession "
                              "number): each paper was written once, with what both downloads hold: %2",
                              "%1 records were papers that another download in the folder holds too (the same accession "
                              "number): each paper was written once, with what both downloads hold: %2",
                              "有 %1 条记录与文件夹中另一种下载格式的记录是同一篇文献（检索号相同）：每篇只写一次，合并了两者的内容：%2"};
constexpr Note kCsvRecords{"%1 record came from a CSV download.", "%1 records came from CSV downloads.",
                           "有 %1 条记录来自CSV格式的下载。"};
constexpr Note kRisRecords{"%1 record came from a RIS download, which holds no corresponding author and does not link "
                           "the authors to their affiliations: each affiliation is written on its own.",
                           "%1 records came from RIS downloads, which hold no corresponding author and do not link "
                           "the authors to their affiliations: each affiliation is written on its own.",
                           "有 %1 条记录来自RIS格式的下载，其中没有通讯作者，作者与机构也没有对应关系：每个机构单独写出。"};
constexpr Note kBibtexRecords{"%1 record came from a BibTeX download, which holds no affiliations and no corresponding author.",
                              "%1 records came from BibTeX downloads, which hold no affiliations and no corresponding author.",
                              "有 %1 条记录来自BibTeX格式的下载，其中没有作者机构和通讯作者。"};
constexpr Bilingual kEverything{"EI's \"Detailed record\" downloaded as Plain text or CSV holds everything.",
                                "按“Detailed record”格式、以Plain text或CSV格式下载的EI记录内容最全。"};
constexpr Note kCitationForm{
    "%1 record came in EI's Citation form, which holds the title, the authors with the first one's affiliation alone, "
    "the source, its volume, issue, pages and date: no accession number, abstract, keywords or other affiliations. "
    "Export as \"Detailed record\" to get everything.",
    "%1 records came in EI's Citation form, which holds the title, the authors with the first one's affiliation alone, "
    "the source, its volume, issue, pages and date: no accession number, abstract, keywords or other affiliations. "
    "Export as \"Detailed record\" to get everything.",
    "有 %1 条记录是EI的Citation（题录）格式，只有标题、作者（仅第一作者的机构）、来源及其卷、期、页码和日期，"
    "没有检索号、摘要、关键词和其他作者的机构。请按“Detailed record”格式导出以得到全部内容。"};
constexpr Note kAbstractForm{
    "%1 record came in EI's Abstract form, which has no accession number, corresponding author, conference or "
    "document type. Export as \"Detailed record\" to get everything.",
    "%1 records came in EI's Abstract form, which has no accession number, corresponding author, conference or "
    "document type. Export as \"Detailed record\" to get everything.",
    "有 %1 条记录是EI的Abstract（文摘）格式，没有检索号、通讯作者、会议和文献类型。请按“Detailed record”格式导出以得到全部内容。"};
constexpr Note kEmpty{"%1 record had no field at all and was left out.", "%1 records had no field at all and were left out.",
                      "有 %1 条记录没有任何内容，已略去。"};
constexpr Note kRepeated{"%1 record had a field given twice: the workbook holds each value, EI.txt the first.",
                         "%1 records had a field given twice: the workbook holds each value, EI.txt the first.",
                         "有 %1 条记录的某个字段出现了不止一次：Excel文件中保留了每一次的内容，EI.txt中采用第一次的内容。"};
constexpr Note kLinesLeftOut{"%1 line of %2 belongs to no record and was left out.",
                             "%1 lines of %2 belong to no record and were left out.",
                             "%2 中有 %1 行不属于任何记录，已略去。"};
constexpr Note kNoColumn{"%1 label found no column left (a worksheet has 16384): its values are not in the workbook.",
                         "%1 labels found no column left (a worksheet has 16384): their values are not in the workbook.",
                         "有 %1 个字段名超出了Excel工作表16384列的上限，这些字段的内容没有写入Excel文件。"};
constexpr Bilingual kWosFiles{"These files are Web of Science files, not EI exports, and were left out:",
                              "以下文件是Web of Science格式的文件（不是EI导出文件），已跳过："};
constexpr Bilingual kNotExports{"These files are not EI exports and were skipped:", "以下文件不是EI导出文件，已略过："};
constexpr Note kMoreFiles{"and %1 more file", "and %1 more files", "以及另外 %1 个文件"};
constexpr Bilingual kReadIn{"These files were read as %1, the encoding they are saved in:", "以下文件以%1编码保存，已按%1读取："};
constexpr Bilingual kClose{"%1 was read as %2, but it reads almost as well as %3: if some of its accented or Chinese "
                           "characters look wrong, save it as UTF-8 and convert again.",
                           "%1 按%2和按%3读取都说得通，已按%2读取。如果其中带重音的字母或中文显示不对，请把它另存为UTF-8编码后重新转换。"};
constexpr Bilingual kCloseOption{" Or convert again with --encoding %3.", "或者用 --encoding %3 重新转换。"};
constexpr Bilingual kMixed{"%1 is joined from parts saved in different encodings, %2 and %3: each part was read in its "
                           "own. If some characters look wrong, save each part as UTF-8 and convert again.",
                           "%1 由以不同编码（%2 和 %3）保存的几部分拼接而成，已按各部分自己的编码读取。如果有字符显示不对，"
                           "请把各部分分别另存为UTF-8编码后重新转换。"};
constexpr Bilingual kUnlikely{"%1 does not read as likely text in %2 or in any other encoding tried, so it may be saved in "
                              "another one, such as Big5 or Shift_JIS: save it as UTF-8 and convert again.",
                              "%1 按%2或其他试过的编码读取都不像正常的文字，它可能是以Big5、Shift_JIS等其他编码保存的。"
                              "请把它另存为UTF-8编码后重新转换。"};
constexpr Bilingual kUnlikelyOption{" Or name its encoding with --encoding.", "或者用 --encoding 指定它的编码。"};
constexpr Bilingual kChanged{"These files changed while they were read; convert again to take them in whole:",
                             "以下文件在读取时被改动了，请等它们保存完毕后重新转换："};
constexpr Note kCut{"%1 value was longer than a cell holds (32767 characters) and was cut to fit.",
                    "%1 values were longer than a cell holds (32767 characters) and were cut to fit.",
                    "有 %1 个字段的内容超过了Excel单元格的上限（32767个字符），超出的部分已截去。"};

// The files whose code page their bytes decided: those read clearly in
// another code page than the locale's, by code page; each that may have
// been read wrong, on its own.
std::string CodePageNotes(const ExportResult& result, Language language, std::size_t filesPerList) {
    using Kind = CodePageNote::Kind;
    std::string notes;
    std::vector<std::string> codePages;
    for (const CodePageNote& note : result.codePages)
        if (note.kind == Kind::kOther && std::find(codePages.begin(), codePages.end(), note.codePage) == codePages.end())
            codePages.push_back(note.codePage);
    for (const std::string& codePage : codePages) {
        notes += "\n\n" + Fill(kReadIn.In(language), codePage, {});
        std::size_t count = 0;
        for (const CodePageNote& note : result.codePages) {
            if (note.kind != Kind::kOther || note.codePage != codePage) continue;
            if (count++ < filesPerList) notes.append("\n").append(PathText(note.file));
        }
        if (count > filesPerList)
            notes.append("\n").append(kMoreFiles.In(language, static_cast<long long>(count - filesPerList)));
    }
    std::size_t doubtful = 0;
    for (const CodePageNote& note : result.codePages) {
        if (note.kind == Kind::kOther || doubtful++ >= filesPerList) continue;
        const Bilingual& text = note.kind == Kind::kClose ? kClose : note.kind == Kind::kMixed ? kMixed : kUnlikely;
        std::string pattern = text.In(language);
        if (result.encodingOption && note.kind == Kind::kClose) pattern += kCloseOption.In(language);
        if (result.encodingOption && note.kind == Kind::kUnlikely) pattern += kUnlikelyOption.In(language);
        notes += "\n\n" + Fill(pattern, {PathText(note.file), note.codePage, note.other});
    }
    if (doubtful > filesPerList)
        notes.append("\n").append(kMoreFiles.In(language, static_cast<long long>(doubtful - filesPerList)));
    return notes;
}

constexpr Note kPaired{
    "%1 EI record is a paper of the Web of Science files in the folder (%2 by DOI, %3 by title, year, first author and "
    "first page or article number)",
    "%1 EI records are papers of the Web of Science files in the folder (%2 by DOI, %3 by title, year, first author and "
    "first page or article number)",
    "有 %1 条EI记录与文件夹中Web of Science文件里的论文相同（按DOI %2 条，按标题、年份、第一作者和起始页或文章编号 %3 条）"};
constexpr Bilingual kPairedLeftOut{
    " and left out of EI.txt, so that EI.txt and those files, read together, count each paper once: put EI.txt "
    "beside them in the analysis.",
    "，已从EI.txt中去掉。分析时请把EI.txt与这些Web of Science文件放在一起，这样每篇论文只计一次。"};
constexpr Bilingual kPairedKept{": EI.txt holds them all, as asked.", "，EI.txt中按要求全部保留。"};
constexpr Bilingual kPairedInWorkbook{": the workbook's column \"WOS UT\" names the Web of Science record of each.",
                                      "，Excel文件的“WOS UT”列给出了对应的Web of Science记录。"};
constexpr Bilingual kNonePaired{
    "No EI record is a paper of the Web of Science files in the folder (by DOI, or by title, year, first author and "
    "first page or article number).",
    "文件夹中Web of Science文件里的论文与EI记录都不相同（按DOI，或按标题、年份、第一作者和起始页或文章编号比较）。"};
constexpr Bilingual kReferenceFiles{"The Web of Science files:", "这些Web of Science文件是："};
constexpr Note kAmbiguous{
    "%1 EI record matched more than one Web of Science record, and was kept:",
    "%1 EI records matched more than one Web of Science record each, and were kept:",
    "有 %1 条EI记录与不止一条Web of Science记录相同，已保留："};
constexpr Note kMoreRecords{"and %1 more record", "and %1 more records", "以及另外 %1 条记录"};
constexpr Bilingual kCopies{"These files are copies of EI.txt, not Web of Science's own files, and were left out:",
                            "以下文件是EI.txt的副本，不是Web of Science自己的文件，已略过："};
constexpr Note kUnkeyed{
    "%1 EI record could not be looked for among the Web of Science files: it has no DOI, and not the title, year, "
    "first author and first page or article number together. It is kept; see whether the WOS files hold it:",
    "%1 EI records could not be looked for among the Web of Science files: they have no DOI, and not the title, year, "
    "first author and first page or article number together. They are kept; see whether the WOS files hold them:",
    "有 %1 条EI记录无法在Web of Science文件中查找：没有DOI，也不同时具备标题、年份、第一作者和起始页码或文章编号。"
    "这些记录已保留，请核对WOS文件中是否有它们："};
constexpr Bilingual kUnreadWos{
    "No record could be read in these Web of Science files, so no EI record was paired with them; save them again "
    "from Web of Science as \"Plain text\" or \"Tab-delimited\":",
    "以下Web of Science文件中读不出任何记录，没有用它们去重；请从Web of Science重新以“Plain text”或“Tab-delimited”格式导出："};

// The note on the Web of Science files, which comes first: it changes what the output holds.
std::string WosNotes(const WosMatchNote& wos, Language language, std::size_t filesPerList) {
    auto list = [&](std::string& notes, const auto& items, auto text, const Note& more = kMoreFiles) {
        // Appended piece by piece: GCC 12 warns falsely of an overlap in «"\n" + text».
        for (std::size_t i = 0; i < items.size() && i < filesPerList; ++i) notes.append("\n").append(text(items[i]));
        if (items.size() > filesPerList)
            notes.append("\n").append(more.In(language, static_cast<long long>(items.size() - filesPerList)));
    };
    auto path = [](const std::filesystem::path& file) { return PathText(file); };
    std::string notes;
    if (!wos.files.empty()) {
        long long paired = wos.byDoi + wos.byTitle;
        if (paired == 0) {
            notes += kNonePaired.In(language);
        } else {
            const char* pattern = language == Language::kChinese ? kPaired.chinese : paired == 1 ? kPaired.one : kPaired.many;
            notes += Fill(pattern, {std::to_string(paired), std::to_string(wos.byDoi), std::to_string(wos.byTitle)});
            notes += (wos.workbook ? kPairedInWorkbook : wos.leftOut ? kPairedLeftOut : kPairedKept).In(language);
        }
        notes.append("\n").append(kReferenceFiles.In(language));
        list(notes, wos.files, path);
    }
    if (!wos.ambiguous.empty()) {
        notes.append(notes.empty() ? "" : "\n\n").append(kAmbiguous.In(language, static_cast<long long>(wos.ambiguous.size())));
        list(notes, wos.ambiguous, [](const std::string& name) { return name; }, kMoreRecords);
    }
    if (!wos.unkeyed.empty()) {
        notes.append(notes.empty() ? "" : "\n\n").append(kUnkeyed.In(language, static_cast<long long>(wos.unkeyed.size())));
        list(notes, wos.unkeyed, [](const std::string& name) { return name; }, kMoreRecords);
    }
    if (!wos.copies.empty()) {
        notes.append(notes.empty() ? "" : "\n\n").append(kCopies.In(language));
        list(notes, wos.copies, path);
    }
    if (!wos.unread.empty()) {
        notes.append(notes.empty() ? "" : "\n\n").append(kUnreadWos.In(language));
        list(notes, wos.unread, path);
    }
    return notes;
}

}  // namespace

std::string Notes(const ExportResult& result, Language language, std::size_t filesPerList) {
    // Each list names its first files, and says how many more there are.
    auto more = [&](std::size_t count) {
        return count > filesPerList ? kMoreFiles.In(language, static_cast<long long>(count - filesPerList)) : std::string();
    };
    std::string notes;
    if (result.wos) notes = WosNotes(*result.wos, language, filesPerList) + "\n\n";
    notes += kConverted.In(language, result.records);
    if (!result.skippedFiles.empty()) {
        notes += std::string("\n\n") + kSkipped.In(language);
        for (std::size_t i = 0; i < result.skippedFiles.size() && i < filesPerList; ++i)
            notes.append("\n").append(Message(result.skippedFiles[i], language));
        if (std::string rest = more(result.skippedFiles.size()); !rest.empty()) notes.append("\n").append(rest);
    }
    if (!result.duplicates.empty()) {
        long long total = 0;
        std::string files;
        for (std::size_t i = 0; i < result.duplicates.size(); ++i) {
            const FileCount& file = result.duplicates[i];
            total += file.count;
            if (i < filesPerList)
                files += (files.empty() ? "" : ", ") + kDuplicatesIn.In(language, file.count, PathText(file.file.filename()));
        }
        if (std::string rest = more(result.duplicates.size()); !rest.empty()) files += ", " + rest;
        notes += "\n\n" + kDuplicates.In(language, total, files);
    }
    if (!result.inOtherDownloads.empty()) {
        long long total = 0;
        std::string files;
        for (std::size_t i = 0; i < result.inOtherDownloads.size(); ++i) {
            const FileCount& file = result.inOtherDownloads[i];
            total += file.count;
            if (i < filesPerList)
                files += (files.empty() ? "" : ", ") + kDuplicatesIn.In(language, file.count, PathText(file.file.filename()));
        }
        if (std::string rest = more(result.inOtherDownloads.size()); !rest.empty()) files += ", " + rest;
        notes += "\n\n" + kOtherDownloads.In(language, total, files);
    }
    if (result.csvRecords > 0) notes += "\n\n" + kCsvRecords.In(language, result.csvRecords);
    if (result.risRecords > 0) notes += "\n\n" + kRisRecords.In(language, result.risRecords);
    if (result.bibtexRecords > 0) notes += "\n\n" + kBibtexRecords.In(language, result.bibtexRecords);
    if (result.risRecords > 0 || result.bibtexRecords > 0) notes += std::string("\n\n") + kEverything.In(language);
    if (result.citationRecords > 0) notes += "\n\n" + kCitationForm.In(language, result.citationRecords);
    if (result.abstractRecords > 0) notes += "\n\n" + kAbstractForm.In(language, result.abstractRecords);
    if (result.emptyRecords > 0) notes += "\n\n" + kEmpty.In(language, result.emptyRecords);
    if (result.repeatedFields > 0) notes += "\n\n" + kRepeated.In(language, result.repeatedFields);
    for (std::size_t i = 0; i < result.linesLeftOut.size() && i < filesPerList; ++i)
        notes += "\n\n" + kLinesLeftOut.In(language, result.linesLeftOut[i].count, PathText(result.linesLeftOut[i].file));
    if (std::string rest = more(result.linesLeftOut.size()); !rest.empty()) notes += "\n" + rest;
    for (std::size_t i = 0; i < result.undecodable.size() && i < filesPerList; ++i)
        notes += "\n\n" + kUndecodable.In(language, result.undecodable[i].characters, PathText(result.undecodable[i].file));
    if (std::string rest = more(result.undecodable.size()); !rest.empty()) notes += "\n" + rest;
    notes += CodePageNotes(result, language, filesPerList);
    for (const auto& [list, heading] : {std::pair{&result.notExports, &kNotExports}, std::pair{&result.wosFiles, &kWosFiles},
                                        std::pair{&result.changedFiles, &kChanged}}) {
        if (list->empty()) continue;
        notes += std::string("\n\n") + heading->In(language);
        for (std::size_t i = 0; i < list->size() && i < filesPerList; ++i) notes.append("\n").append(PathText((*list)[i]));
        if (std::string rest = more(list->size()); !rest.empty()) notes.append("\n").append(rest);
    }
    if (result.inexact > 0) notes += "\n\n" + kInexact.In(language, result.inexact, result.outputCodePage);
    if (result.cutCells > 0) notes += "\n\n" + kCut.In(language, result.cutCells);
    if (result.labelsWithoutColumn > 0) notes += "\n\n" + kNoColumn.In(language, result.labelsWithoutColumn);
    return notes;
}

std::string EndMessage(const ExportResult& result, Language language, std::size_t filesPerList) {
    return std::string(kEndMessage) + PathText(result.written) + "\n\n" + Notes(result, language, filesPerList);
}

}  // namespace ruvuvov1
