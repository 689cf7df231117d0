// One export file's bytes through the reader and every line of the text export.
#include "ei/export_reader.h"
#include "wos/record_table.h"
#include "wos/wos_export.h"

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <tuple>
#include <vector>
#include <cstdint>

using namespace ruvuvov1;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const AnsiCodec utf8 = [] {
        Error error;
        return *AnsiCodec::Named("UTF-8", error);
    }();
    static const AnsiCodec gbk = [] {
        Error error;
        return *AnsiCodec::Named("GBK", error);
    }();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const AnsiCodec& codec = (size > 0 && (data[size - 1] & 1)) ? gbk : utf8;

    RecordTable table;
    EiExportReader::State state;
    std::vector<std::tuple<long long, int, Text>> whole;
    EiExportReader::ReadText(EiExportReader::DecodeExportFile(bytes, codec), state, [&](long long r, int i, TextView v) {
        table.Put(r, i, v);
        whole.emplace_back(r, i, Text(v));
    });

    // Read from a file in small blocks, the same values come out.
    static const std::filesystem::path folder = [] {
        std::string name = (std::filesystem::temp_directory_path() / "ruvuvov1-fuzz-XXXXXX").string();
        if (!mkdtemp(name.data())) std::abort();
        return std::filesystem::path(name);
    }();
    std::ofstream(folder / "a.txt", std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(size));
    EiExportReader::Options options;
    options.blockBytes = size > 0 ? 1 + data[0] % 16 : 1;
    std::vector<std::tuple<long long, int, Text>> blocks;
    EiExportReader::Read(folder, codec,
                         [&](long long r, int i, TextView v) { blocks.emplace_back(r, i, Text(v)); },
                         options);
    if (blocks != whole) __builtin_trap();
    OutputLines out;
    for (long long j = 2; j <= state.recordOrdinal && j < 2000; ++j) WosExport::AppendRecordBlock({table.Find(j)}, out);
    std::string encoded = codec.Encode(out.text);
    return 0;
}
