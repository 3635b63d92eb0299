// The exact bytes of a fixture file, computed from the short recipe that the
// edge-case manifest gives for it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace selvane::test {

// Recipe forms: "text" (C escapes), N x "text", repeated "text" (up to `size`
// bytes), N x [part + part ...] with parts "text", hex bytes such as 0F 85 and
// u32le(expression in i, the record number from 0), and the low bytes of a
// xorshift32 generator ("seed S, N steps"). "declared" and an empty recipe
// give no bytes. Anything else is an error (std::invalid_argument), so a
// manifest this reader does not understand fails the tests instead of
// weakening them.
std::optional<std::string> ContentFromRecipe(const std::string &recipe, uint64_t size);

} // namespace selvane::test
