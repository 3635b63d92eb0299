// 32-bit result codes as Windows defines them. Every interface operation in
// the archive, decoding and codec layers returns one of these; in that code
// S_FALSE means bad data and E_NOTIMPL an unsupported method or feature.
#pragma once
#include <cstdint>

namespace selvane {

using HRESULT = std::int32_t;

constexpr HRESULT kOk = 0;                                              // S_OK
constexpr HRESULT kFalse = 1;                                           // S_FALSE: bad data
constexpr HRESULT kNotImpl = static_cast<HRESULT>(0x80004001);          // E_NOTIMPL
constexpr HRESULT kNoInterface = static_cast<HRESULT>(0x80004002);      // E_NOINTERFACE
constexpr HRESULT kAbort = static_cast<HRESULT>(0x80004004);            // E_ABORT: user break
constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005);             // E_FAIL
constexpr HRESULT kOutOfMemory = static_cast<HRESULT>(0x8007000E);      // E_OUTOFMEMORY
constexpr HRESULT kInvalidArg = static_cast<HRESULT>(0x80070057);       // E_INVALIDARG
constexpr HRESULT kInvalidFunction = static_cast<HRESULT>(0x80030001);  // STG_E_INVALIDFUNCTION
// Success-class code a writer receives when its reader wants no more data.
constexpr HRESULT kOutputCut = 0x20000010;

// A system error code folded into the result-code space.
constexpr HRESULT FromSystemError(std::uint32_t code) {
  return code == 0 ? kOk : static_cast<HRESULT>(0x80070000u | (code & 0xFFFFu));
}

constexpr bool Failed(HRESULT hr) { return hr < 0; }

} // namespace selvane

#define RINOK(expr)                   \
  do {                                \
    const ::selvane::HRESULT rinok_hr_ = (expr); \
    if (rinok_hr_ != 0) return rinok_hr_; \
  } while (0)
