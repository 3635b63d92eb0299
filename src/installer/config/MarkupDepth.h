// How deeply a document's elements nest, measured before TinyXML sees it:
// TinyXML parses and frees its tree recursively, so a deep document would
// exhaust the stack.
#pragma once
#include <string>

namespace selvane {

// Deepest element nesting a configuration document may have; deeper ones are
// refused as not well-formed.
constexpr int kMaxMarkupDepth = 256;

// The deepest element nesting of the markup by a plain scan, never less than
// what TinyXML will build.
int MarkupDepth(const std::string &text);

} // namespace selvane
