// The one test that every table of hostile archives instantiates with its rows.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "HostileRun.h"

namespace selvane::test {

class HostileArchiveRun : public ::testing::TestWithParam<HostileCase> {};

inline std::string HostileCaseName(const ::testing::TestParamInfo<HostileCase> &info) { return info.param.name; }

} // namespace selvane::test
