// The built-in coding methods, in the table's fixed order (index = position).
// A method whose coder is not built yet keeps its row with null create
// functions, so its ID is known but yields no coder. A coder file adds itself
// by naming its create function in its row here. Because the table itself
// calls this list, every listed coder is linked into the program (a
// self-registering file in a static library could be dropped by the linker),
// and the order never depends on static-initialisation order.
#include "codecs/CodecTable.h"
#include "codecs/CopyCoder.h"

namespace selvane {

namespace {

constexpr CreateCodecFunc kCopyCreate = &CreateCodec<NCompress::CCopyCoder, ICompressCoder>;

const CodecRecord kBuiltinCodecs[] = {
    {nullptr, nullptr, 0x0303011B, "BCJ2", 4, false},
    {nullptr, nullptr, 0x03030103, "BCJ", 1, true},
    {nullptr, nullptr, 0x03030205, "PPC", 1, true},
    {nullptr, nullptr, 0x03030401, "IA64", 1, true},
    {nullptr, nullptr, 0x03030501, "ARM", 1, true},
    {nullptr, nullptr, 0x03030701, "ARMT", 1, true},
    {nullptr, nullptr, 0x03030805, "SPARC", 1, true},
    {kCopyCreate, kCopyCreate, 0x00, "Copy", 1, false},
    {nullptr, nullptr, 0x03, "Delta", 1, true},
    {nullptr, nullptr, 0x21, "LZMA2", 1, false},
    {nullptr, nullptr, 0x030101, "LZMA", 1, false},
    {nullptr, nullptr, 0x030401, "PPMD", 1, false},
    {nullptr, nullptr, 0x06F10701, "7zAES", 1, true},
};

} // namespace

void AddBuiltinCodecs(CodecTable &table) {
  for (const CodecRecord &record : kBuiltinCodecs) table.Add(&record);
}

} // namespace selvane
