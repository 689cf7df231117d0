#include "export/workbook_export.h"

#include "ei/entities.h"
#include "excel/saved_workbook.h"
#include "excel/sheet_xml.h"
#include "platform/files.h"
#include "test_folder.h"
#include "wos_files.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace ruvuvov1 {
namespace {

using testing::CrLfLines;
using testing::TestFolder;
namespace fs = std::filesystem;

#ifndef _WIN32  // the reader is Python on the Linux side
// The workbook as a real xlsx reader sees it.
struct Sheet {
    std::string dimensions, layout;
    std::vector<double> widths;
    std::map<std::pair<int, int>, std::string> cells;  // "type:value"
    std::string At(int row, int column) const {
        auto it = cells.find({row, column});
        return it == cells.end() ? "(empty)" : it->second;
    }
};

Sheet ReadBack(const std::filesystem::path& workbook) {
    std::string command = "/usr/bin/python3 " RUVUVOV1_XLSX_READER " '" + workbook.string() + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    char buffer[65536];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) output.append(buffer, got);
    Sheet sheet;
    std::size_t from = 0, end = output.find('\n');
    sheet.dimensions = output.substr(0, end);
    from = end + 1;
    end = output.find('\n', from);
    sheet.layout = output.substr(from, end - from);
    from = end + 1 + std::string("widths=").size();
    end = output.find('\n', from);
    std::istringstream widths(output.substr(from, end - from));
    for (std::string width; std::getline(widths, width, ',');) sheet.widths.push_back(std::stod(width));
    for (from = end + 1; from < output.size(); from = end + 1) {
        end = output.find('\n', from);
        std::string line = output.substr(from, end - from);
        std::size_t a = line.find('\t'), b = line.find('\t', a + 1), c = line.find('\t', b + 1);
        sheet.cells[{std::stoi(line.substr(0, a)), std::stoi(line.substr(a + 1, b - a - 1))}] =
            line.substr(b + 1, c - b - 1) + ":" + line.substr(c + 1);
    }
    return sheet;
}

#endif

// Each cell's XML as the workbook library writes it, for values that take
// the plain path and values that take the careful one.
TEST(SheetXml, EachValueAsTheLibraryWritesIt) {
    struct Case {
        const char* value;
        const char* xml;  // between <is> and </is>
    };
    const Case cases[] = {
        {"Plain text here", "<t>Plain text here</t>"},
        {"12345678&<>", "<t>12345678&amp;&lt;&gt;</t>"},
        {" leading", "<t xml:space=\"preserve\"> leading</t>"},
        {"tab\tthen line\n", "<t xml:space=\"preserve\">tab\tthen line\n</t>"},
        {"x_x0041_ and x_y", "<t>x_x005F_x0041_ and x_y</t>"},
        {"\x01" "control\x1F", "<t>_x0001_control_x001F_</t>"},
        {"Caf\xC3\xA9 au lait", "<t>Caf\xC3\xA9 au lait</t>"},
        {"\xE4\xB8\xAD\xE6\x96\x87", "<t>\xE4\xB8\xAD\xE6\x96\x87</t>"},
    };
    for (const Case& c : cases) {
        Text value = testing::T(c.value);
        std::string xml;
        long long cut = 0;
        ASSERT_TRUE(SheetXml::AppendRow(7, {{28, value}}, xml, cut)) << c.value;
        EXPECT_EQ(xml, std::string("<row r=\"7\"><c r=\"AB7\" t=\"inlineStr\"><is>") + c.xml + "</is></c></row>")
            << c.value;
    }
    std::string xml;
    long long cut = 0;
    EXPECT_FALSE(SheetXml::AppendRow(3, {{1, u""}, {2, u""}}, xml, cut));
    EXPECT_EQ(xml, "");
    Text longValue(SheetXml::kCellCharacters + 5, u'a');
    ASSERT_TRUE(SheetXml::AppendRow(3, {{1, u""}, {2, longValue}}, xml, cut));
    EXPECT_EQ(cut, 1);
    EXPECT_EQ(xml, "<row r=\"3\"><c r=\"B3\" t=\"inlineStr\"><is><t>" + std::string(SheetXml::kCellCharacters, 'a') +
                       "</t></is></c></row>");
}

ExportResult ExportXlsx(const TestFolder& folder) { return ExcelExport::Export(folder.Path(), testing::Utf8Codec()); }

#ifndef _WIN32  // needs POSIX: see the Windows tests
TEST(ExcelExport, OneRowPerRecordUnderTheHeaderRow) {
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Accession number: 2012001", "Title:=1+1", "Authors:-5",
                                     "<RECORD 2>", "Accession number:2012002", "Title:@SUM(A1)", "Database: Compendex",
                                     "<RECORD 3>", "Title:+中文 &eacute;"}));
    ExportResult result = ExportXlsx(folder);
    ASSERT_FALSE(result.error) << Message(result.error);
    EXPECT_EQ(result.written, folder.Path() / "EI.xlsx");
    EXPECT_EQ(result.records, 3);

    Sheet sheet = ReadBack(result.written);
    EXPECT_EQ(sheet.dimensions, "sheets=1 rows=4 columns=35");
    const char* header[] = {"Accession number", "Title", "Authors", "Author affiliation", "Corresponding author",
                            "Corr. author affiliation", "Source title"};
    for (int c = 1; c <= 7; ++c) EXPECT_EQ(sheet.At(1, c), std::string("s:") + header[c - 1]);
    EXPECT_EQ(sheet.At(1, 20), "s:ISBN-10");
    EXPECT_EQ(sheet.At(1, 34), "s:DOI");
    EXPECT_EQ(sheet.At(1, 35), "s:Database");

    EXPECT_EQ(sheet.At(2, 1), "s:2012001");  // values lose the spaces around them
    EXPECT_EQ(sheet.At(2, 2), "s:=1+1");
    EXPECT_EQ(sheet.At(2, 3), "s:-5");
    EXPECT_EQ(sheet.At(2, 4), "(empty)");
    EXPECT_EQ(sheet.At(3, 1), "s:2012002");
    EXPECT_EQ(sheet.At(3, 2), "s:@SUM(A1)");
    EXPECT_EQ(sheet.At(3, 35), "s:Compendex");
    EXPECT_EQ(sheet.At(4, 2), "s:+中文 é");
    EXPECT_EQ(sheet.cells.size(), 35u + 7u);
}
#endif

#ifndef _WIN32  // needs POSIX: see the Windows tests
// Beside Web of Science files, every record keeps its row, and the column
// after the fields names the paper's UT in them; later fields come after it.
TEST(ExcelExport, BesideWosFilesEachRowNamesItsPapersUt) {
    TestFolder folder;
    testing::WriteFolder(folder);
    folder.Write("later.txt", CrLfLines({"<RECORD 1>", "Accession number:20990000000001", "Title:Later", "Sponsor:NSF"}));
    ExportResult result = ExportXlsx(folder);
    ASSERT_FALSE(result.error) << Message(result.error);
    EXPECT_EQ(result.records, 4);
    std::string notes = Notes(result);
    EXPECT_EQ(notes.substr(0, notes.find('\n')),
              "2 EI records are papers of the Web of Science files in the folder (1 by DOI, 1 by title, year, first "
              "author and first page or article number): the workbook's column \"WOS UT\" names the Web of Science "
              "record of each.");
    Sheet sheet = ReadBack(result.written);
    EXPECT_EQ(sheet.dimensions, "sheets=1 rows=5 columns=38");
    EXPECT_EQ(sheet.At(1, 36), "s:WOS UT");
    EXPECT_EQ(sheet.At(1, 37), "s:Funding details");
    EXPECT_EQ(sheet.At(1, 38), "s:Sponsor");
    EXPECT_EQ(sheet.At(2, 36), "s:WOS:000462345600001");
    EXPECT_EQ(sheet.At(3, 36), "s:WOS:000512345600002");
    EXPECT_EQ(sheet.At(4, 36), "(empty)");
    EXPECT_EQ(sheet.At(5, 38), "s:NSF");
}
#endif

#ifndef _WIN32  // needs POSIX: see the Windows tests
// Nothing lost: every value of every labelled line of the examples (a
// basket and a single-record download, Compendex and Inspec records, labels
// past the known ones) is a cell of its record's row, references decoded.
TEST(ExcelExport, TheExamplesGiveEveryValueOfEveryLine) {
    TestFolder folder;
    for (const auto& example : fs::directory_iterator(RUVUVOV1_EXAMPLES))
        fs::copy_file(example.path(), folder.Path() / example.path().filename());
    ExportResult result = ExportXlsx(folder);
    ASSERT_FALSE(result.error) << Message(result.error);
    Sheet sheet = ReadBack(result.written);
    std::map<std::string, int> rowOf;
    for (const auto& [at, cell] : sheet.cells)
        if (at.second == 1 && at.first > 1) rowOf[cell.substr(2)] = at.first;
    EXPECT_EQ(rowOf.size(), static_cast<std::size_t>(result.records));
    for (const auto& record : testing::ExportedRecords(folder.Path())) {
        ASSERT_EQ(rowOf.count(record.accessionNumber), 1u) << record.accessionNumber;
        std::set<std::string> row;
        for (const auto& [at, cell] : sheet.cells)
            if (at.first == rowOf[record.accessionNumber]) row.insert(cell);
        for (const auto& [label, value] : record.fields)
            EXPECT_EQ(row.count("s:" + testing::S(DecodeEntities(testing::T(value)))), 1u) << label << ":" << value;
    }
    // Inspec's labels fill the Compendex columns: a publication year for every record.
    for (const auto& [accessionNumber, row] : rowOf) EXPECT_NE(sheet.At(row, 13), "(empty)") << accessionNumber;
}
#endif

#ifndef _WIN32  // needs POSIX: see the Windows tests
// A field given twice is one cell with both values; a line that is no field
// stays in its value's cell, after a line break.
TEST(ExcelExport, EveryLineOfARecordIsInItsRow) {
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:A", "Abstract:first line.", "second line lower.",
                                     "Funding details:X", "Title:B", "Funding details:Y", "Title:C"}));
    ExportResult result = ExportXlsx(folder);
    ASSERT_FALSE(result.error) << Message(result.error);
    EXPECT_EQ(result.repeatedFields, 1);
    Sheet sheet = ReadBack(result.written);
    EXPECT_EQ(sheet.At(2, 2), "s:A; B; C");
    EXPECT_EQ(sheet.At(2, 28), "s:first line.\\nsecond line lower.");  // the reader writes a line break as \\n
    EXPECT_EQ(sheet.At(1, 36), "s:Funding details");
    EXPECT_EQ(sheet.At(2, 36), "s:X; Y");
}
#endif

#ifndef _WIN32  // needs POSIX: see the Windows tests
// More labels than a worksheet has columns: as many as fit, in the order
// they came, and the end message counts the others.
TEST(ExcelExport, LabelsPastTheLastColumnAreCounted) {
    TestFolder folder;
    std::string record = "<RECORD 1>\r\nTitle:T\r\n";
    // Labels are words: «Label ab:», «Label ac:», … in letters for their numbers.
    auto word = [](int n) {
        std::string letters;
        for (; n > 0; n /= 26) letters.insert(letters.begin(), static_cast<char>('a' + n % 26));
        return letters;
    };
    for (int i = 1; i <= 16400; ++i) record += "Label " + word(i) + ":v" + std::to_string(i) + "\r\n";
    folder.Write("a.txt", record);
    ExportResult result = ExportXlsx(folder);
    ASSERT_FALSE(result.error) << Message(result.error);
    EXPECT_EQ(result.labelsWithoutColumn, 16400 - (16384 - 35));
    EXPECT_NE(Notes(result).find("51 labels found no column left (a worksheet has 16384): their values are not in the "
                                 "workbook."),
              std::string::npos);
    Sheet sheet = ReadBack(result.written);
    EXPECT_EQ(sheet.dimensions, "sheets=1 rows=2 columns=16384");
    EXPECT_EQ(sheet.At(1, 16384), "s:Label " + word(16349));
    EXPECT_EQ(sheet.At(2, 16384), "s:v16349");
}
#endif

#ifndef _WIN32  // needs POSIX: see the Windows tests
// The workbook library's scratch files go into the run's own folder, which
// the run removes; a killed run's folder goes with the next run, a live
// run's (it holds its lock) stays.
TEST(ExcelExport, TheLibrarysScratchFilesStayInAFolderOfTheRunsOwn) {
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:A"}));
    testing::LeaveAKilledRun(folder.Path(), "EI.xlsx", testing::RunStep::kLibraryFilesMade);
    Folder opened;
    ASSERT_FALSE(opened.Open(folder.Path()));
    ScratchFolder live;
    ASSERT_FALSE(live.Open(opened, "EI.xlsx"));
    ExportResult result = ExportXlsx(folder);
    ASSERT_FALSE(result.error) << Message(result.error);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{live.Name(), "EI.xlsx", "a.txt"}));
}
#endif

#ifndef _WIN32  // needs POSIX: see the Windows tests
TEST(ExcelExport, TheWorkbookIsReadyToUse) {
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:A", "<RECORD 2>", "<RECORD 3>", "Title:C"}));
    ExportResult result = ExportXlsx(folder);
    ASSERT_FALSE(result.error) << Message(result.error);
    Sheet sheet = ReadBack(result.written);
    EXPECT_EQ(sheet.layout, "freeze=A2 filter=A1:AI3 bold header cells=35");  // the record without fields has no row
    ASSERT_EQ(sheet.widths.size(), 35u);
    EXPECT_GE(sheet.widths[0], 15);  // 14 digits of the accession number, whole
    for (int longText : {2, 3, 4, 28, 31, 32}) {
        EXPECT_GE(sheet.widths[longText - 1], 50) << longText;
        EXPECT_LE(sheet.widths[longText - 1], 62) << longText;
    }
    for (int shortField : {9, 11, 13, 29}) EXPECT_LE(sheet.widths[shortField - 1], 10) << shortField;
}
#endif

TEST(ExcelExport, AFolderWithoutRecordsWritesNothing) {
    TestFolder folder;
    folder.Write("EI.xlsx", "earlier");
    folder.Write("notes.txt", "no records\r\n");
    EXPECT_EQ(ExportXlsx(folder).error.code, ErrorCode::kNoRecords);
    EXPECT_EQ(folder.Read("EI.xlsx"), "earlier");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"EI.xlsx", "notes.txt"}));
}

#ifndef _WIN32  // needs POSIX: see the Windows tests
TEST(ExcelExport, ControlCharactersStayReadable) {
    TestFolder folder;
    folder.Write("a.txt", "<RECORD 1>\r\nTitle:a\x01" "b\tc\rd\r\nAuthors:\xEF\xBF\xBF_x0041_\r\n");
    ExportResult result = ExportXlsx(folder);
    ASSERT_FALSE(result.error) << Message(result.error);
    Sheet sheet = ReadBack(result.written);
    EXPECT_EQ(sheet.dimensions, "sheets=1 rows=2 columns=35");
    // openpyxl shows the "_xHHHH_" escapes that Excel and LibreOffice decode.
    EXPECT_EQ(sheet.At(2, 2), "s:a_x0001_b\\tc_x000D_d");
    EXPECT_EQ(sheet.At(2, 3), "s:\uFFFD_x005F_x0041_");
}
#endif

#ifndef _WIN32  // needs POSIX: see the Windows tests
TEST(ExcelExport, UnreadableFilesAreSkippedAndNamed) {
    TestFolder folder;
    std::filesystem::create_symlink("/proc/self/mem", folder.Path() / "a.txt");
    folder.Write("b.txt", CrLfLines({"<RECORD 1>", "Title:B"}));
    ExportResult result = ExportXlsx(folder);
    ASSERT_FALSE(result.error) << Message(result.error);
    EXPECT_EQ(ReadBack(result.written).At(2, 2), "s:B");
    EXPECT_EQ(EndMessage(result), "转换完毕，文件所在位置：" + result.written.string() +
                                      "\n\n1 record was converted.\n\nThese files could not be read and were left "
                                      "out:\nCannot read file " + (folder.Path() / "a.txt").string() +
                                      ": Input/output error");
    // Where it was the only one, no record is found, and the message says why that may be.
    std::filesystem::remove(folder.Path() / "b.txt");
    std::filesystem::remove(folder.Path() / "EI.xlsx");
    EXPECT_EQ(Message(ExportXlsx(folder).error),
              "No EI records were found in " + folder.Path().string() + ", so nothing was written. These files could "
              "not be read:\nCannot read file " + (folder.Path() / "a.txt").string() + ": Input/output error");
}
#endif

#ifndef _WIN32  // needs POSIX: see the Windows tests
TEST(ExcelExport, OverlongValuesAreCutToACell) {
    TestFolder folder;
    std::string longTitle(40000, 'x');
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:" + longTitle, "Abstract:" + longTitle}));
    ExportResult result = ExportXlsx(folder);
    ASSERT_FALSE(result.error) << Message(result.error);
    EXPECT_EQ(Notes(result), "1 record was converted.\n\n2 values were longer than a cell holds (32767 characters) "
                             "and were cut to fit.");
    EXPECT_EQ(ReadBack(result.written).At(2, 2), "s:" + std::string(32767, 'x'));
}
#endif

TEST(ExcelExport, FailuresLeaveTheEarlierWorkbookAndNoOtherFile) {
    TestFolder folder;
    std::filesystem::create_directory(folder.Path() / "EI.xlsx");
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:A"}));
    ExportResult inTheWay = ExportXlsx(folder);
    EXPECT_EQ(Message(inTheWay.error),
              "Cannot write file " + (folder.Path() / "EI.xlsx").string() + ": Is a directory");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"EI.xlsx", "a.txt"}));
    std::filesystem::remove(folder.Path() / "EI.xlsx");

    folder.Write("EI.xlsx", "earlier");
    std::string rows;
    for (int i = 0; i < 1048576; ++i) rows += "<RECORD\r\nTitle:x\r\n";  // the 1048576th record needs row 1048577
    folder.Write("a.txt", rows);
    ExportResult tooMany = ExportXlsx(folder);
    EXPECT_EQ(Message(tooMany.error), "Cannot save workbook " + (folder.Path() / "EI.xlsx").string() +
                                          ": record number 1048576 needs a row past the worksheet's limit of "
                                          "1048576 rows");
    EXPECT_EQ(folder.Read("EI.xlsx"), "earlier");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"EI.xlsx", "a.txt"}));
}

// The check of the workbook library's package: every part whole, every XML part well formed.
Error CheckFile(const fs::path& path, std::string* sheet = nullptr) {
    InputFile file;
    std::vector<Zip::Entry> entries;
    std::string xml;
    if (Error error = file.Open(path)) return error;
    Error error = CheckPackage(file, path, entries, xml);
    if (sheet) *sheet = xml;
    return error;
}

TEST(SavedWorkbook, OnlyAWholeWorkbookPassesTheCheck) {
    TestFolder folder;
    folder.Write("a.txt", CrLfLines({"<RECORD 1>", "Title:A", "<RECORD 2>", "<RECORD 3>", "Title:C"}));
    ExportResult result = ExportXlsx(folder);
    ASSERT_FALSE(result.error) << Message(result.error);
    std::string sheet;
    EXPECT_FALSE(CheckFile(result.written, &sheet));
    EXPECT_EQ(std::count(sheet.begin(), sheet.end(), 'w') > 0, true);
    EXPECT_NE(sheet.find("<dimension ref=\"A1:AI3\"/>"), std::string::npos);  // the header and two rows

    std::string bytes = folder.Read("EI.xlsx");
    folder.Write("cut.xlsx", bytes.substr(0, bytes.size() / 2));
    EXPECT_EQ(CheckFile(folder.Path() / "cut.xlsx").code, ErrorCode::kIncompleteWorkbook);
    std::string damaged = bytes;
    damaged[damaged.size() / 3] ^= 0x55;  // inside a compressed part
    folder.Write("damaged.xlsx", damaged);
    EXPECT_EQ(CheckFile(folder.Path() / "damaged.xlsx").code, ErrorCode::kIncompleteWorkbook);
}

#ifndef _WIN32  // needs POSIX: see the Windows tests
TEST(ExcelExport, CellsHoldWhatTheValueHolds) {
    TestFolder folder;
    std::string nearLimit = std::string(32760, 'x') + "_x0041_";  // stored with its "_" escaped: 32773
    folder.Write("a.txt", "<RECORD 1>\r\nTitle:a" + std::string(1, '\0') + "b\r\nAbstract:" + nearLimit + "\r\n" +
                              "Classification code:" + std::string(32754, 'y') + "_x0041_\r\n");
    ExportResult result = ExportXlsx(folder);
    ASSERT_FALSE(result.error) << Message(result.error);
    EXPECT_EQ(result.cutCells, 1);
    Sheet sheet = ReadBack(result.written);
    EXPECT_EQ(sheet.At(2, 2), "s:a\uFFFDb");
    EXPECT_EQ(sheet.At(2, 28), "s:" + std::string(32760, 'x'));  // cut before the escape, not inside it
    EXPECT_EQ(sheet.At(2, 33), "s:" + std::string(32754, 'y') + "_x005F_x0041_");
}
#endif

}  // namespace
}  // namespace ruvuvov1
