// The LZMA encoding entry points of a build without liblzma (the Windows
// cross build: there is no liblzma for mingw-w64 on the build machines). The
// tool refuses the LZMA methods up front; these only guard the seam.
#include "LzmaEncoding.h"

#include <stdexcept>

namespace selvane::build {
namespace {

[[noreturn]] void Refuse() { throw std::runtime_error("this build of selvane-build has no LZMA encoder"); }

} // namespace

bool LzmaEncodingAvailable() { return false; }
uint32_t LevelDictionarySize(unsigned) { Refuse(); }
std::string EncodeLzma2Block(const uint8_t *, size_t, uint64_t, const LzmaSettings &) { Refuse(); }

struct LzmaStreamEncoder::State {};
LzmaStreamEncoder::LzmaStreamEncoder(const LzmaSettings &) { Refuse(); }
LzmaStreamEncoder::~LzmaStreamEncoder() = default;
std::vector<uint8_t> LzmaStreamEncoder::Properties() const { Refuse(); }
void LzmaStreamEncoder::Encode(const uint8_t *, size_t, std::string &) { Refuse(); }
void LzmaStreamEncoder::Finish(std::string &) { Refuse(); }

} // namespace selvane::build
