// The entropy stage of a BZip2 block, from the block CRC after the block
// magic to the end-of-block symbol: the randomised flag and start pointer,
// the map of byte values in use, the Huffman tables and their selectors,
// then the symbols, undoing the move-to-front coding and its zero-run
// coding (RUNA/RUNB) into the block's bytes.
#pragma once
#include <cstdint>

#include "codecs/core/BZip2BitReader.h"
#include "codecs/core/BZip2Block.h"
#include "codecs/core/BZip2Huffman.h"
#include "codecs/core/CoreTypes.h"

namespace selvane::core {

class BZip2BlockReader {
public:
  // Fills `block` (its bytes up to block.Capacity()). kStatusDataError for
  // anything the format does not allow, kStatusUnsupported for a randomised
  // block, the reader's end status when the input ends inside the block.
  Status Read(BZip2BitReader &in, BZip2Block &block);

private:
  static constexpr unsigned kMaxTables = 6;
  static constexpr unsigned kMaxSelectors = 32767;
  static constexpr unsigned kGroupSize = 50;

  Status ReadSymbolMap(BZip2BitReader &in);
  Status ReadSelectors(BZip2BitReader &in);
  Status ReadTables(BZip2BitReader &in);
  Status ReadSymbols(BZip2BitReader &in, BZip2Block &block);

  uint8_t symbolToByte_[256];
  unsigned inUse_ = 0;
  unsigned tableCount_ = 0;
  unsigned selectorCount_ = 0;
  uint8_t selectors_[kMaxSelectors];
  BZip2Huffman tables_[kMaxTables];
};

} // namespace selvane::core
