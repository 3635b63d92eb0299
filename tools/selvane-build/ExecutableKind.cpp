// Executable headers (see the header). x86 covers 32- and 64-bit code: the
// x86 BCJ filter converts the same CALL and JMP forms in both.
#include "ExecutableKind.h"

#include "codecs/core/ByteOrder.h"

namespace selvane::build {
namespace {

constexpr uint16_t kPeI386 = 0x014C, kPeAmd64 = 0x8664, kPeArm64 = 0xAA64;
constexpr uint16_t kElfI386 = 3, kElfX8664 = 62, kElfAArch64 = 183;
constexpr uint32_t kMachOI386 = 7, kMachOX8664 = 0x01000007, kMachOArm64 = 0x0100000C;

ExecutableKind FromPe(const uint8_t *head, size_t size) {
  if (size < 0x40) return ExecutableKind::kNone;
  const uint32_t pe = core::LoadLe32(head + 0x3C);
  if (pe > size - 6 || head[pe] != 'P' || head[pe + 1] != 'E' || head[pe + 2] != 0 || head[pe + 3] != 0)
    return ExecutableKind::kNone;
  switch (core::LoadLe16(head + pe + 4)) {
  case kPeI386:
  case kPeAmd64: return ExecutableKind::kX86;
  case kPeArm64: return ExecutableKind::kArm64;
  default: return ExecutableKind::kNone;
  }
}

ExecutableKind FromElf(const uint8_t *head, size_t size) {
  if (size < 20) return ExecutableKind::kNone;
  const bool bigEndian = head[5] == 2;
  const uint16_t machine = bigEndian ? static_cast<uint16_t>(head[18] << 8 | head[19]) : core::LoadLe16(head + 18);
  switch (machine) {
  case kElfI386:
  case kElfX8664: return ExecutableKind::kX86;
  case kElfAArch64: return ExecutableKind::kArm64;
  default: return ExecutableKind::kNone;
  }
}

ExecutableKind FromMachO(const uint8_t *head, size_t size) {
  if (size < 8) return ExecutableKind::kNone;
  switch (core::LoadLe32(head + 4)) {
  case kMachOI386:
  case kMachOX8664: return ExecutableKind::kX86;
  case kMachOArm64: return ExecutableKind::kArm64;
  default: return ExecutableKind::kNone;
  }
}

} // namespace

ExecutableKind ClassifyExecutable(const uint8_t *head, size_t size) {
  if (size >= 2 && head[0] == 'M' && head[1] == 'Z') return FromPe(head, size);
  if (size >= 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') return FromElf(head, size);
  // Little-endian 32- and 64-bit Mach-O (the processors named here are all
  // little-endian).
  if (size >= 4 && (head[0] == 0xCE || head[0] == 0xCF) && head[1] == 0xFA && head[2] == 0xED && head[3] == 0xFE)
    return FromMachO(head, size);
  return ExecutableKind::kNone;
}

} // namespace selvane::build
