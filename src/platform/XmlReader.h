// The small XML reader the configuration needs: a document becomes a tree of
// elements, each with the text of its first child node when that node is text.
// Both builds follow TinyXML's white-space rules: plain text loses leading and
// trailing white space and inner runs become one space; CDATA is verbatim;
// text that is only white space is no node at all.
#pragma once
#include <string>
#include <vector>

namespace selvane::platform {

struct XmlElement {
  std::string name;               // UTF-8
  bool firstChildIsText = false;  // the first child node is text (plain or CDATA)
  std::string text;               // that node's text, UTF-8
  std::vector<XmlElement> children;
};

// Deepest element nesting accepted; deeper documents count as not well-formed.
constexpr int kMaxXmlDepth = 256;

// Parses a UTF-8 document (line ends already normalised to LF). `document`
// stands for the document itself: its children are the top-level elements.
// False when the document is not well-formed; `document` is then empty.
bool ParseXmlDocument(const std::string &utf8, XmlElement &document);

} // namespace selvane::platform
