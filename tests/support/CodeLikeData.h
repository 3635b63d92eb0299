// Test inputs that look like machine code to the branch filters: random
// bytes with many planted call and branch instructions of one processor, so
// that the conversions really happen (and, for x86, clusters of opcode and
// 00/FF bytes that exercise the filter's look-back rules).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace selvane::test {

enum class CodeKind { kX86, kArm, kArmThumb, kPowerPc, kSparc, kIa64, kArm64, kRiscV };

std::vector<uint8_t> MakeCodeLike(CodeKind kind, size_t size, uint32_t seed);

} // namespace selvane::test
