// Times both exports on generated EI exports, each beside its floor: for the
// text, copying the inputs into one file and syncing it; for the workbook,
// zlib at level 6 alone on the same sheet XML. Then the peak memory for one
// huge value, and how the time grows with the shapes of a record.
// Each measurement runs in a child process, so that its peak memory is its own.
#include "export/text_export.h"
#include "export/workbook_export.h"
#include "platform/files.h"

#include "excel/saved_workbook.h"
#include "excel/zip_archive.h"
#include "platform/ordered_work.h"
#include "platform/threads.h"

#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <zlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

// Every heap allocation of the process, counted at glibc's malloc itself,
// so that the C++ library's, ICU's and the program's own all count: the
// exports' steady state should make next to none per record.
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* block, std::size_t size);
namespace {
std::atomic<long long> allocations{0};
}
extern "C" void* malloc(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}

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
        if (script == Script::kAccented && Next() % 3 == 0) {
            static const char* kAccented[] = {"Müller, Jürgen", "García, José Luis", "Nguyễn, Văn", "Kowalski, Łukasz",
                                              "Dvořák, Jiří", "Bjørnstad, Åse", "Öztürk, Çağrı", "Straße, Zoë"};
            return kAccented[Next() % 8];
        }
        if (script == Script::kChinese && Next() % 3 == 0) {
            static const char* kChinese[] = {"王伟", "李明", "张静", "刘洋", "陈杰", "杨帆", "赵磊", "黄海"};
            return kChinese[Next() % 8];
        }
        return std::string(kFamily[Next() % 9]) + ", " + kGiven[Next() % 9];
    }

    // The text beyond ASCII that a re-saved export holds: none as EI writes
    // it, accented names, or Chinese names and places.
    enum class Script { kAscii, kAccented, kChinese } script = Script::kAscii;
};

std::string Record(Words& w, long long n) {
    std::string authors, affiliations;
    int authorCount = 10 + static_cast<int>(w.Next() % 21), placeCount = 1 + static_cast<int>(w.Next() % 5);
    for (int a = 0; a < authorCount; ++a)
        authors += (a ? "; " : "") + w.Name() + " (" + std::to_string(1 + a % placeCount) + ")";
    for (int p = 1; p <= placeCount; ++p)
        affiliations += (p > 1 ? "; (" : "(") + std::to_string(p) + ") School of " + w.Sentence(3) +
                        ", University " + std::to_string(w.Next() % 100) +
                        (w.script == Words::Script::kChinese ? ", 北京大学, 北京" : ", City 1000") + std::to_string(p) +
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
    line("Abstract:", w.Sentence(280) + ". (c) 2019 Elsevier Ltd. All rights reserved.");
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

// Writes `records` records into files of at most `perFile` records each;
// re-saved with accented names in UTF-8, or with Chinese ones in GBK.
std::uintmax_t Generate(const fs::path& folder, long long records, long long perFile = 1000,
                        Words::Script script = Words::Script::kAscii) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    Words w;
    w.script = script;
    std::uintmax_t total = 0;
    for (long long first = 1, file = 1; first <= records; first += perFile, ++file) {
        std::string text;
        for (long long n = first; n < first + perFile && n <= records; ++n) text += Record(w, n);
        if (script == Words::Script::kChinese) text = AnsiCodec::ForCodeset("GBK").Encode(AnsiCodec::DecodeUtf8(text));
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
    // The bench's own freed memory goes back first: a child would start with it and count it as its own.
    malloc_trim(0);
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

// The text export's floor: the inputs copied into one file, and the file synced.
bool CatAndSync(const fs::path& folder) {
    std::string bytes, all;
    int out = ::open((folder / "floor.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) return false;
    bool ok = true;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".txt" || entry.path().filename() == "EI.txt") continue;
        if (ReadWholeFile(entry.path(), bytes)) ok = false;
        if (::write(out, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) ok = false;
    }
    ok = ::fsync(out) == 0 && ok;
    ::close(out);
    fs::remove(folder / "floor.out");
    return ok;
}

// The worksheet's XML, inflated from the workbook.
std::string SheetOf(const fs::path& folder) {
    Folder opened;
    InputFile file;
    std::vector<Zip::Entry> entries;
    std::string sheet;
    if (opened.Open(folder) || file.Open(opened, "EI.xlsx")) std::abort();
    Zip::Reader reader(file, folder / "EI.xlsx");
    if (reader.Entries(entries)) std::abort();
    for (const Zip::Entry& entry : entries)
        if (entry.name == kSheetPart && reader.Inflate(entry, [&](std::string_view bytes) { sheet += bytes; })) std::abort();
    return sheet;
}

// The workbook's floor on one core: zlib at level 6 alone on the same sheet XML.
double DeflateSeconds(const std::string& sheet) {
    auto start = std::chrono::steady_clock::now();
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
    std::string out(1 << 20, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(sheet.data()));
    z.avail_in = static_cast<uInt>(sheet.size());
    do {
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, Z_FINISH);
    } while (z.avail_out == 0);
    deflateEnd(&z);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What the read-back check of a saved workbook costs at most: reading the
// whole file back a block at a time, as the check does, and checksumming it.
double ReadBackSeconds(const fs::path& folder) {
    auto start = std::chrono::steady_clock::now();
    InputFile file;
    if (file.Open(folder / "EI.xlsx")) std::abort();
    std::string block;
    uLong crc = crc32(0, nullptr, 0);
    for (std::uint64_t at = 0; at < file.Size(); at += block.size()) {
        if (file.ReadAt(at, 1 << 20, block) || block.empty()) std::abort();
        crc = crc32(crc, reinterpret_cast<const Bytef*>(block.data()), static_cast<uInt>(block.size()));
    }
    volatile uLong kept = crc;
    (void)kept;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

EiExportReader::Options On(unsigned threads) {
    EiExportReader::Options options;
    options.threads = threads;
    return options;
}

AnsiCodec Utf8() {
    Error error;
    return *AnsiCodec::Named("UTF-8", error);
}

bool TextExport(const fs::path& folder, unsigned threads) { return !WosExport::Export(folder, Utf8(), On(threads)).error; }
bool Workbook(const fs::path& folder, unsigned threads) { return !ExcelExport::Export(folder, Utf8(), On(threads)).error; }

void Report(const char* what, long long records, double inputMb, unsigned threads, const Measure& many,
            const Measure& one, const char* floorName, double floor) {
    std::printf("%-10s %6lld records %6.1f MB  %2u threads %7.3f s  1 thread %7.3f s  %s %7.3f s  "
                "ratio %5.2f (1 thread %5.2f)  peak %6.1f MB\n",
                what, records, inputMb, threads, many.seconds, one.seconds, floorName, floor, many.seconds / floor,
                one.seconds / floor, std::max(many.peakMb, one.peakMb));
}

// The allocations one export of `records` records makes, in a child.
long long AllocationsOf(const fs::path& root, long long records, bool text, unsigned threads) {
    fs::path folder = root / ("allocations-" + std::to_string(records));
    Generate(folder, records);
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        long long before = allocations.load();
        bool ok = text ? TextExport(folder, threads) : Workbook(folder, threads);
        long long made = allocations.load() - before;
        if (write(fds[1], &made, sizeof made) != sizeof made) _exit(3);
        _exit(ok ? 0 : 1);
    }
    close(fds[1]);
    long long made = -1;
    if (read(fds[0], &made, sizeof made) != sizeof made) made = -1;
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    fs::remove_all(folder);
    return made;
}

// Allocations per record in the steady state: the difference between two
// sizes of folder, so that what a run makes once drops out.
void AllocationsPerRecord(const fs::path& root) {
    std::printf("\nHeap allocations per record in the steady state (15,000 records less 3,000, counted at malloc)\n");
    for (bool text : {true, false})
        for (unsigned threads : {1u, text ? WosExport::DefaultThreads() : MachineThreads()}) {
            long long small = AllocationsOf(root, 3000, text, threads), large = AllocationsOf(root, 15000, text, threads);
            std::printf("  %-8s %2u thread%s  %6.2f per record (%lld and %lld in all)\n", text ? "text" : "workbook",
                        threads, threads == 1 ? " " : "s", static_cast<double>(large - small) / 12000.0, small, large);
        }
}

// Each export on the threads it takes by default, and on one.
void Run(const fs::path& root, long long records, unsigned threads) {
    fs::path folder = root / std::to_string(records);
    double inputMb = static_cast<double>(Generate(folder, records)) / (1024.0 * 1024.0);
    bool large = records > 20000;

    unsigned textThreads = WosExport::DefaultThreads();
    Measure text = Best(5, folder, [&] { return TextExport(folder, textThreads); });
    Measure textOne = Best(large ? 2 : 3, folder, [&] { return TextExport(folder, 1); });
    Measure cat = Best(5, folder, [&] { return CatAndSync(folder); });
    Report("text", records, inputMb, textThreads, text, textOne, "floor (cat + sync)", cat.seconds);

    Measure book = Best(large ? 2 : 3, folder, [&] { return Workbook(folder, threads); });
    Measure bookOne = Best(1, folder, [&] { return Workbook(folder, 1); });
    if (!Workbook(folder, threads)) std::exit(1);
    double deflate = DeflateSeconds(SheetOf(folder));
    double readBack = ReadBackSeconds(folder);
    Report("workbook", records, inputMb, threads, book, bookOne, "floor (zlib 6 alone)", deflate);
    std::printf("%-10s read-back check at most %.3f s: %.1f%% of the export\n", "", readBack,
                100 * readBack / book.seconds);
    fs::remove_all(folder);
}

// A Web of Science file (savedrecs.txt) of `papers` papers: every other one
// has the DOI of the EI record of the same number, the rest only WOS holds.
std::uintmax_t GenerateWosFile(const fs::path& file, long long papers) {
    Words w;
    std::string text = "\xEF\xBB\xBF" "FN Clarivate Analytics Web of Science\nVR 1.0\n";
    for (long long n = 1; n <= papers; ++n) {
        int authorCount = 10 + static_cast<int>(w.Next() % 21);
        std::vector<std::string> full;
        for (int a = 0; a < authorCount; ++a) full.push_back(w.Name());
        auto group = [&](const char* tag, bool initials) {
            for (int a = 0; a < authorCount; ++a) {
                std::string name = full[static_cast<std::size_t>(a)];
                if (initials) name = name.substr(0, name.find(',') + 3);
                text += (a ? "   " : tag) + name + "\n";
            }
        };
        text += "PT J\n";
        group("AU ", true);
        group("AF ", false);
        text += "TI " + w.Sentence(10) + " of H2O\nSO JOURNAL OF " + w.Sentence(3) + "\nLA English\nDT Article\n";
        text += "AB " + w.Sentence(280) + ".\n";
        std::string university = std::to_string(w.Next() % 100);
        text += "C1 [" + full[0] + "; " + full[1] + "] Univ " + university + ", Sch " + w.Sentence(3) +
                ", City 10001, Peoples R China.\n";
        text += "C3 University " + university + "\nPY 2019\nBP 101\nEP 110\n";
        text += "DI " + (n % 2 ? "10.1016/j.test.2019." + std::to_string(n) : "10.1000/wos." + std::to_string(n)) + "\n";
        char ut[32];
        std::snprintf(ut, sizeof ut, "WOS:%015lld", 500000000000LL + n);
        text += std::string("UT ") + ut + "\nER\n\n";
    }
    text += "EF\n";
    std::ofstream(file, std::ios::binary) << text;
    return text.size();
}

// The text export beside a WOS file as large as the exports, to the export
// without it: the EI records read per second, with the papers the file holds
// left out and with every record kept. On the threads the window and the
// tool take; the three runs take turns, so that a slower spell of the
// machine weighs on each alike.
void BesideWosFiles(const fs::path& root) {
    constexpr long long kRecords = 15000;
    constexpr int kRounds = 7;
    fs::path folder = root / "beside-wos";
    double exportMb = static_cast<double>(Generate(folder, kRecords)) / (1024.0 * 1024.0);
    // Put aside under a name the export does not read, between the runs beside it.
    fs::path wos = folder / "savedrecs.txt", aside = folder / "savedrecs.aside";
    double wosMb = static_cast<double>(GenerateWosFile(aside, kRecords)) / (1024.0 * 1024.0);
    auto text = [&](bool allRecords) {
        return [&folder, allRecords] {
            return !WosExport::ExportInCodePage(folder, Utf8(), Utf8(), {}, allRecords).error;
        };
    };
    Measure alone{1e300, 0}, beside{1e300, 0}, besideAll{1e300, 0};
    auto fold = [](Measure& best, const Measure& m) {
        best.seconds = std::min(best.seconds, m.seconds);
        best.peakMb = std::max(best.peakMb, m.peakMb);
    };
    for (int round = 0; round < kRounds; ++round) {
        fold(alone, Best(1, folder, text(false)));
        fs::rename(aside, wos);
        fold(beside, Best(1, folder, text(false)));
        fold(besideAll, Best(1, folder, text(true)));
        fs::rename(wos, aside);
    }
    std::printf("\nThe text export beside a WOS file (%lld records, %.1f MB of exports, %.1f MB of WOS file, half its "
                "papers the exports', the default threads: %u reading, %u building once all are held; best of %d)\n",
                kRecords, exportMb, wosMb, WosExport::DefaultThreads(), MachineThreads(), kRounds);
    auto line = [&](const char* what, const Measure& m) {
        std::printf("  %-34s %7.3f s  %8.0f records/s  %4.2fx the time alone  peak %6.1f MB\n", what, m.seconds,
                    static_cast<double>(kRecords) / m.seconds, m.seconds / alone.seconds, m.peakMb);
    };
    line("without the WOS file", alone);
    line("beside it, its papers left out", beside);
    line("beside it, every record kept", besideAll);
    fs::remove_all(folder);
}

// The first `cores` of the cores this process may run on, for the calling
// process alone: the exports then take the threads such a machine gives them.
void OnCores(unsigned cores) {
    cpu_set_t all, chosen;
    CPU_ZERO(&chosen);
    if (sched_getaffinity(0, sizeof all, &all) != 0) std::abort();
    for (int cpu = 0; cpu < CPU_SETSIZE && static_cast<unsigned>(CPU_COUNT(&chosen)) < cores; ++cpu)
        if (CPU_ISSET(cpu, &all)) CPU_SET(cpu, &chosen);
    if (sched_setaffinity(0, sizeof chosen, &chosen) != 0) std::abort();
}

// The text export on 1, 2, 4 and all cores, alone and beside a WOS file as
// large as its exports, each against the floor of all the bytes it reads:
// cat + sync of the exports, and of the exports and the WOS file. The runs
// take turns, so that a slower spell of the machine weighs on each alike.
void OnEveryCoreCount(const fs::path& root) {
    constexpr int kRounds = 5;
    std::vector<unsigned> counts{1, 2, 4};
    if (UsableCores() > 4) counts.push_back(UsableCores());
    std::printf("\nThe text export on 1, 2, 4 and all cores against the floor of all the bytes read (cat + sync); "
                "the threads as the machine gives them; best of %d\n", kRounds);
    for (long long records : {15000LL, 100000LL}) {
        fs::path folder = root / ("cores-" + std::to_string(records));
        double exportMb = static_cast<double>(Generate(folder, records)) / (1024.0 * 1024.0);
        fs::path wos = folder / "savedrecs.txt", aside = folder / "savedrecs.aside";
        bool beside = records <= 15000;  // a WOS file as large as the exports, held beside them
        double wosMb = beside ? static_cast<double>(GenerateWosFile(aside, records)) / (1024.0 * 1024.0) : 0;
        std::vector<Measure> alone(counts.size(), {1e300, 0}), besides(counts.size(), {1e300, 0});
        Measure floorAlone{1e300, 0}, floorBeside{1e300, 0};
        auto fold = [](Measure& best, const Measure& m) {
            best.seconds = std::min(best.seconds, m.seconds);
            best.peakMb = std::max(best.peakMb, m.peakMb);
        };
        auto text = [&folder](unsigned cores) {
            return [&folder, cores] {
                OnCores(cores);
                return !WosExport::Export(folder, Utf8()).error;
            };
        };
        for (int round = 0; round < kRounds; ++round) {
            fold(floorAlone, Best(1, folder, [&] { return CatAndSync(folder); }));
            for (std::size_t c = 0; c < counts.size(); ++c) fold(alone[c], Best(1, folder, text(counts[c])));
            if (!beside) continue;
            fs::rename(aside, wos);
            fold(floorBeside, Best(1, folder, [&] { return CatAndSync(folder); }));
            for (std::size_t c = 0; c < counts.size(); ++c) fold(besides[c], Best(1, folder, text(counts[c])));
            fs::rename(wos, aside);
        }
        std::printf("  %lld records, %.1f MB of exports: floor %.3f s\n", records, exportMb, floorAlone.seconds);
        for (std::size_t c = 0; c < counts.size(); ++c)
            std::printf("    alone      %2u core%s %7.3f s  %5.2fx the floor  peak %6.1f MB\n", counts[c],
                        counts[c] == 1 ? " " : "s", alone[c].seconds, alone[c].seconds / floorAlone.seconds,
                        alone[c].peakMb);
        if (!beside) continue;
        std::printf("  beside a WOS file of %.1f MB holding half their papers: floor %.3f s\n", wosMb,
                    floorBeside.seconds);
        for (std::size_t c = 0; c < counts.size(); ++c)
            std::printf("    beside it  %2u core%s %7.3f s  %5.2fx the floor  %5.2fx the time alone  peak %6.1f MB\n",
                        counts[c], counts[c] == 1 ? " " : "s", besides[c].seconds,
                        besides[c].seconds / floorBeside.seconds, besides[c].seconds / alone[c].seconds,
                        besides[c].peakMb);
        fs::remove_all(folder);
    }
}

// The plain text's records of `from` as the service's CSV downloads, a file
// for each: every cell quoted, a «"» of a value as «'», the affiliations
// separated by their markers alone.
std::uintmax_t AsCsv(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::create_directories(to);
    std::vector<int> columns;
    for (int field = 1; field < kKnownFieldEnd; ++field) columns.push_back(field);
    std::string header;
    for (int field : columns) header += AnsiCodec::EncodeUtf8(ReplaceAll(LabelOf(field), u":", u"")) + ",";
    header += "Data Provider\r\n";
    std::uintmax_t total = 0;
    for (const auto& entry : fs::directory_iterator(from)) {
        if (entry.path().extension() != ".txt" || entry.path().filename() == "EI.txt") continue;
        std::string csv = header;
        EiExportReader::Options one;
        one.threads = 1;
        std::string bytes;
        if (ReadWholeFile(entry.path(), bytes)) std::abort();
        EiExportReader::ReadBytes(bytes, Utf8(), [&](const ruvuvov1::Record& record) {
            for (int field : columns) {
                std::string value = AnsiCodec::EncodeUtf8(record[field]);
                if (field == kAuthorAffiliation)
                    for (std::size_t at = value.find("; ("); at != std::string::npos; at = value.find("; (", at)) value.erase(at, 1);
                std::replace(value.begin(), value.end(), '"', '\'');
                csv += value.empty() ? "," : "\"" + value + "\",";
            }
            csv += "\"Engineering Village\"\r\n";
        }, one);
        std::ofstream(to / (entry.path().stem().string() + ".csv"), std::ios::binary) << csv;
        total += csv.size();
    }
    return total;
}

// The text export of the same records downloaded as plain text and as CSV, on one thread and on all.
void CsvSpeed(const fs::path& root) {
    constexpr long long kRecords = 15000;
    fs::path plain = root / "plain", csv = root / "csv";
    double plainMb = static_cast<double>(Generate(plain, kRecords)) / (1024.0 * 1024.0);
    double csvMb = static_cast<double>(AsCsv(plain, csv)) / (1024.0 * 1024.0);
    std::printf("\nThe text export of %lld records downloaded as Plain text (%.1f MB) and as CSV (%.1f MB), best of 5\n",
                kRecords, plainMb, csvMb);
    for (unsigned threads : {1u, MachineThreads()}) {
        Measure p = Best(5, plain, [&] { return TextExport(plain, threads); });
        Measure c = Best(5, csv, [&] { return TextExport(csv, threads); });
        std::printf("  %2u thread%s  plain text %7.3f s %8.0f records/s   CSV %7.3f s %8.0f records/s  (%.2fx)\n", threads,
                    threads == 1 ? " " : "s", p.seconds, kRecords / p.seconds, c.seconds, kRecords / c.seconds,
                    c.seconds / p.seconds);
    }
    fs::remove_all(plain);
    fs::remove_all(csv);
}

// The code-page judge's cost on exports that were re-saved, with text
// beyond ASCII in most records: the text export judged under a GBK locale,
// beside the same export in a code page named (not judged).
void JudgeCost(const fs::path& root) {
    constexpr long long kRecords = 5000;
    std::printf("\nThe code-page judge on re-saved exports (%lld records, 1 thread, best of 5)\n", kRecords);
    Error error;
    const std::pair<Words::Script, const char*> kinds[] = {{Words::Script::kAccented, "UTF-8"},
                                                            {Words::Script::kChinese, "GBK"}};
    for (const auto& [script, codePage] : kinds) {
        fs::path folder = root / "resaved";
        double inputMb = static_cast<double>(Generate(folder, kRecords, 1000, script)) / (1024.0 * 1024.0);
        AnsiCodec named = *AnsiCodec::Named(codePage, error), locale = AnsiCodec::ForCodeset("GBK");
        Measure judged = Best(5, folder, [&] { return !WosExport::Export(folder, locale, On(1)).error; });
        Measure given = Best(5, folder, [&] { return !WosExport::Export(folder, named, On(1)).error; });
        std::printf("  %-6s %5.1f MB  judged %7.3f s  named %7.3f s  the judge %6.2f us a record (%4.1f%%)\n", codePage,
                    inputMb, judged.seconds, given.seconds, 1e6 * (judged.seconds - given.seconds) / kRecords,
                    100 * (judged.seconds - given.seconds) / given.seconds);
        fs::remove_all(folder);
    }
}

// One record whose one field is `megabytes` long: peak memory of both exports.
void HugeValues(const fs::path& root, unsigned threads) {
    constexpr std::size_t kMegabytes = 200;
    struct Field {
        const char* name;
        const char* label;
        std::string (*piece)(long long);
    };
    const Field fields[] = {
        {"a 200 MB abstract line", "Abstract:", [](long long) { return std::string("abstract text "); }},
        {"200 MB of keyword terms", "Controlled terms:",
         [](long long n) { return (n ? " - Term number " : "Term number ") + std::to_string(n); }},
        {"200 MB of authors", "Authors:", [](long long n) { return (n ? "; Author" : "Author") + std::to_string(n) + ", A. (1)"; }},
    };
    std::printf("\nPeak memory for one huge value (limit: 4 bytes per byte of the value + 32 MB)\n");
    for (const Field& field : fields) {
        fs::path folder = root / "huge";
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::string value;
        for (long long n = 0; value.size() < kMegabytes << 20; ++n) value += field.piece(n);
        std::ofstream(folder / "a.txt", std::ios::binary)
            << "<RECORD 1>\r\nAccession number:1\r\nTitle:Huge\r\n" << field.label << value << "\r\n";
        double valueMb = static_cast<double>(value.size()) / (1024.0 * 1024.0);
        std::string().swap(value);
        Measure text = Best(1, folder, [&] { return TextExport(folder, WosExport::DefaultThreads()); });
        Measure book = Best(1, folder, [&] { return Workbook(folder, threads); });
        std::printf("  %-24s text %7.1f MB (%.2f B/B)  workbook %7.1f MB (%.2f B/B)  limit %7.1f MB\n", field.name,
                    text.peakMb, text.peakMb / valueMb, book.peakMb, book.peakMb / valueMb, 4 * valueMb + 32);
        fs::remove_all(folder);
    }
}

// One record whose one field shape grows with `n`, for the growth check.
std::string GrowingRecord(const std::string& shape, long long n) {
    std::string authors, affiliations, terms, abstract = "An abstract.";
    long long authorCount = 3, placeCount = 1;
    if (shape == "many authors") authorCount = n;
    if (shape == "many affiliation markers") authorCount = placeCount = n;
    // Shapes that once made marker removal quadratic: a marker that is no
    // marker after one that is, a marker in front, a marker before a digit.
    const char* oddEntry = shape == "authors (1)(x)"     ? "(1)(x)"
                           : shape == "authors (1) Name" ? "(1) Author"
                           : shape == "authors A (1)2"   ? "A (1)2"
                                                         : nullptr;
    if (oddEntry) authorCount = n;
    for (long long a = 0; a < authorCount; ++a)
        authors += (a ? "; " : "") + (oddEntry ? std::string(oddEntry)
                                               : "Author" + std::to_string(a) + ", A. (" +
                                                     std::to_string(1 + a % placeCount) + ")");
    for (long long p = 1; p <= placeCount; ++p)
        affiliations += (p > 1 ? "; (" : "(") + std::to_string(p) + ") Lab " + std::to_string(p) + ", Town";
    for (long long t = 0; t < (shape == "many terms" ? n : 3); ++t) terms += (t ? " - Term " : "Term ") + std::to_string(t);
    if (shape == "long values") abstract = std::string(static_cast<std::size_t>(n), 'a');
    // Distinct labels the reader does not know, each a field of the record.
    std::string unknown;
    if (shape == "many unknown labels")
        for (long long l = 0; l < n; ++l) unknown += "Label " + std::to_string(l) + ":v\r\n";
    return "<RECORD 1>\r\nAccession number:1\r\nTitle:T\r\nAuthors:" + authors + "\r\nAuthor affiliation:" +
           affiliations + "\r\nAbstract:" + abstract + "\r\nControlled terms:" + terms + "\r\n" + unknown;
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
void GrowthCheck(const fs::path& root) {
    struct Shape {
        const char* name;
        long long size;
    };
    const Shape shapes[] = {{"many authors", 20000},     {"authors (1)(x)", 32000},
                            {"authors (1) Name", 32000}, {"authors A (1)2", 32000},
                            {"many affiliation markers", 20000}, {"many terms", 100000},
                            {"long values", 4 << 20},    {"many records", 2000},
                            {"many unknown labels", 25000}};
    std::printf("\nGrowth check: the time at 8x the size / (8 x the time at 1x), best of three\n");
    for (const Shape& shape : shapes) {
        double seconds[2];
        for (int k = 0; k < 2; ++k) {
            fs::path folder = root / "growth";
            GenerateShape(folder, shape.name, shape.size * (k ? 8 : 1));
            seconds[k] = Best(3, folder, [&] { return TextExport(folder, MachineThreads()); }).seconds;
            fs::remove_all(folder);
        }
        std::printf("  %-26s %9lld -> %9lld  %7.3f s -> %7.3f s  ratio %.2f\n", shape.name, shape.size, shape.size * 8,
                    seconds[0], seconds[1], seconds[1] / (8 * seconds[0]));
    }
}

}  // namespace

int main(int argc, char** argv) {
    PrepareAllocatorForThreads();  // as the programs do
    if (argc == 2 && std::string(argv[1]) == "--allocations") {  // only the allocation counts
        fs::path root = fs::temp_directory_path() / "ruvuvov1-bench";
        AllocationsPerRecord(root);
        fs::remove_all(root);
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--csv") {  // only the CSV download's speed
        fs::path root = fs::temp_directory_path() / "ruvuvov1-bench";
        CsvSpeed(root);
        fs::remove_all(root);
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--judge") {  // only the code-page judge's cost
        fs::path root = fs::temp_directory_path() / "ruvuvov1-bench";
        JudgeCost(root);
        fs::remove_all(root);
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--cores") {  // only the text export on every core count
        fs::path root = fs::temp_directory_path() / "ruvuvov1-bench";
        OnEveryCoreCount(root);
        fs::remove_all(root);
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--beside-wos") {  // only the export beside a WOS file
        fs::path root = fs::temp_directory_path() / "ruvuvov1-bench";
        BesideWosFiles(root);
        fs::remove_all(root);
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--generate-wos") {  // only a WOS file, for profiling
        std::printf("%ju bytes\n", GenerateWosFile(argv[2], std::atoll(argv[3])));
        return 0;
    }
    if (argc >= 4 && std::string(argv[1]) == "--generate") {  // only the input, for profiling
        // A fourth argument: "accented" (UTF-8) or "chinese" (GBK), as re-saved exports hold them.
        std::string kind = argc > 4 ? argv[4] : "";
        Words::Script script = kind == "accented" ? Words::Script::kAccented
                               : kind == "chinese" ? Words::Script::kChinese
                                                   : Words::Script::kAscii;
        std::printf("%ju bytes\n", Generate(argv[2], std::atoll(argv[3]), 1000, script));
        return 0;
    }
    fs::path root = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "ruvuvov1-bench";
    unsigned threads = MachineThreads();
    std::printf("Generated EI exports in %s, 1000 records a file, 10 to 30 authors a record. Best of several runs;\n"
                "peak memory of the run. Ratio: the time over its floor.\n\n",
                root.c_str());
    Run(root, 15000, threads);
    Run(root, 100000, threads);
    OnEveryCoreCount(root);
    AllocationsPerRecord(root);
    JudgeCost(root);
    CsvSpeed(root);
    BesideWosFiles(root);
    HugeValues(root, threads);
    GrowthCheck(root);
    fs::remove_all(root);
    return 0;
}
