// The branch converters of the BCJ filter family, decoding direction. An
// encoder rewrote the relative targets of call and branch instructions as
// absolute addresses (which compress better); each converter turns them back
// in place.
//
// Common calling convention: (data, size, position of data[0] in the stream).
// The result is how many bytes at the front are final. The remaining tail
// (shorter than one instruction) must be presented again at the start of the
// next call, followed by more data, with the position advanced by the result;
// at the end of the stream the tail is passed on unconverted, as the encoder
// left it. Positions wrap modulo 2^32, as the encoders' do.
#pragma once
#include <cstddef>
#include <cstdint>

namespace selvane::core {

using BranchConverter = size_t (*)(uint8_t *data, size_t size, uint32_t position);

// ARM: little-endian BL, 4-byte steps.
size_t DecodeBranchArm(uint8_t *data, size_t size, uint32_t position);
// ARM Thumb: the two-halfword BL pair, 2-byte steps looking 4 bytes ahead.
size_t DecodeBranchArmThumb(uint8_t *data, size_t size, uint32_t position);
// PowerPC: big-endian "bl", 4-byte steps.
size_t DecodeBranchPowerPc(uint8_t *data, size_t size, uint32_t position);
// SPARC: "call", 4-byte steps.
size_t DecodeBranchSparc(uint8_t *data, size_t size, uint32_t position);
// IA-64: IP-relative branches inside 16-byte bundles.
size_t DecodeBranchIa64(uint8_t *data, size_t size, uint32_t position);
// ARM64: BL and ADRP, 4-byte steps.
size_t DecodeBranchArm64(uint8_t *data, size_t size, uint32_t position);
// RISC-V: JAL and AUIPC pairs, 2-byte steps looking 8 bytes ahead; nothing is
// converted in a buffer of fewer than 8 bytes.
size_t DecodeBranchRiscV(uint8_t *data, size_t size, uint32_t position);

// x86: CALL (E8) and JMP (E9) with 32-bit displacements. Which of them were
// converted depends on the opcodes just before, so a state is carried from
// call to call: start a stream with 0 and pass the same variable each time.
// Nothing is converted in a buffer of fewer than 5 bytes.
size_t DecodeBranchX86(uint8_t *data, size_t size, uint32_t position, uint32_t *state);
// The encoding direction, for the build tool: same calling convention.
size_t EncodeBranchX86(uint8_t *data, size_t size, uint32_t position, uint32_t *state);

} // namespace selvane::core
