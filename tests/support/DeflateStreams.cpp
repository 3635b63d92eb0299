// zlib wrappers and the Deflate64 test encoder (see the header).
#include "DeflateStreams.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace selvane::test {

std::string DeflateWithZlib(const std::string &plain, int level, int strategy) {
  z_stream z{};
  // Negative window bits select a raw stream with a 32 KiB window, without zlib header or
  // checksum.
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) return {};
  // The bound leaves room for one Z_FINISH call to complete the stream. An empty result means
  // failure, as even empty input packs to some bytes.
  std::string out(deflateBound(&z, plain.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.data()));
  z.avail_in = static_cast<uInt>(plain.size());
  z.next_out = reinterpret_cast<Bytef *>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  const int ret = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return ret == Z_STREAM_END ? out : std::string();
}

bool InflateWithZlib(const std::string &packed, std::string *plain) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  plain->clear();
  int ret = Z_OK;
  char buf[65536];
  // A cut-off stream ends the loop too: with no input left, inflate returns Z_BUF_ERROR, so the
  // result is false while `plain` keeps what was decoded.
  while (ret == Z_OK) {
    z.next_out = reinterpret_cast<Bytef *>(buf);
    z.avail_out = sizeof(buf);
    ret = inflate(&z, Z_NO_FLUSH);
    plain->append(buf, sizeof(buf) - z.avail_out);
    if (ret == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  inflateEnd(&z);
  return ret == Z_STREAM_END;
}

void DeflateBitWriter::Bits(uint32_t value, unsigned count) {
  for (unsigned i = 0; i < count; ++i) {
    // Bits fill each byte from bit 0 up: a final block header, 1 and then 01, leaves 3 in
    // `pending_`.
    pending_ |= ((value >> i) & 1) << pendingBits_;
    if (++pendingBits_ == 8) {
      out_ += static_cast<char>(pending_);
      pending_ = 0;
      pendingBits_ = 0;
    }
  }
}

void DeflateBitWriter::Code(uint32_t code, unsigned length) {
  for (unsigned i = length; i-- > 0;) Bits((code >> i) & 1, 1);
}

void DeflateBitWriter::FixedLiteral(unsigned value) {
  // Four ranges with 8, 9, 7 and 8 bit codes: 65 gives 0x71, 144 gives 0x190, and 256 gives seven
  // zero bits.
  if (value < 144) {
    Code(0x30 + value, 8);
  } else if (value < 256) {
    Code(0x190 + value - 144, 9);
  } else if (value < 280) {
    Code(value - 256, 7);
  } else {
    Code(0xC0 + value - 280, 8);
  }
}

void DeflateBitWriter::FixedLength(unsigned length, bool deflate64) {
  if (deflate64 && length > 258) {
    // Here 285 stands for base 3 plus 16 bits, so 259 stores 256 and the longest length, 65538,
    // stores 65535.
    FixedLiteral(285);
    Bits(length - 3, 16);
    return;
  }
  // Codes 257..284 (and Deflate's 285 for 258 itself).
  if (length == 258 && !deflate64) {
    FixedLiteral(285);
    return;
  }
  // Takes the highest base not above the length: 20 stops at k = 12 (base 19) and sends 269 with 1
  // in two bits. The length must be at least 3, the base of k = 0, or the search runs past the
  // table.
  for (unsigned k = 27;; --k) {
    const unsigned extra = k < 8 ? 0 : k / 4 - 1;
    const unsigned base = k < 8 ? 3 + k : ((4 + (k & 3)) << extra) + 3;
    if (length >= base) {
      FixedLiteral(257 + k);
      Bits(length - base, extra);
      return;
    }
  }
}

void DeflateBitWriter::FixedDistance(unsigned distance) {
  // Distance 10 stops at c = 6 (base 9) and sends 1 in two bits. Codes 30 and 31, for distances
  // above 32768, exist only in Deflate64; distance 0 has no code.
  for (unsigned c = 31;; --c) {
    const unsigned extra = c < 4 ? 0 : c / 2 - 1;
    const unsigned base = c < 4 ? c + 1 : ((2 + (c & 1)) << extra) + 1;
    if (distance >= base) {
      Code(c, 5);
      Bits(distance - base, extra);
      return;
    }
  }
}

std::string DeflateBitWriter::Finish() {
  if (pendingBits_ != 0) Bits(0, 8 - pendingBits_);
  return out_;
}

std::string EncodeDeflate64Fixed(const std::string &plain, size_t blockSymbols) {
  constexpr size_t kWindow = 0x10000;
  constexpr size_t kMaxLength = 0x10002;
  constexpr size_t kHashSize = 1 << 16;
  // Latest position for each hash, or -1. Older ones are forgotten, so each step tries a single
  // candidate.
  std::vector<int64_t> head(kHashSize, -1);
  auto hash = [&](size_t i) {
    return (static_cast<uint8_t>(plain[i]) | static_cast<uint8_t>(plain[i + 1]) << 8 |
            static_cast<uint8_t>(plain[i + 2]) << 16) * 2654435761u >> 16 & (kHashSize - 1);
  };
  DeflateBitWriter w;
  size_t symbols = 0;
  w.FixedBlockHeader(false);
  for (size_t i = 0; i < plain.size();) {
    // Checked before a symbol is written, so a full block closes only when more follows. `head` is
    // kept, and matches may reach into earlier blocks.
    if (symbols == blockSymbols) {
      w.FixedEndOfBlock();
      w.FixedBlockHeader(false);
      symbols = 0;
    }
    ++symbols;
    size_t length = 0, distance = 0;
    if (i + 3 <= plain.size()) {
      const size_t h = hash(i);
      const int64_t candidate = head[h];
      head[h] = static_cast<int64_t>(i);
      if (candidate >= 0 && i - static_cast<size_t>(candidate) <= kWindow) {
        const size_t from = static_cast<size_t>(candidate);
        // Comparing the bytes weeds out hash collisions. The match may overlap itself: in "aaaa",
        // position 1 matches position 0 for length 3 at distance 1.
        while (length < kMaxLength && i + length < plain.size() && plain[from + length] == plain[i + length])
          ++length;
        distance = i - from;
      }
    }
    if (length >= 3) {
      w.FixedLength(static_cast<unsigned>(length), true);
      w.FixedDistance(static_cast<unsigned>(distance));
      // Positions inside the match are entered too, so later matches can start there; `i` itself
      // already is.
      for (size_t k = 1; k < length && i + k + 3 <= plain.size(); ++k) head[hash(i + k)] = static_cast<int64_t>(i + k);
      i += length;
    } else {
      w.FixedLiteral(static_cast<uint8_t>(plain[i]));
      ++i;
    }
  }
  // Blocks are opened before it is known which is the last, so an empty
  // final block ends the stream.
  w.FixedEndOfBlock();
  w.FixedBlockHeader(true);
  w.FixedEndOfBlock();
  return w.Finish();
}

} // namespace selvane::test
