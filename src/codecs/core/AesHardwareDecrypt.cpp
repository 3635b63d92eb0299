// The AES block path on the processor's AES instructions (AES-NI), used when
// CPUID reports them. Only x86 compilers see the instructions; elsewhere the
// path is simply absent and the portable tables serve.
#include "codecs/core/AesBlockPaths.h"

#if defined(__i386__) || defined(__x86_64__)

#include <cpuid.h>
#include <emmintrin.h>
#include <wmmintrin.h>

namespace selvane::core::aes {
namespace {

// force_align_arg_pointer: 32-bit Windows threads may enter with a stack
// aligned to 4 bytes only, and the spilled 16-byte registers need 16.
__attribute__((target("aes,sse2"), force_align_arg_pointer)) void DecryptBlocksAesNi(
    const uint8_t *roundKeys, unsigned rounds, uint8_t *iv, uint8_t *data, size_t numBlocks) {
  __m128i keys[kAesMaxRounds + 1];
  for (unsigned r = 0; r <= rounds; ++r)
    keys[r] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(roundKeys + kAesBlockSize * r));
  __m128i chain = _mm_loadu_si128(reinterpret_cast<const __m128i *>(iv));
  __m128i *block = reinterpret_cast<__m128i *>(data);

  // CBC decryption of different blocks is independent, so four blocks pass
  // through the rounds together and keep the AES unit's pipeline busy.
  for (; numBlocks >= 4; numBlocks -= 4, block += 4) {
    const __m128i c0 = _mm_loadu_si128(block), c1 = _mm_loadu_si128(block + 1);
    const __m128i c2 = _mm_loadu_si128(block + 2), c3 = _mm_loadu_si128(block + 3);
    __m128i s0 = _mm_xor_si128(c0, keys[0]), s1 = _mm_xor_si128(c1, keys[0]);
    __m128i s2 = _mm_xor_si128(c2, keys[0]), s3 = _mm_xor_si128(c3, keys[0]);
    for (unsigned r = 1; r < rounds; ++r) {
      s0 = _mm_aesdec_si128(s0, keys[r]);
      s1 = _mm_aesdec_si128(s1, keys[r]);
      s2 = _mm_aesdec_si128(s2, keys[r]);
      s3 = _mm_aesdec_si128(s3, keys[r]);
    }
    _mm_storeu_si128(block, _mm_xor_si128(_mm_aesdeclast_si128(s0, keys[rounds]), chain));
    _mm_storeu_si128(block + 1, _mm_xor_si128(_mm_aesdeclast_si128(s1, keys[rounds]), c0));
    _mm_storeu_si128(block + 2, _mm_xor_si128(_mm_aesdeclast_si128(s2, keys[rounds]), c1));
    _mm_storeu_si128(block + 3, _mm_xor_si128(_mm_aesdeclast_si128(s3, keys[rounds]), c2));
    chain = c3;
  }
  for (; numBlocks != 0; --numBlocks, ++block) {
    const __m128i cipher = _mm_loadu_si128(block);
    __m128i s = _mm_xor_si128(cipher, keys[0]);
    for (unsigned r = 1; r < rounds; ++r) s = _mm_aesdec_si128(s, keys[r]);
    _mm_storeu_si128(block, _mm_xor_si128(_mm_aesdeclast_si128(s, keys[rounds]), chain));
    chain = cipher;
  }
  _mm_storeu_si128(reinterpret_cast<__m128i *>(iv), chain);
}

bool ProcessorHasAesInstructions() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  return (ecx & bit_AES) != 0 && (edx & bit_SSE2) != 0;
}

} // namespace

AesBlockFunction HardwareBlockFunction() {
  static const AesBlockFunction function = ProcessorHasAesInstructions() ? DecryptBlocksAesNi : nullptr;
  return function;
}

} // namespace selvane::core::aes

#else

namespace selvane::core::aes {

AesBlockFunction HardwareBlockFunction() { return nullptr; }

} // namespace selvane::core::aes

#endif
