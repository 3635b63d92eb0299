// The sequences section of a compressed Zstandard block: its header, the
// three code tables (predefined, one symbol, described, or the previous
// block's), and the execution of each decoded (literals, offset, match)
// command into the output, with the three repeat offsets.
#pragma once
#include <cstddef>
#include <cstdint>

#include "codecs/core/CoreTypes.h"
#include "codecs/core/ZstdBitReader.h"
#include "codecs/core/ZstdFse.h"
#include "codecs/core/ZstdLiterals.h"

namespace selvane::core {

// One state of a code table with the code's value already resolved.
struct ZstdSequenceRow {
  uint32_t baseValue;  // length or offset value before the extra bits
  uint16_t nextBase;
  uint8_t nbBits;      // state bits
  uint8_t extraBits;   // value bits
};

// Where a block's bytes go. `pos` advances; nothing is written past `limit`
// except up to 32 bytes of scratch; matches reach back at most to
// `historyStart` and at most `window` bytes.
struct ZstdBlockOutput {
  uint8_t *pos;
  uint8_t *limit;
  const uint8_t *historyStart;
  uint64_t window;
};

class ZstdSequences {
public:
  ZstdSequences();

  // A new frame: no previous tables, the initial repeat offsets.
  void ResetFrame();

  // Decodes the section `src` and writes the block: the literals between and
  // after the matches.
  Status Decode(const uint8_t *src, size_t size, const ZstdLiterals &literals, ZstdBlockOutput *out);

private:
  enum Kind { kLiteralLengths, kOffsets, kMatchLengths, kKindCount };
  struct Table {
    const ZstdSequenceRow *rows = nullptr;  // null: none yet in this frame
    unsigned log = 0;
    ZstdSequenceRow own[1u << 9];
  };

  Status ReadTable(Kind kind, unsigned mode, const uint8_t *src, size_t size, size_t *used);
  void FillRows(Kind kind, const FseDistribution &dist, ZstdSequenceRow *rows) const;
  // The reader is a copy, so that its state stays in registers while the
  // loop stores output bytes (which could alias anything reached by pointer).
  Status Execute(ZstdBitReader bits, uint32_t count, const ZstdLiterals &literals, ZstdBlockOutput *out);

  Table tables_[kKindCount];
  ZstdSequenceRow predefined_[kKindCount][1u << 6];
  uint32_t literalBase_[36];
  uint32_t matchBase_[53];
  uint32_t repeat_[3];
};

} // namespace selvane::core
