// One export file's bytes through the reader and every line of the text export.
#include "ei/export_reader.h"
#include "wos/record_table.h"
#include "wos/wos_export.h"

#include <cstddef>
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
    EiExportReader::ReadText(EiExportReader::DecodeExportFile(bytes, codec), state,
                             [&](long long r, int i, TextView v) { table.Put(r, i, v); });
    OutputLines out;
    for (long long j = 2; j <= state.recordOrdinal && j < 2000; ++j) WosExport::AppendRecordBlock({table.Find(j)}, out);
    std::string encoded = codec.Encode(out.text);
    return 0;
}
