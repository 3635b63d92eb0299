// The built-in coding methods, in the table's fixed order (index = position).
// Each row names the create functions of its coder classes. Because the
// table itself calls this list, every listed coder is linked into the program
// (a self-registering file in a static library could be dropped by the
// linker), and the order never depends on static-initialisation order.
#include "codecs/BZip2Coder.h"
#include "codecs/Bcj2Coder.h"
#include "codecs/BcjCoder.h"
#include "codecs/BranchCoder.h"
#include "codecs/CodecTable.h"
#include "codecs/CopyCoder.h"
#include "codecs/DeflateCoder.h"
#include "codecs/DeltaCoder.h"
#include "codecs/Lzma2Coder.h"
#include "codecs/LzmaCoder.h"
#include "codecs/PpmdCoder.h"
#include "codecs/SevenZipAesCoder.h"
#include "codecs/ZstdCoder.h"

namespace selvane {

namespace {

constexpr CreateCodecFunc kCopyCreate = &CreateCodec<NCompress::CCopyCoder, ICompressCoder>;

// The codec core has the branch converters in decoding direction only, so the
// branch rows have no encoder here; nothing in the program asks for one.
const CodecRecord kBuiltinCodecs[] = {
    {&CreateCodec<NCompress::NBcj2::CDecoder, ICompressCoder2>, nullptr, 0x0303011B, "BCJ2", 4, false},
    {&CreateCodec<NCompress::NBcj::CCoder, ICompressFilter>, nullptr, 0x03030103, "BCJ", 1, true},
    {&NCompress::NBranch::CreateDecoder<core::DecodeBranchPowerPc>, nullptr, 0x03030205, "PPC", 1, true},
    {&NCompress::NBranch::CreateDecoder<core::DecodeBranchIa64>, nullptr, 0x03030401, "IA64", 1, true},
    {&NCompress::NBranch::CreateDecoder<core::DecodeBranchArm>, nullptr, 0x03030501, "ARM", 1, true},
    {&NCompress::NBranch::CreateDecoder<core::DecodeBranchArmThumb>, nullptr, 0x03030701, "ARMT", 1, true},
    {&NCompress::NBranch::CreateDecoder<core::DecodeBranchSparc>, nullptr, 0x03030805, "SPARC", 1, true},
    {kCopyCreate, kCopyCreate, 0x00, "Copy", 1, false},
    {&CreateCodec<NCompress::NDelta::CDecoder, ICompressFilter>, nullptr, 0x03, "Delta", 1, true},
    {&CreateCodec<NCompress::NLzma2::CDecoder, ICompressCoder>, nullptr, 0x21, "LZMA2", 1, false},
    {&CreateCodec<NCompress::NLzma::CDecoder, ICompressCoder>, nullptr, 0x030101, "LZMA", 1, false},
    {&CreateCodec<NCompress::NPpmd::CDecoder, ICompressCoder>, nullptr, 0x030401, "PPMD", 1, false},
    {&CreateCodec<NCrypto::N7z::CDecoder, ICompressFilter>, nullptr, 0x06F10701, "7zAES", 1, true},
    {&CreateCodec<NCompress::NBZip2::CDecoder, ICompressCoder>, nullptr, 0x040202, "BZip2", 1, false},
    {&CreateCodec<NCompress::NZstd::CDecoder, ICompressCoder>, nullptr, 0x04F71101, "ZSTD", 1, false},
    {&NCompress::NBranch::CreateOffsetDecoder<core::DecodeBranchArm64, 4>, nullptr, 0x0A, "ARM64", 1, true},
    {&NCompress::NBranch::CreateOffsetDecoder<core::DecodeBranchRiscV, 2>, nullptr, 0x0B, "RISCV", 1, true},
    {&NCompress::NDeflate::CreateDecoder<core::DeflateVariant::kDeflate>, nullptr, 0x040108, "Deflate", 1, false},
    {&NCompress::NDeflate::CreateDecoder<core::DeflateVariant::kDeflate64>, nullptr, 0x040109, "Deflate64", 1,
     false},
};


} // namespace

void AddBuiltinCodecs(CodecTable &table) {
  for (const CodecRecord &record : kBuiltinCodecs) table.Add(&record);
}

} // namespace selvane
