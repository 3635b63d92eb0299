// The image holds the signature only masked; the mask is read through a
// volatile so the compiler cannot fold the bytes back into a constant.
#include "archive/7z/Signature.h"

namespace selvane::NArchive::N7z {

namespace {

constexpr uint8_t kMask = 0x5A;
constexpr uint8_t kMasked[kSignatureSize] = {'7' ^ kMask, 'z' ^ kMask, 0xBC ^ kMask,
                                             0xAF ^ kMask, 0x27 ^ kMask, 0x1C ^ kMask};
volatile uint8_t mask = kMask;

struct Assembled {
  uint8_t bytes[kSignatureSize];
  Assembled() {
    for (size_t i = 0; i < kSignatureSize; ++i) bytes[i] = static_cast<uint8_t>(kMasked[i] ^ mask);
  }
};

} // namespace

const uint8_t *SignatureBytes() {
  static const Assembled signature;
  return signature.bytes;
}

} // namespace selvane::NArchive::N7z
