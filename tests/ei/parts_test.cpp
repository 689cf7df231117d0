// A folder read on several threads, its large files in parts, gives what
// one thread reading file after file gives: the same records in the same
// order and numbers, and the same notes of every file.
#include "ei/export_reader.h"
#include "ei/file_parts.h"

#include "downloads.h"
#include "export/text_export.h"
#include "real_exports.h"
#include "test_folder.h"
#include "wos_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ruvuvov1 {
namespace {

using testing::CrLfLines;
using testing::S;
using testing::T;
using testing::TestFolder;
namespace fs = std::filesystem;

struct Read {
    std::vector<std::string> records;  // each as number, file and its fields
    EiExportReader::Outcome outcome;
};

Read ReadWith(const TestFolder& folder, const AnsiCodec& codec, unsigned threads, std::uint64_t partBytes,
              std::size_t blockBytes) {
    EiExportReader::Options options;
    options.threads = threads;
    options.partBytes = partBytes;
    options.blockBytes = blockBytes;
    Read read;
    read.outcome = EiExportReader::Read(
        folder.Path(), codec,
        [&](const Record& record) {
            std::string text = std::to_string(record.number) + " " + std::string(record.file);
            for (const Record::Value& value : record.values)
                text += " |" + std::to_string(value.field) + ":" + S(value.text);
            read.records.push_back(text);
        },
        options);
    return read;
}

// Every note of the reading, as one text.
std::string NotesOf(const EiExportReader::Outcome& o) {
    std::string notes = "records " + std::to_string(o.records) + ", citation " + std::to_string(o.citationRecords) +
                        ", abstract " + std::to_string(o.abstractRecords) + ", repeated fields " +
                        std::to_string(o.repeatedFields) + ", empty " + std::to_string(o.emptyRecords) + "\n";
    for (const FileCount& d : o.duplicates) notes += "duplicates " + d.file.filename().string() + " " + std::to_string(d.count) + "\n";
    for (const FileCount& d : o.inOtherDownloads)
        notes += "in another download " + d.file.filename().string() + " " + std::to_string(d.count) + "\n";
    for (const FileCount& l : o.linesLeftOut) notes += "left out " + l.file.filename().string() + " " + std::to_string(l.count) + "\n";
    for (const CharacterCount& u : o.undecodable)
        notes += "undecodable " + u.file.filename().string() + " " + std::to_string(u.characters) + "\n";
    for (const CodePageNote& c : o.codePages)
        notes += "code page " + c.file.filename().string() + " " + std::to_string(static_cast<int>(c.kind)) + " " +
                 c.codePage + " " + c.other + "\n";
    for (const Text& label : o.unknownLabels) notes += "label " + S(label) + "\n";
    for (const fs::path& file : o.changedFiles) notes += "changed " + file.filename().string() + "\n";
    return notes;
}

std::string Utf16(const std::string& utf8, bool littleEndian) {
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t c : T(utf8)) {
        char low = static_cast<char>(c & 0xFF), high = static_cast<char>(c >> 8);
        bytes += littleEndian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

// Records numbered from `first`, some with what only a later part holds:
// an unknown label, an accession number given before, a record start with
// nothing after it, and (where `chinese`) the file's first text outside ASCII.
std::string Records(int first, int count, const std::string& end, bool chinese) {
    std::string text = "A note before the first record" + end;
    for (int n = first; n < first + count; ++n) {
        text += "<RECORD " + std::to_string(n) + ">" + end + end;
        if (n % 7 == 3) continue;  // empty
        text += "Accession number:" + std::to_string(20200000 + (n % 13 == 0 ? n - 1 : n)) + end;
        text += "Title:Title " + std::to_string(n) + (chinese && n > first + count / 2 ? " 基于深度学习" : "") + end;
        text += "Authors:Li, Ming (1); Chen, Wei (2)" + end;
        text += "Author affiliation:(1) Zhejiang University, Hangzhou; 310027, China; (2) Tsinghua Univ., Beijing, China" + end;
        if (n % 5 == 0) text += "Label " + std::to_string(n % 3) + ":value " + std::to_string(n) + end;
        text += "Abstract:Line one of " + std::to_string(n) + " &amp; more" + end;
        text += "Compilation and indexing terms, Copyright 2020 Elsevier Inc." + end + end;
    }
    return text;
}

// A folder of exports in every form a file can be cut in, or not.
void WriteEveryForm(const TestFolder& folder) {
    Error error;
    const AnsiCodec gbk = *AnsiCodec::Named("GBK", error);
    folder.Write("a-crlf.txt", Records(1, 40, "\r\n", false));
    folder.Write("b-gbk.txt", gbk.Encode(T(Records(1, 40, "\r\n", true))) + "Title:\x81\r\n");  // a byte GBK cannot end on
    folder.Write("c-utf16le.txt", Utf16(Records(41, 30, "\r\n", true), true));
    folder.Write("d-utf16be.txt", Utf16(Records(71, 30, "\n", true), false));
    folder.Write("e-joined.txt", gbk.Encode(T(Records(101, 20, "\r\n", true))) + "\xEF\xBB\xBF" + Records(121, 20, "\r\n", true));
    folder.Write("f-cr.txt", "\xEF\xBB\xBF" + Records(141, 30, "\r", true));
    folder.Write("g-lf-nul.txt", Records(171, 15, "\n", false) + std::string("Title:a\0b\n", 10) + Records(186, 15, "\n", false));
    // The other downloads, one of them of a paper the plain text holds.
    std::string csv = testing::kCsvDetailedHeader + testing::kCsvCompendexArticle + testing::kCsvSecondArticle;
    csv.replace(csv.find("20201012345678"), 14, "20200005");
    folder.Write("i-detailed.csv", csv);
    folder.Write("j-journal.ris", testing::kRisConferenceArticle + testing::kRisCompendexArticle + "\r\n");
    folder.Write("k-article.bib", testing::kBibtexCompendexArticle);
    // A real Citation export, where the real exports are beside the project.
    std::ifstream real(fs::path(RUVUVOV1_REAL_EXPORTS) / "ei-citation-form-2017.txt", std::ios::binary);
    if (real) folder.Write("h-citation.txt", std::string(std::istreambuf_iterator<char>(real), {}));
}

TEST(ReadingInParts, AFolderReadInPartsGivesWhatOneThreadGives) {
    TestFolder folder;
    WriteEveryForm(folder);
    for (const char* locale : {"GBK", "UTF-8"}) {
        const AnsiCodec codec = AnsiCodec::ForCodeset(locale);
        const Read one = ReadWith(folder, codec, 1, 1 << 19, 1 << 18);
        ASSERT_GT(one.records.size(), 150u);
        for (unsigned threads : {2u, 3u, 8u})
            for (std::uint64_t partBytes : {std::uint64_t{1}, std::uint64_t{97}, std::uint64_t{1000}, std::uint64_t{1} << 19})
                for (std::size_t blockBytes : {std::size_t{5}, std::size_t{1} << 18}) {
                    const Read many = ReadWith(folder, codec, threads, partBytes, blockBytes);
                    const std::string what = std::string(locale) + ", " + std::to_string(threads) + " threads, parts of " +
                                             std::to_string(partBytes) + ", blocks of " + std::to_string(blockBytes);
                    EXPECT_EQ(many.records, one.records) << what;
                    EXPECT_EQ(NotesOf(many.outcome), NotesOf(one.outcome)) << what;
                    EXPECT_FALSE(many.outcome.failure) << what;
                }
    }
}

// Each part begins at a record start; a file whose bytes cannot be cut so is read whole.
TEST(ReadingInParts, FilesAreCutAtRecordStartsOnly) {
    TestFolder folder;
    WriteEveryForm(folder);
    Error error;
    folder.Write("i-utf16-no-mark.txt", Utf16(Records(1, 30, "\r\n", false), true).substr(2));
    Folder opened;
    ASSERT_FALSE(opened.Open(folder.Path()));
    std::vector<FolderEntry> files;
    ASSERT_FALSE(opened.ListFiles([](std::string_view) { return true; }, files));
    const AnsiCodec gbk = AnsiCodec::ForCodeset("GBK");
    CodePageCandidates candidates(gbk);
    for (const FolderEntry& file : files) {
        std::shared_ptr<EiExportReader::FilePlan> plan = EiExportReader::PlanParts(opened, file, gbk, candidates, 500);
        const std::string bytes = folder.Read(file.name);
        if (file.name.ends_with(".csv") || file.name.ends_with(".ris") || file.name.ends_with(".bib")) {
            EXPECT_EQ(plan, nullptr) << file.name << ": only the plain text is cut";
            continue;
        }
        ASSERT_NE(plan, nullptr) << file.name;
        EXPECT_GT(plan->starts.size(), 5u) << file.name;
        const bool wide = file.name.find("utf16") != std::string::npos;
        const std::string start = wide ? (file.name.find("be") != std::string::npos ? std::string("\0<\0R", 4)
                                                                                    : std::string("<\0R\0", 4))
                                       : "<RECORD";
        for (std::size_t k = 1; k < plan->starts.size(); ++k)
            EXPECT_EQ(bytes.substr(plan->starts[k], start.size()), start) << file.name << " part " << k;
    }
    const FolderEntry crlf{"a-crlf.txt", folder.Read("a-crlf.txt").size()};
    EXPECT_EQ(EiExportReader::PlanParts(opened, crlf, gbk, candidates, crlf.size), nullptr) << "too small to cut";
    const AnsiCodec shifting = *AnsiCodec::Named("ISO-2022-JP", error);
    EXPECT_EQ(EiExportReader::PlanParts(opened, crlf, shifting, candidates, 500), nullptr) << "bytes read through shifts";
}

// EI.txt is the same on one thread and on several, with its large files in
// parts: a record too large to be held in a part, a repeated accession
// number, and beside a Web of Science file.
TEST(ReadingInParts, EiTxtIsTheSameOnEveryThreadCount) {
    for (bool besideWos : {false, true}) {
        TestFolder folder;
        std::string huge = "<RECORD 999>\r\nAccession number:1999\r\nTitle:Huge\r\nAbstract:" + std::string(600000, 'a') +
                           " &amp; b\r\n";
        folder.Write("a.txt", Records(1, 40, "\r\n", false) + huge + Records(41, 40, "\r\n", false));
        folder.Write("b.txt", testing::Basket({&testing::kCompendexArticle, &testing::kTitleOnlyArticle}));
        if (besideWos) folder.Write("savedrecs.txt", testing::kSavedRecs);
        auto exportOn = [&](unsigned threads, std::uint64_t partBytes) {
            EiExportReader::Options options;
            options.threads = threads;
            options.partBytes = partBytes;
            ExportResult result = WosExport::Export(folder.Path(), testing::Utf8Codec(), options);
            EXPECT_FALSE(result.error) << Message(result.error);
            return folder.Read("EI.txt");
        };
        const std::string one = exportOn(1, 1 << 19);
        ASSERT_NE(one.find("Huge"), std::string::npos);
        for (unsigned threads : {2u, 4u})
            for (std::uint64_t partBytes : {std::uint64_t{300}, std::uint64_t{1} << 19})
                EXPECT_EQ(exportOn(threads, partBytes), one) << threads << " threads, parts of " << partBytes
                                                             << (besideWos ? ", beside a WOS file" : "");
    }
}

}  // namespace
}  // namespace ruvuvov1
