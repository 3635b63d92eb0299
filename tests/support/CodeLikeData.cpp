// Machine-code-like test inputs (see the header).
#include "CodeLikeData.h"

#include <random>

namespace selvane::test {
namespace {

using Rng = std::mt19937;

uint8_t Byte(Rng &rng) { return static_cast<uint8_t>(rng()); }

// x86: a mix of plain random bytes, planted near CALL/JMP/Jcc instructions
// and an "opcode soup" of E8, E9, 0F, 8x, 00 and FF bytes in which opcodes
// overlap each other's displacements.
void PlantX86(std::vector<uint8_t> &d, Rng &rng) {
  static const uint8_t kSoup[] = {0xE8, 0xE9, 0x0F, 0x85, 0x00, 0xFF, 0x00, 0xFF, 0x12};
  for (size_t i = 0; i + 6 <= d.size();) {
    const unsigned choice = rng() % 16;
    if (choice < 3) {
      const size_t run = 8 + rng() % 24;
      for (size_t k = 0; k < run && i < d.size(); ++k, ++i) d[i] = kSoup[rng() % sizeof(kSoup)];
    } else if (choice < 7) {
      size_t at = i;
      if (choice == 6) {
        d[at++] = 0x0F;
        d[at++] = static_cast<uint8_t>(0x80 | (rng() & 0x0F));
      } else {
        d[at++] = choice == 5 ? 0xE9 : 0xE8;
      }
      if (at + 4 > d.size()) break;
      const uint8_t high = rng() % 8 == 0 ? Byte(rng) : ((rng() & 1) ? 0xFF : 0x00);
      d[at] = Byte(rng);
      d[at + 1] = Byte(rng);
      d[at + 2] = rng() % 4 == 0 ? high : Byte(rng);
      d[at + 3] = high;
      i = at + 4;
    } else {
      i += 1 + rng() % 12;
    }
  }
}

// Fixed-width instruction sets: each aligned unit becomes a branch with the
// given probability.
template <typename Plant>
void PlantUnits(std::vector<uint8_t> &d, Rng &rng, size_t unit, size_t step, Plant plant) {
  for (size_t i = 0; i + unit <= d.size(); i += step)
    if (rng() % 3 == 0) plant(d.data() + i);
}

void SetBits(uint8_t *bundle, unsigned bitPos, unsigned count, uint32_t value) {
  for (unsigned k = 0; k < count; ++k) {
    const unsigned bit = bitPos + k;
    const uint8_t m = static_cast<uint8_t>(1u << (bit % 8));
    bundle[bit / 8] = static_cast<uint8_t>(((value >> k) & 1) ? (bundle[bit / 8] | m) : (bundle[bit / 8] & ~m));
  }
}

void PutLe32(uint8_t *p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// ARM64: BL, and ADRP with page offsets inside and outside the +/-512 MiB
// that the filter converts.
void PlantArm64(uint8_t *p, Rng &rng) {
  const uint32_t rd = rng() & 31;
  if (rng() % 2) {
    PutLe32(p, 0x94000000 | (rng() & 0x03FFFFFF));
    return;
  }
  uint32_t field = rng() & 0x1FFFFF;                       // 21-bit page offset
  if (rng() % 4 != 0) field = rng() % 2 ? (rng() & 0x1FFFF) : 0x1FFFFF - (rng() & 0x1FFFF);
  PutLe32(p, 0x90000000 | (field & 3) << 29 | (field >> 2) << 5 | rd);
}

// RISC-V, at any even offset: JAL with rd x1, x5 or another register;
// AUIPC followed by an instruction that reads its rd (a pair) or not; AUIPC
// with rd x0 or x2, some of them looking like the filter's converted form.
void PlantRiscV(uint8_t *p, Rng &rng) {
  const uint32_t kind = rng() % 6;
  uint32_t rd = 1 + rng() % 31;
  if (rd == 2) rd = 5;
  switch (kind) {
  case 0:
    p[0] = 0xEF;
    p[1] = static_cast<uint8_t>((rng() & 0xF0) | (rng() % 3 == 0 ? rng() & 0x0F : (rng() % 2) * 2));
    break;
  case 1:
  case 2: {
    PutLe32(p, 0x17 | rd << 7 | (rng() & 0xFFFFF000));
    const uint32_t rs1 = kind == 1 ? rd : rng() & 31;
    PutLe32(p + 4, (rng() & 0xFFF07F80) | rs1 << 15 | 0x13);
    break;
  }
  case 3:
    PutLe32(p, 0x17 | (rng() % 2) * (2u << 7) | (rng() & 0xFFFFF000));
    break;
  default:
    // AUIPC x2 with bits 12-13 set: the converted form's look-alike.
    PutLe32(p, 0x3117 | (rng() & 0xFFFFC000));
    break;
  }
}

} // namespace

std::vector<uint8_t> MakeCodeLike(CodeKind kind, size_t size, uint32_t seed) {
  Rng rng(seed);
  std::vector<uint8_t> d(size);
  for (uint8_t &b : d) b = Byte(rng);

  switch (kind) {
  case CodeKind::kX86:
    PlantX86(d, rng);
    break;
  case CodeKind::kArm:
    PlantUnits(d, rng, 4, 4, [](uint8_t *p) { p[3] = 0xEB; });
    break;
  case CodeKind::kArmThumb:
    // Halfword-aligned, so pairs also start in the middle of 4-byte words.
    PlantUnits(d, rng, 4, 6, [&](uint8_t *p) {
      p[1] = static_cast<uint8_t>(0xF0 | (rng() & 7));
      p[3] = static_cast<uint8_t>(0xF8 | (rng() & 7));
    });
    break;
  case CodeKind::kPowerPc:
    PlantUnits(d, rng, 4, 4, [&](uint8_t *p) {
      p[0] = static_cast<uint8_t>(0x48 | (rng() & 3));
      p[3] = static_cast<uint8_t>((p[3] & 0xFC) | 1);
    });
    break;
  case CodeKind::kSparc:
    PlantUnits(d, rng, 4, 4, [&](uint8_t *p) {
      if (rng() & 1) {
        p[0] = 0x40;
        p[1] &= 0x3F;
      } else {
        p[0] = 0x7F;
        p[1] |= 0xC0;
      }
    });
    break;
  case CodeKind::kArm64:
    PlantUnits(d, rng, 4, 4, [&](uint8_t *p) { PlantArm64(p, rng); });
    break;
  case CodeKind::kRiscV:
    for (size_t i = 0; i + 8 <= d.size(); i += 2 * (1 + rng() % 6)) PlantRiscV(d.data() + i, rng);
    break;
  case CodeKind::kIa64:
    PlantUnits(d, rng, 16, 16, [&](uint8_t *p) {
      static const uint8_t kBranchTemplates[] = {0x10, 0x11, 0x12, 0x13, 0x16, 0x17, 0x18, 0x19, 0x1C, 0x1D};
      p[0] = static_cast<uint8_t>((p[0] & 0xE0) | kBranchTemplates[rng() % sizeof(kBranchTemplates)]);
      for (unsigned slot = 0; slot < 3; ++slot) {
        if (rng() % 3 == 0) continue;
        const unsigned start = 5 + 41 * slot;
        SetBits(p, start + 37, 4, 5);  // IP-relative branch
        SetBits(p, start + 9, 3, 0);   // btype 0
      }
    });
    break;
  }
  return d;
}

} // namespace selvane::test
