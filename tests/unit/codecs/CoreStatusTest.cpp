// Translation between core status codes and result codes, both directions.
#include <gtest/gtest.h>

#include "codecs/CoreStatus.h"
#include "codecs/core/CoreTypes.h"

using namespace selvane;

// Checks the two mapping functions between core statuses and result codes against tables. The
// mapping does not round-trip: data error, checksum error and early input end all become kFalse,
// and kFalse turns back into a plain data error. Result codes without a status of their own take
// the fallback passed by the caller.
TEST(CoreStatus, CoreStatusBecomesResultCode) {
  const struct {
    core::Status status;
    HRESULT result;
  } cases[] = {
      {core::kStatusOk, kOk},
      {core::kStatusDataError, kFalse},
      {core::kStatusChecksumError, kFalse},
      {core::kStatusInputEof, kFalse},
      {core::kStatusOutOfMemory, kOutOfMemory},
      {core::kStatusUnsupported, kNotImpl},
      {core::kStatusBadParameter, kInvalidArg},
      {core::kStatusProgressError, kAbort},
      {core::kStatusOutputEof, kFail},
      {core::kStatusReadError, kFail},
      {core::kStatusThreadError, kFail},
  };
  for (const auto &c : cases) EXPECT_EQ(ResultFromCoreStatus(c.status), c.result) << c.status;
}

TEST(CoreStatus, ResultCodeBecomesCoreStatusWithTheAdaptersFallback) {
  const struct {
    HRESULT result;
    core::Status status;
  } cases[] = {
      {kOk, core::kStatusOk},
      {kFalse, core::kStatusDataError},
      {kNotImpl, core::kStatusUnsupported},
      {kAbort, core::kStatusProgressError},
      {kOutOfMemory, core::kStatusOutOfMemory},
      {kInvalidArg, core::kStatusBadParameter},
  };
  // Each code is tried with two different fallbacks; getting the same status both times shows that
  // the fallback plays no part for known codes.
  for (const auto &c : cases) {
    EXPECT_EQ(CoreStatusFromResult(c.result, core::kStatusReadError), c.status) << c.result;
    EXPECT_EQ(CoreStatusFromResult(c.result, core::kStatusProgressError), c.status) << c.result;
  }
  // Here the answer must follow the fallback, so a read adapter and a progress adapter each report
  // their own kind of failure.
  for (HRESULT other : {kFail, kOutputCut, static_cast<HRESULT>(0x80070005)}) {
    EXPECT_EQ(CoreStatusFromResult(other, core::kStatusReadError), core::kStatusReadError);
    EXPECT_EQ(CoreStatusFromResult(other, core::kStatusProgressError), core::kStatusProgressError);
  }
}
