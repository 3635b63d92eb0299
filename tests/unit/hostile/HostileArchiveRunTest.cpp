// The tables' rows are in the Hostile*Test.cpp files beside this one.
#include "HostileArchiveRun.h"

namespace selvane::test {
namespace {

TEST_P(HostileArchiveRun, EndsWithItsResultInsideTheTargetWithinBounds) { CheckHostileCase(GetParam()); }

} // namespace
} // namespace selvane::test
