// How the self-extractor built for this machine is started by the tests that
// run the real program natively.
#pragma once
#include "FixtureExtraction.h"

namespace selvane::test {

SelfExtractorHost NativeHost();

} // namespace selvane::test
