// Times both exports on generated EI exports, beside the I/O floor of the same
// run: reading the input files and writing a file of the output's size.
// Each measurement runs in a child process, so that its peak memory is its own.
#include "excel/excel_export.h"
#include "text/files.h"
#include "wos/wos_export.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

using namespace ruvuvov1;
namespace fs = std::filesystem;

namespace {

// A small deterministic generator, so that every run measures the same input.
struct Words {
    unsigned long long state = 88172645463325252ULL;
    unsigned Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<unsigned>(state >> 32);
    }
    std::string Word() {
        static const char* kWords[] = {"graphene", "catalyst", "network", "deep", "learning", "bearing", "fault",
                                       "signal", "storage", "query", "spatial", "model", "thermal", "stress",
                                       "alloy", "sensor", "control", "adaptive", "optimal", "energy", "data"};
        return kWords[Next() % (sizeof kWords / sizeof *kWords)];
    }
    std::string Sentence(int words) {
        std::string s;
        for (int i = 0; i < words; ++i) s += (i ? " " : "") + Word();
        return s;
    }
    std::string Name() {
        static const char* kFamily[] = {"Zhang", "Li", "Wang", "Liu", "Chen", "Yang", "Zhao", "Huang", "Smith"};
        static const char* kGiven[] = {"Wei", "Ming", "Fang", "Jie", "Lei", "Yan", "Hao", "Qin", "John"};
        return std::string(kFamily[Next() % 9]) + ", " + kGiven[Next() % 9];
    }
};

std::string Record(Words& w, long long n) {
    std::string authors, affiliations;
    int authorCount = 10 + static_cast<int>(w.Next() % 21), placeCount = 1 + static_cast<int>(w.Next() % 5);
    for (int a = 0; a < authorCount; ++a)
        authors += (a ? "; " : "") + w.Name() + " (" + std::to_string(1 + a % placeCount) + ")";
    for (int p = 1; p <= placeCount; ++p)
        affiliations += (p > 1 ? "; (" : "(") + std::to_string(p) + ") School of " + w.Sentence(3) +
                        ", University " + std::to_string(w.Next() % 100) + ", City 1000" + std::to_string(p) +
                        ", China";
    std::string r;
    auto line = [&r](const char* label, const std::string& value) { r += label + value + "\r\n"; };
    r += "<RECORD " + std::to_string(n) + ">\r\n";
    line("Accession number:", std::to_string(20100000000000LL + n));
    line("Title:", w.Sentence(10) + " of H<inf>2</inf>O");
    line("Authors:", authors);
    line("Author affiliation:", affiliations);
    line("Corresponding author:", w.Name() + "(someone@example.edu.cn)");
    line("Corr. author affiliation:", "School of " + w.Sentence(3) + ", China");
    line("Source title:", "Journal of " + w.Sentence(3));
    line("Abbreviated source title:", "J " + w.Sentence(2));
    line("Volume:", std::to_string(w.Next() % 300));
    line("Issue:", std::to_string(w.Next() % 12));
    line("Issue date:", "May 2019");
    line("Publication year:", "2019");
    line("Pages:", "101-110");
    line("Language:", "English");
    line("ISSN:", "0378" + std::to_string(1000 + w.Next() % 9000));
    line("Document type:", "Journal article (JA)");
    line("Publisher:", "Elsevier Ltd");
    line("Abstract:", w.Sentence(180) + ". (c) 2019 Elsevier Ltd. All rights reserved.");
    line("Number of references:", std::to_string(w.Next() % 80));
    line("Main heading:", w.Sentence(2));
    line("Controlled terms:", w.Sentence(2) + " - " + w.Sentence(1) + " - " + w.Sentence(2));
    line("Uncontrolled terms:", w.Sentence(2) + " - " + w.Sentence(2) + " - Real-time " + w.Word());
    line("Classification code:", "461.4 Ergonomics - 601.2 Machine Components");
    line("DOI:", "10.1016/j.test.2019." + std::to_string(n));
    line("Database:", "Compendex");
    r += "\r\n";
    return r;
}

// Writes `records` records into files of at most `perFile` records each.
std::uintmax_t Generate(const fs::path& folder, long long records, long long perFile = 1000) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    Words w;
    std::uintmax_t total = 0;
    for (long long first = 1, file = 1; first <= records; first += perFile, ++file) {
        std::string text;
        for (long long n = first; n < first + perFile && n <= records; ++n) text += Record(w, n);
        char name[32];
        std::snprintf(name, sizeof name, "export-%03lld.txt", file);
        std::ofstream(folder / name, std::ios::binary) << text;
        total += text.size();
    }
    return total;
}

struct Measure {
    double seconds = 0;
    double peakMb = 0;
};

// Runs `work` in a child; its time comes through a pipe, its peak memory from wait4.
template <typename Work>
Measure InChild(Work work) {
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        auto start = std::chrono::steady_clock::now();
        bool ok = work();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (write(fds[1], &seconds, sizeof seconds) != sizeof seconds) _exit(3);
        _exit(ok ? 0 : 1);
    }
    close(fds[1]);
    Measure m;
    if (read(fds[0], &m.seconds, sizeof m.seconds) != sizeof m.seconds) m.seconds = -1;
    close(fds[0]);
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "a measured run failed\n";
        std::exit(1);
    }
    m.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return m;
}

// The best time and the highest peak of `runs` runs, each on the folder
// without the outputs of the run before.
template <typename Work>
Measure Best(int runs, const fs::path& folder, Work work) {
    Measure best{1e300, 0};
    for (int i = 0; i < runs; ++i) {
        fs::remove(folder / "EI.txt");
        fs::remove(folder / "EI.xlsx");
        Measure m = InChild(work);
        best.seconds = std::min(best.seconds, m.seconds);
        best.peakMb = std::max(best.peakMb, m.peakMb);
    }
    return best;
}

// Reads every export and writes `outputBytes` bytes, as the export must at least do.
bool IoFloor(const fs::path& folder, std::uintmax_t outputBytes) {
    Error error;
    std::string bytes;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".txt" && entry.path().filename() != "EI.txt")
            if (ReadWholeFile(entry.path(), bytes)) return false;
    Folder opened;
    ReplacementFile file;
    if (opened.Open(folder) || file.Open(opened, "floor.out")) return false;
    std::string block(1 << 20, 'x');
    for (std::uintmax_t left = outputBytes; left > 0;) {
        std::size_t n = static_cast<std::size_t>(std::min<std::uintmax_t>(left, block.size()));
        if (file.Write(std::string_view(block).substr(0, n))) return false;
        left -= n;
    }
    bool ok = !file.Commit();
    fs::remove(folder / "floor.out");
    return ok;
}

void Report(const char* what, long long records, std::uintmax_t inputBytes, const Measure& m, const Measure& floor) {
    double inputMb = static_cast<double>(inputBytes) / (1024.0 * 1024.0);
    std::printf("%-22s %8lld records  %7.1f MB in  %7.3f s  %9.0f records/s  peak %7.1f MB (%.2fx input)  "
                "%.2fx the I/O floor (%.3f s)\n",
                what, records, inputMb, m.seconds, static_cast<double>(records) / m.seconds, m.peakMb,
                m.peakMb / inputMb, m.seconds / floor.seconds, floor.seconds);
}

// One record whose one field shape grows with `n`, for the growth check.
std::string GrowingRecord(const std::string& shape, long long n) {
    std::string authors, affiliations, terms, abstract = "An abstract.";
    long long authorCount = 3, placeCount = 1;
    if (shape == "many authors") authorCount = n;
    if (shape == "many affiliation markers") authorCount = placeCount = n;
    for (long long a = 0; a < authorCount; ++a)
        authors += (a ? "; Author" : "Author") + std::to_string(a) + ", A. (" + std::to_string(1 + a % placeCount) + ")";
    for (long long p = 1; p <= placeCount; ++p)
        affiliations += (p > 1 ? "; (" : "(") + std::to_string(p) + ") Lab " + std::to_string(p) + ", Town";
    for (long long t = 0; t < (shape == "many terms" ? n : 3); ++t) terms += (t ? " - Term " : "Term ") + std::to_string(t);
    if (shape == "long values") abstract = std::string(static_cast<std::size_t>(n), 'a');
    return "<RECORD 1>\r\nAccession number:1\r\nTitle:T\r\nAuthors:" + authors + "\r\nAuthor affiliation:" +
           affiliations + "\r\nAbstract:" + abstract + "\r\nControlled terms:" + terms + "\r\n";
}

// The folder of one growth-check input: one record of that shape, or n
// ordinary records.
void GenerateShape(const fs::path& folder, const std::string& shape, long long n) {
    if (shape == "many records") {
        Generate(folder, n);
        return;
    }
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "a.txt", std::ios::binary) << GrowingRecord(shape, n);
}

// For each field shape: the time at 8x the size over 8 times the time at 1x.
// Linear work gives about 1; a step that grows faster shows well above it.
void GrowthCheck(const fs::path& root, const AnsiCodec& codec) {
    struct Shape {
        const char* name;
        long long size;
    };
    const Shape shapes[] = {{"many authors", 20000},  {"many affiliation markers", 20000}, {"many terms", 100000},
                            {"long values", 4 << 20}, {"many records", 2000}};
    std::printf("\nGrowth check: the time at 8x the size / (8 x the time at 1x), best of three\n");
    for (const Shape& shape : shapes) {
        double seconds[2];
        for (int k = 0; k < 2; ++k) {
            fs::path folder = root / "growth";
            GenerateShape(folder, shape.name, shape.size * (k ? 8 : 1));
            seconds[k] = Best(3, folder, [&] { return !WosExport::Export(folder, codec).error; }).seconds;
            fs::remove_all(folder);
        }
        std::printf("  %-26s %9lld -> %9lld  %7.3f s -> %7.3f s  ratio %.2f\n", shape.name, shape.size, shape.size * 8,
                    seconds[0], seconds[1], seconds[1] / (8 * seconds[0]));
    }
}

void Run(const fs::path& root, long long records, bool text, long long perFile = 2000) {
    fs::path folder = root / std::to_string(records);
    std::uintmax_t input = Generate(folder, records, perFile);
    AnsiCodec codec = [] {
        Error error;
        return *AnsiCodec::Named("UTF-8", error);
    }();
    if (text) {
        Measure wos = Best(5, folder, [&] { return !WosExport::Export(folder, codec).error; });
        std::uintmax_t output = fs::file_size(folder / "EI.txt");
        Measure floor = Best(5, folder, [&] { return IoFloor(folder, output); });
        Report("text export (EI.txt)", records, input, wos, floor);
        // Again with the first run's EI.txt in the folder, which the reader leaves out.
        if (!WosExport::Export(folder, codec).error) {
            Measure again{1e300, 0};
            for (int i = 0; i < 5; ++i) {
                Measure m = InChild([&] { return !WosExport::Export(folder, codec).error; });
                again.seconds = std::min(again.seconds, m.seconds);
                again.peakMb = std::max(again.peakMb, m.peakMb);
            }
            Report("text export, rerun", records, input, again, floor);
        }
    }
    Measure xlsx = Best(records > 20000 ? 1 : 5, folder, [&] { return !ExcelExport::Export(folder, codec).error; });
    std::uintmax_t output = fs::file_size(folder / "EI.xlsx");
    Measure floor = Best(5, folder, [&] { return IoFloor(folder, output); });
    Report("workbook (EI.xlsx)", records, input, xlsx, floor);
    fs::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--generate") {  // only the input, for profiling
        std::printf("%ju bytes\n", Generate(argv[2], std::atoll(argv[3])));
        return 0;
    }
    fs::path root = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "ruvuvov1-bench";
    std::printf("Generated EI exports in %s; best of five runs (one for the workbook of 100000), peak memory of the run.\n",
                root.c_str());
    Run(root, 15000, true);
    Run(root, 100000, false);
    std::printf("\nThe same 100000 records in one file: memory follows the record, not the file.\n");
    Run(root, 100000, true, 100000);
    GrowthCheck(root, [] {
        Error error;
        return *AnsiCodec::Named("UTF-8", error);
    }());
    fs::remove_all(root);
    return 0;
}
