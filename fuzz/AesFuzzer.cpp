// 7zAES on its own with a fixed password: the coder properties (cost, salt,
// IV) and the ciphertext, through the registry's filter coder.
#include "CoderHarness.h"

using namespace selvane;
using namespace selvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  auto in = DecoderInput::Parse(data, size);
  if (!in) return 0;
  // Key derivation runs 2^cost hash rounds; costs 7..24 are valid but only
  // slow, so they become small ones. Refused costs above 24 stay.
  if (!in->props.empty()) {
    const unsigned cost = in->props[0] & 0x3F;
    if (cost > 6 && cost <= 24) in->props[0] = static_cast<uint8_t>((in->props[0] & 0xC0) | (cost & 3));
  }
  RunMethod(0x06F10701, *in, [](ICompressCoder *coder) {
    static const uint8_t kPassword[] = {'f', 0, 'u', 0, 'z', 0, 'z', 0};  // UTF-16LE
    CMyComPtr<ICryptoSetPassword> setPassword;
    if (CMyComPtr<ICompressCoder>(coder).QueryInterface(setPassword) == kOk)
      setPassword->CryptoSetPassword(kPassword, sizeof kPassword);
  });
  return 0;
}
