#include "export/text_export.h"

#include "ei/entities.h"
#include "ei/export_reader.h"
#include "ei/record_key.h"
#include "export/workbook_export.h"
#include "platform/path_text.h"
#include "real_exports.h"
#include "ruvuvov1_release.h"
#include "test_folder.h"
#include "wos_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>

namespace ruvuvov1 {
namespace {

using testing::CrLfLines;
using testing::S;
using testing::SplitCrLf;
using testing::T;
using testing::Tagged;
using testing::TestFolder;
using testing::CopyFolder;
using Lines = std::vector<std::string>;

struct ExportRun {
    TestFolder folder;
    ExportResult Run(const AnsiCodec& codec = testing::Utf8Codec()) { return WosExport::Export(folder.Path(), codec); }
};

// The UT of a record of a title alone: the key that stands for its accession number.
std::string KeyOfTitle(const std::string& title) {
    EiExportReader::PaperKeyParts parts;
    Text text = T(title);
    parts.title = text;
    return S(EiExportReader::PaperKey(parts));
}

const std::string kEarlierOutput = "FN Thomson Reuters Web of Knowledge\r\nVR 1.0\r\nearlier\r\n";

TEST(WosExport, AFolderWithoutRecordsWritesNothing) {
    ExportRun run;
    run.folder.Write("notes.txt", "no records here\r\n");
    ExportResult result = run.Run();
    EXPECT_EQ(Message(result.error), "No EI records were found in " + run.folder.Path().string() +
                                         ", so nothing was written. The program reads the records that EI exports "
                                         "as \"Detailed record\" in \"Plain text\" format, saved as .txt files in "
                                         "that folder.\n" +
                                         (run.folder.Path() / "notes.txt").string() + ": not an EI export, skipped");
    EXPECT_EQ(run.folder.Names(), (Lines{"notes.txt"}));
    run.folder.Write("EI.txt", kEarlierOutput);  // an earlier output holds no records either
    EXPECT_EQ(run.Run().error.code, ErrorCode::kNoRecords);
    EXPECT_EQ(run.folder.Read("EI.txt"), kEarlierOutput);
}

TEST(WosExport, AnExportNamedLikeTheOutputIsNeverReplaced) {
    ExportRun run;
    std::string mine = CrLfLines({"<RECORD 1>", "Title:Mine"});
    run.folder.Write("EI.txt", mine);
    run.folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:A"}));
    ExportResult result = run.Run();
    EXPECT_EQ(Message(result.error), "Cannot write file " + (run.folder.Path() / "EI.txt").string() +
                                         ": a file of that name is already there and was not written by this "
                                         "program, so it may be one of your exports. Nothing was written. Rename it "
                                         "(for example to EI-export.txt) and convert again.");
    EXPECT_EQ(run.folder.Read("EI.txt"), mine);
    EXPECT_EQ(run.folder.Names(), (Lines{"EI.txt", "a.txt"}));
}

TEST(WosExport, EndMessageCountsRecordsAndCharactersThatDidNotComeThrough) {
    ExportRun run;
    run.folder.Write("a.txt", "\xEF\xBB\xBF" + CrLfLines({"<RECORD 1>", "Title:Özsu, Škoda, García, Łukasz, 中", "<RECORD 2>",
                                                         "<RECORD 3>", "Title:Again", "Accession number:7",
                                                         "<RECORD 4>", "Accession number:7"}));
    run.folder.Write("b.txt", "\xEF\xBB\xBF" + CrLfLines({"<RECORD 1>", "Title:caf\xC3"}));
    ExportResult result = run.Run(AnsiCodec::ForCodeset("GBK"));
    ASSERT_FALSE(result.error) << Message(result.error);
    std::string text = run.folder.Read("EI.txt");
    EXPECT_NE(text.find("\r\nTI Özsu, Škoda, García, Łukasz, 中\r\n"), std::string::npos);
    EXPECT_EQ(result.records, 3);
    EXPECT_EQ(EndMessage(result), "转换完毕，文件所在位置：" + (run.folder.Path() / "EI.txt").string() +
                                      "\n\n3 records were converted."
                                      "\n\n1 duplicate record (same accession number) was left out: a.txt (1 record)"
                                      "\n\n1 record had no field at all and was left out."
                                      "\n\n1 character of " + (run.folder.Path() / "b.txt").string() +
                                      " could not be decoded and is shown as \uFFFD.");
}

// EI.txt is UTF-8 with a byte-order mark, as Web of Science writes its own
// files, whatever code page the exports are read in.
TEST(WosExport, WritesUtf8WithAByteOrderMarkWhateverTheExportsCodePage) {
    ExportRun run;
    run.folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:\xD6\xD0\xCE\xC4 \xA6\xC1"}));  // GBK 中文 α
    Error error;
    const std::pair<const char*, const char*> cases[] = {{"GBK", "TI 中文 α"}, {"windows-1252", "TI ÖÐÎÄ ¦Á"}};
    for (const auto& [codePage, title] : cases) {
        ExportResult result = run.Run(*AnsiCodec::Named(codePage, error));
        ASSERT_FALSE(result.error) << Message(result.error);
        std::string text = run.folder.Read("EI.txt");
        EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF") << codePage;
        EXPECT_EQ(S(AnsiCodec::DecodeUtf8(text)), text) << codePage;  // valid UTF-8 throughout
        EXPECT_EQ(Tagged(SplitCrLf(text), "TI"), Lines{title}) << codePage;
        EXPECT_EQ(Notes(result), "1 record was converted.");
    }
}

// For a tool that reads one code page only: EI.txt in it, with no mark, and
// what it cannot hold written as near as it can and counted.
TEST(WosExport, EiTxtInANamedCodePageCountsWhatItCannotHold) {
    ExportRun run;
    run.folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:&Ouml;zsu, &Scaron;koda, Garc&iacute;a, &Lstrok;ukasz, &#20013;"}));
    Error error;
    AnsiCodec gbk = *AnsiCodec::Named("GBK", error);
    ExportResult result = WosExport::ExportInCodePage(run.folder.Path(), testing::Utf8Codec(), gbk);
    ASSERT_FALSE(result.error) << Message(result.error);
    std::string text = run.folder.Read("EI.txt");
    EXPECT_EQ(text.rfind("FN Thomson Reuters Web of Knowledge\r\n", 0), 0u);
    EXPECT_NE(text.find(gbk.Encode(T("\r\nTI Ozsu, Skoda, García, ?ukasz, 中\r\n"))), std::string::npos);
    EXPECT_EQ(Notes(result), "1 record was converted."
                             "\n\n3 characters could not be written exactly in GBK: letters without their accents "
                             "where it has the letter, \"?\" otherwise.");
    // The next run, in UTF-8, knows the file as its own and replaces it.
    ASSERT_FALSE(run.Run().error);
    EXPECT_NE(run.folder.Read("EI.txt").find("\r\nTI Özsu, Škoda, García, Łukasz, 中\r\n"), std::string::npos);

    for (const char* wide : {"UTF-16LE", "UTF-16", "UTF-32BE"}) {
        ExportResult refused = WosExport::ExportInCodePage(run.folder.Path(), testing::Utf8Codec(), *AnsiCodec::Named(wide, error));
        EXPECT_EQ(Message(refused.error), "EI.txt cannot be written in " + std::string(wide) +
                                              ": WOS readers take only code pages that keep ASCII as it is, such as "
                                              "UTF-8 (the default), GBK, GB18030, Big5 or windows-1252.");
    }
}

TEST(WosExport, BlocksAreSeparatedByEmptyLinesAndRerunsAreEqual) {
    ExportRun run;
    run.folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:One", "<RECORD 2>", "Title:Two"}));
    ASSERT_FALSE(run.Run().error);
    std::string first = run.folder.Read("EI.txt");
    EXPECT_EQ(first, "\xEF\xBB\xBF" "FN Thomson Reuters Web of Knowledge\r\nVR 1.0\r\n"
                     "PT J\r\nTI One\r\nUT WOS:" + KeyOfTitle("One") + "\r\nER\r\n\r\n"
                     "PT J\r\nTI Two\r\nUT WOS:" + KeyOfTitle("Two") + "\r\nER\r\n\r\nEF");
    ASSERT_FALSE(run.Run().error);  // reads its own EI.txt too, which adds nothing
    EXPECT_EQ(run.folder.Read("EI.txt"), first);
    EXPECT_EQ(run.folder.Names(), (Lines{"EI.txt", "a.txt"}));
}

TEST(WosExport, EachFileStartsItsOwnRecordsAndEmptyOnesAreLeftOut) {
    ExportRun run;
    run.folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:One", "<RECORD 2>", "<RECORD 3>", "Title:Three"}));
    run.folder.Write("b.txt", CrLfLines({"Publisher:P", "<RECORD 1>", "Title:Four"}));
    ExportResult result = run.Run();
    ASSERT_FALSE(result.error) << Message(result.error);
    EXPECT_EQ(SplitCrLf(run.folder.Read("EI.txt")),
              (Lines{"\xEF\xBB\xBF" "FN Thomson Reuters Web of Knowledge", "VR 1.0",
                     "PT J", "TI One", "UT WOS:" + KeyOfTitle("One"), "ER", "",
                     "PT J", "TI Three", "UT WOS:" + KeyOfTitle("Three"), "ER", "",
                     "PT J", "PU P", "UT WOS:" + KeyOfTitle(""), "ER", "",
                     "PT J", "TI Four", "UT WOS:" + KeyOfTitle("Four"), "ER", "",
                     "EF"}));
    EXPECT_EQ(result.records, 4);
    EXPECT_EQ(result.emptyRecords, 1);
}

// Overlapping searches exported into overlapping files: each paper once.
TEST(WosExport, EachAccessionNumberOnce) {
    ExportRun run;
    std::string file1, file2;
    for (int i = 1; i <= 10; ++i) file1 += CrLfLines({"<RECORD " + std::to_string(i) + ">", "Accession number:" + std::to_string(100 + i)});
    for (int i = 9; i <= 16; ++i) file2 += CrLfLines({"<RECORD " + std::to_string(i) + ">", "Accession number:" + std::to_string(100 + i)});
    run.folder.Write("export-1.txt", file1);
    run.folder.Write("export-2.txt", file2);
    ExportResult result = run.Run();
    ASSERT_FALSE(result.error) << Message(result.error);
    EXPECT_EQ(result.records, 16);
    Lines ut = Tagged(SplitCrLf(run.folder.Read("EI.txt")), "UT");
    EXPECT_EQ(ut.size(), 16u);
    EXPECT_EQ(std::set<std::string>(ut.begin(), ut.end()).size(), 16u);
    EXPECT_EQ(Notes(result), "16 records were converted.\n\n2 duplicate records (same accession number) were left out: "
                             "export-2.txt (2 records)");
    EXPECT_EQ(Notes(result, Language::kChinese), "共转换 16 条记录。\n\n有 2 条重复记录（检索号相同）已去掉：export-2.txt 2 条");
}

TEST(WosExport, LineBreaksInsideValuesBecomeSpaces) {
    ExportRun run;
    run.folder.Write("lf.txt", "<RECORD 1>\nTitle:a\rb\nAbstract:c\r");
    // Records without a line break around ones with: in a title, an abstract,
    // an address, and one a reference stands for (a numeric one to a
    // control character stays as written).
    run.folder.Write("crlf.txt", "<RECORD 2>\r\nTitle:x\ny\rz\r\n"
                                 "<RECORD 3>\r\nTitle:plain\r\n"
                                 "<RECORD 4>\r\nTitle:p&#10;q&NewLine;r\r\nAbstract:s\nt u\r\n"
                                 "Author affiliation:(1) Lab A,\rBeijing, China\r\n"
                                 "<RECORD 5>\r\nTitle:plain again\r\n");
    ASSERT_FALSE(run.Run().error);
    Lines lines = SplitCrLf(run.folder.Read("EI.txt"));
    EXPECT_EQ(Tagged(lines, "TI"), (Lines{"TI x y z", "TI plain", "TI p&#10;q r", "TI plain again", "TI a b"}));
    EXPECT_EQ(Tagged(lines, "AB"), (Lines{"AB s t u", "AB c"}));
    EXPECT_EQ(Tagged(lines, "C1"), (Lines{"C1 Lab A, Beijing, Peoples R China."}));
}

// The same paper in the older and the current download form is one record.
TEST(WosExport, TheSamePaperInBothDownloadFormsIsOneRecord) {
    ExportRun run;
    run.folder.Write("new.txt", testing::Basket({&testing::kCompendexArticle}));
    run.folder.Write("old.txt", testing::Basket({&testing::kOlderFormArticle}));
    ExportResult result = run.Run();
    ASSERT_FALSE(result.error) << Message(result.error);
    EXPECT_EQ(result.records, 1);
    EXPECT_EQ(Notes(result), "1 record was converted.\n\n1 duplicate record (same accession number) was left out: old.txt (1 record)");
}

// A Web of Science file in the folder (EI.txt copied for CiteSpace, WOS's
// own savedrecs.txt) is no export, whatever its name: left out, and named.
TEST(WosExport, WebOfScienceFilesAreLeftOutAndNamed) {
    ExportRun run;
    run.folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:One"}));
    ASSERT_FALSE(run.Run().error);
    run.folder.Write("download_EI.txt", run.folder.Read("EI.txt"));
    run.folder.Write("savedrecs.txt", "\xEF\xBB\xBF" "FN Clarivate Analytics Web of Science\nVR 1.0\nPT J\nAU Li, M\nER\n\nEF\n");
    for (auto exportFolder : {WosExport::Export, ExcelExport::Export}) {
        ExportResult result = exportFolder(run.folder.Path(), testing::Utf8Codec(), {});
        ASSERT_FALSE(result.error) << Message(result.error);
        // WOS's own file is the reference that records are matched against; the copy of EI.txt is none.
        EXPECT_EQ(Notes(result), "No EI record is a paper of the Web of Science files in the folder (by DOI, or by "
                                 "title, year, first author and first page or article number).\nThe Web of Science "
                                 "files:\n" + (run.folder.Path() / "savedrecs.txt").string() +
                                 "\n\n1 EI record could not be looked for among the Web of Science files: it has no DOI, "
                                 "and not the title, year, first author and first page or article number together. It "
                                 "is kept; see whether the WOS files hold it:\n" +
                                 (run.folder.Path() / "a.txt").string() + ": One"
                                 "\n\nThese files are copies of EI.txt, not Web of Science's own files, and were left "
                                 "out:\n" + (run.folder.Path() / "download_EI.txt").string() +
                                 "\n\n1 record was converted.");
    }
    EXPECT_EQ(Tagged(SplitCrLf(run.folder.Read("EI.txt")), "PT"), Lines{"PT J"});
}

TEST(WosExport, TheEndMessageTellsWhatWentElsewhere) {
    ExportRun run;
    run.folder.Write("a.txt", CrLfLines({"Downloaded 3 May", "<RECORD 1>", "Title:A", "Title:B", "<RECORD 2>",
                                         "Authors:X (1)", "Authors:Y (1)"}));
    ExportResult result = run.Run();
    ASSERT_FALSE(result.error) << Message(result.error);
    EXPECT_EQ(Tagged(SplitCrLf(run.folder.Read("EI.txt")), "TI"), Lines{"TI A"});
    const std::string file = (run.folder.Path() / "a.txt").string();
    EXPECT_EQ(Notes(result), "2 records were converted."
                             "\n\n2 records had a field given twice: the workbook holds each value, EI.txt the first."
                             "\n\n1 line of " + file + " belongs to no record and was left out.");
    EXPECT_EQ(Notes(result, Language::kChinese),
              "共转换 2 条记录。\n\n有 2 条记录的某个字段出现了不止一次：Excel文件中保留了每一次的内容，EI.txt中采用第一次的内容。"
              "\n\n" + file + " 中有 1 行不属于任何记录，已略去。");
}

// Readers split lines at more than CR and LF (Python's str.splitlines at VT,
// FF, the separators 1C to 1E, NEL, LS and PS): each is a space in EI.txt,
// whether the file holds it or a reference stands for it, on one thread or many.
TEST(WosExport, EveryLineBreakReadersSplitAtBecomesASpace) {
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:a\x0B" "b\x0C" "c\x1C" "d\x1D" "e\x1E" "f\xC2\x85" "g\xE2\x80\xA8" "h\xE2\x80\xA9" "i",
                                     "Abstract:x&#x2028;y&#133;z", "<RECORD 2>", "Title:plain"}));
    Error error;
    folder.Write("b.txt", CrLfLines({"<RECORD 3>", "Title:\xD6\xD0\x0C\xCE\xC4"}));  // 中, FF, 文 in GBK
    for (unsigned threads : {1u, 8u}) {
        EiExportReader::Options options;
        options.threads = threads;
        ASSERT_FALSE(WosExport::Export(folder.Path(), *AnsiCodec::Named("GBK", error), options).error);
        Lines lines = SplitCrLf(folder.Read("EI.txt"));
        EXPECT_EQ(Tagged(lines, "TI").back(), "TI 中 文") << threads;  // decoded through ICU
    }
    for (unsigned threads : {1u, 8u}) {
        EiExportReader::Options options;
        options.threads = threads;
        ASSERT_FALSE(WosExport::Export(folder.Path(), testing::Utf8Codec(), options).error);
        Lines lines = SplitCrLf(folder.Read("EI.txt"));
        EXPECT_EQ(Tagged(lines, "TI")[0], "TI a b c d e f g h i") << threads;
        EXPECT_EQ(Tagged(lines, "AB"), Lines{"AB x y z"}) << threads;
    }
}

// A failed export leaves the earlier EI.txt as it was and no other file behind.
void ExpectUntouched(const TestFolder& folder, const Lines& names, const std::string& earlier) {
    EXPECT_EQ(folder.Names(), names);
    if (!earlier.empty()) {
        EXPECT_EQ(folder.Read("EI.txt"), earlier);
    }
}

#ifndef _WIN32  // needs POSIX: see the Windows tests
TEST(WosExport, UnreadableFileEndsTheExport) {
    ExportRun run;
    run.folder.Write("EI.txt", kEarlierOutput);
    run.folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:One"}));
    std::filesystem::create_symlink("/proc/self/mem", run.folder.Path() / "b.txt");
    ExportResult result = run.Run();
    EXPECT_EQ(Message(result.error), "Cannot read file " + (run.folder.Path() / "b.txt").string() +
                                         ": Input/output error");
    ExpectUntouched(run.folder, {"EI.txt", "a.txt", "b.txt"}, kEarlierOutput);
}
#endif

TEST(WosExport, OutputInTheWayIsAnError) {
    ExportRun run;
    run.folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:One"}));
    std::filesystem::create_directory(run.folder.Path() / "EI.txt");
    ExportResult result = run.Run();
    EXPECT_EQ(Message(result.error),
              "Cannot write file " + (run.folder.Path() / "EI.txt").string() + ": Is a directory");
    ExpectUntouched(run.folder, {"EI.txt", "a.txt"}, "");
}

TEST(WosExport, TakesAnyNumberOfRecords) {
    ExportRun run;
    std::string text;
    for (int i = 0; i < 530000; ++i) text += "<RECORD\r\nTitle:x\r\n";  // past the 500000 lines and records older versions held
    run.folder.Write("a.txt", text);
    ExportResult result = run.Run();
    ASSERT_FALSE(result.error) << Message(result.error);
    EXPECT_EQ(result.records, 530000);
    EXPECT_EQ(run.folder.Read("EI.txt").size(),
              3 + 37 + 8 + 530000 * ("PT J\r\nTI x\r\nUT WOS:" + KeyOfTitle("x") + "\r\nER\r\n\r\n").size() + 2);
}

// What the text export writes on `threads` threads: the file, or the error's message.
std::string ExportedOn(unsigned threads, const std::filesystem::path& folder, const AnsiCodec& codec) {
    EiExportReader::Options options;
    options.threads = threads;
    ExportResult result = WosExport::Export(folder, codec, options);
    if (result.error) return "error: " + Message(result.error);
    std::ifstream file(folder / "EI.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {}) + "\ninexact " + std::to_string(result.inexact);
}

// The zip's own text files beside the exports, where the instructions tell
// users to put them, change nothing in EI.txt; the end message names them;
// without the exports nothing is written.
TEST(WosExport, TheProgramsOwnTextFilesAreNoRecords) {
    TestFolder alone, beside;
    CopyFolder(RUVUVOV1_EXAMPLES, alone);
    CopyFolder(RUVUVOV1_EXAMPLES, beside);
    testing::WriteProgramTextFiles(beside);
    ExportResult exports = WosExport::Export(alone.Path(), testing::Utf8Codec());
    ExportResult withThem = WosExport::Export(beside.Path(), testing::Utf8Codec());
    ASSERT_FALSE(withThem.error) << Message(withThem.error);
    EXPECT_EQ(beside.Read("EI.txt"), alone.Read("EI.txt"));
    EXPECT_EQ(withThem.records, exports.records);
    EXPECT_EQ(withThem.repeatedFields, exports.repeatedFields);
    const std::string end = EndMessage(withThem, Language::kChinese);
    EXPECT_NE(end.find("以下文件不是EI导出文件，已略过：\n" + PathText(beside.Path() / "LICENSE.txt") + "\n" +
                       PathText(beside.Path() / "THIRD-PARTY-NOTICES.txt") + "\n" +
                       PathText(beside.Path() / PathFromText("使用说明.txt"))),
              std::string::npos)
        << end;

    TestFolder only;
    testing::WriteProgramTextFiles(only);
    ExportResult none = WosExport::Export(only.Path(), testing::Utf8Codec());
    EXPECT_EQ(none.error.code, ErrorCode::kNoRecords);
    EXPECT_EQ(Message(none.error, Language::kChinese),
              "在 " + PathText(only.Path()) + " 中没有找到EI记录，没有写出任何文件。请在EI中按“Detailed record”和“Plain text”"
              "格式导出检索结果，并把导出的.txt文件放在这个文件夹中。\n" +
              PathText(only.Path() / "LICENSE.txt") + "：不是EI导出文件，已略过\n" +
              PathText(only.Path() / "THIRD-PARTY-NOTICES.txt") + "：不是EI导出文件，已略过\n" +
              PathText(only.Path() / PathFromText("使用说明.txt")) + "：不是EI导出文件，已略过");
    EXPECT_EQ(only.Names().size(), 3u);
}

// Blocks are built on several threads and written in the records' order:
// EI.txt is byte for byte what one thread writes, whatever the records hold.
TEST(WosExport, AnyNumberOfThreadsWritesTheSameFile) {
    TestFolder examples, corpus, shapes;
    CopyFolder(RUVUVOV1_EXAMPLES, examples);
    CopyFolder(RUVUVOV1_FUZZ_CORPUS, corpus);
    examples.Write("real.txt", testing::Basket({&testing::kCompendexArticle, &testing::kInspecConferenceArticle,
                                                &testing::kCompendexProceedings, &testing::kArticleInPress}));
    // Records that fill many batches, one too long for any batch, and one
    // whose linked affiliations outgrow its batch.
    std::string text, linkedAuthors, linkedPlaces;
    for (int i = 1; i <= 2000; ++i) linkedAuthors += (i > 1 ? "; Author" : "Author") + std::to_string(i) + ", A. (1)";
    for (int n = 1; n <= 300; ++n) linkedPlaces += (n > 1 ? "; (1) Lab " : "(1) Lab ") + std::to_string(n) + ", China";
    for (int i = 1; i <= 1200; ++i) {
        text += "<RECORD " + std::to_string(i) + ">\r\nAccession number:" + std::to_string(i) + "\r\nTitle:Caf\xC3\xA9 " +
                std::string(static_cast<std::size_t>(i * 37 % 5000), 'x') + "\r\n";
        if (i == 100) text += "Abstract:" + std::string(1 << 20, 'a') + "\r\n";
        // Values that the reader keeps outside its lines, among those in them.
        if (i % 7 == 0) text += "Abstract:first line\r\nits second line\r\nPublisher:A &amp; B\r\nLanguage:English\r\n";
        if (i == 200) text += "Authors:" + linkedAuthors + "\r\nAuthor affiliation:" + linkedPlaces + "\r\n";
    }
    shapes.Write("a.txt", text);

    Error error;
    AnsiCodec gbk = *AnsiCodec::Named("GBK", error);
    for (const TestFolder* folder : {&examples, &corpus, &shapes})
        for (const AnsiCodec& codec : {testing::Utf8Codec(), gbk}) {
            std::string one = ExportedOn(1, folder->Path(), codec);
            EXPECT_EQ(one.rfind("error", 0), std::string::npos) << one;
            for (unsigned threads : {2u, 8u}) EXPECT_TRUE(ExportedOn(threads, folder->Path(), codec) == one) << threads;
        }
    EXPECT_NE(ExportedOn(8, shapes.Path(), gbk).find("\r\n   [Author1, A.; Author2, A.; "), std::string::npos);
}

TEST(WosExportRun, ShowsStartThenEndMessageOrTheError) {
    ExportRun run;
    run.folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:One"}));
    Lines shown;
    CommandMessages messages{[&](const std::string& m) { shown.push_back("started: " + m); },
                             [&](const std::string& m) { shown.push_back("finished: " + m); },
                             [&](const std::string& m) { shown.push_back("failed: " + m); }};
    EXPECT_TRUE(WosExport::Run(run.folder.Path(), testing::Utf8Codec(), messages));
    std::string path = (run.folder.Path() / "EI.txt").string();
    EXPECT_EQ(shown, (Lines{"started: 转换开始，请先去干点别的吧，转换完毕后会提醒您",
                            "finished: 转换完毕，文件所在位置：" + path + "\n\n1 record was converted."}));

    std::filesystem::remove(run.folder.Path() / "EI.txt");
    std::filesystem::create_directory(run.folder.Path() / "EI.txt");
    shown.clear();
    EXPECT_FALSE(WosExport::Run(run.folder.Path(), testing::Utf8Codec(), messages));
    EXPECT_EQ(shown, (Lines{"started: 转换开始，请先去干点别的吧，转换完毕后会提醒您",
                            "failed: Cannot write file " + path + ": Is a directory"}));
}

TEST(RunCommand, ReportsAnExportThatRanOutOfMemory) {
    std::vector<std::string> failed;
    CommandMessages messages{{}, {}, [&](const std::string& m) { failed.push_back(m); }};
    EXPECT_FALSE(RunCommand(messages, "/some/folder", []() -> ExportResult { throw std::bad_alloc(); }));
    EXPECT_EQ(failed, (Lines{"The conversion in /some/folder stopped: there is not enough memory"}));
}

#ifndef _WIN32  // the examples' checks run a POSIX shell
// The tagged lines of each block of an EI.txt, continuation lines as lines
// of their own under the tag, by the block's UT.
std::map<std::string, std::vector<std::pair<std::string, std::string>>> BlocksByUt(const std::string& text) {
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> blocks;
    std::vector<std::pair<std::string, std::string>> block;
    std::string tag;
    for (const std::string& line : SplitCrLf(text)) {
        if (line == "ER") {
            for (const auto& [t, value] : block)
                if (t == "UT") blocks[value] = block;
            block.clear();
        }
        if (line.size() < 3) continue;
        if (!line.starts_with("   ")) tag = line.substr(0, 2);
        block.emplace_back(tag, line.substr(3));
    }
    return blocks;
}

std::vector<std::string> ValuesUnder(const std::vector<std::pair<std::string, std::string>>& block, const std::string& tag) {
    std::vector<std::string> values;
    for (const auto& [t, value] : block)
        if (t == tag) values.push_back(value);
    return values;
}

// A decoded author entry of the export: the name and the numbers of its marker.
std::pair<std::string, std::vector<int>> NameAndNumbers(std::string entry) {
    std::vector<int> numbers;
    std::size_t open = entry.rfind(" (");
    if (open != std::string::npos && entry.back() == ')' &&
        entry.find_first_not_of("0123456789, ", open + 2) == entry.size() - 1) {
        std::string marker = entry.substr(open + 2, entry.size() - open - 3);
        for (std::size_t at = 0; at < marker.size();) {
            std::size_t end = marker.find(',', at);
            numbers.push_back(std::stoi(marker.substr(at, end - at)));
            at = end == std::string::npos ? marker.size() : end + 1;
        }
        entry.erase(open);
    }
    return {entry, numbers};
}

// What analyses of EI.txt count on, checked on the examples (a basket and a
// single-record download, Compendex and Inspec records, a duplicate).
TEST(WosExport, TheExamplesGiveEveryRecordOnceAndLinked) {
    ExportRun run;
    CopyFolder(RUVUVOV1_EXAMPLES, run.folder);
    ExportResult result = run.Run();
    ASSERT_FALSE(result.error) << Message(result.error);
    auto blocks = BlocksByUt(run.folder.Read("EI.txt"));
    std::set<std::string> accessionNumbers;
    std::vector<testing::ExportedRecord> records = testing::ExportedRecords(run.folder.Path());
    for (const auto& record : records) accessionNumbers.insert(record.accessionNumber);
    EXPECT_LT(accessionNumbers.size(), records.size());  // the examples hold a duplicate
    EXPECT_EQ(static_cast<std::size_t>(result.records), accessionNumbers.size());
    EXPECT_EQ(blocks.size(), accessionNumbers.size());
    const std::set<std::string> countries = {"Peoples R China", "Canada", "Germany", "Iran",    "Poland",
                                             "USA",             "Singapore", "Vietnam", "Turkey", "Norway",
                                             "Iceland",         "Czech Republic"};
    for (const auto& record : records) {
        SCOPED_TRACE(record.accessionNumber);
        ASSERT_EQ(blocks.count("WOS:" + record.accessionNumber), 1u);
        const auto& block = blocks["WOS:" + record.accessionNumber];
        EXPECT_EQ(ValuesUnder(block, "PY").size(), 1u);
        std::vector<std::string> c1 = ValuesUnder(block, "C1");
        for (const std::string& line : c1) {
            EXPECT_TRUE(line.ends_with(".") && !line.ends_with("..")) << line;
            std::string address = line.substr(line.starts_with("[") ? line.find("] ") + 2 : 0);
            EXPECT_EQ(address.find(';'), std::string::npos) << line;
            EXPECT_EQ(countries.count(address.substr(address.rfind(", ") + 2, address.size() - address.rfind(", ") - 3)), 1u)
                << line;
        }
        std::string authors = record.ValueOf("Authors").empty() ? record.ValueOf("Editors") : record.ValueOf("Authors");
        std::vector<std::string> names = ValuesUnder(block, record.ValueOf("Authors").empty() ? "BE" : "AU");
        std::vector<std::string> entries;
        std::string decoded = S(DecodeEntities(T(authors)));  // split once decoded: "Micha&lstrok; (3)"
        for (std::size_t at = 0; at <= decoded.size();) {
            std::size_t end = decoded.find("; ", at);
            entries.push_back(decoded.substr(at, end - at));
            at = end == std::string::npos ? decoded.size() + 1 : end + 2;
        }
        ASSERT_EQ(names.size(), entries.size());
        if (!record.ValueOf("Authors").empty()) {
            EXPECT_EQ(ValuesUnder(block, "AF"), names);
        }
        for (std::size_t i = 0; i < entries.size(); ++i) {
            auto [name, numbers] = NameAndNumbers(entries[i]);
            EXPECT_EQ(names[i], name);
            if (record.ValueOf("Authors").empty()) continue;  // editors are linked to no address
            for (int number : numbers) {
                ASSERT_LE(static_cast<std::size_t>(number), c1.size()) << name;
                const std::string& line = c1[static_cast<std::size_t>(number - 1)];
                std::string bracket = line.substr(1, line.find("] ") - 1);
                EXPECT_NE(("; " + bracket + "; ").find("; " + name + "; "), std::string::npos) << name << " in " << line;
            }
        }
    }
}

#endif

}  // namespace
}  // namespace ruvuvov1
