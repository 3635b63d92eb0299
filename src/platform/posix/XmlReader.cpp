// Native XML reading through TinyXML, which fixes the white-space rules both
// builds follow. TinyXML parses recursively, so the nesting depth is measured
// first and deep documents are refused before they can exhaust the stack.
#include "platform/XmlReader.h"

#include <tinyxml.h>

#include <cstring>

namespace selvane::platform {

// Deepest element nesting of a document by a plain scan of its markup, never
// less than what TinyXML will see. Comments and CDATA are skipped whole, other
// "<?" and "<!" constructs up to the first ">" as TinyXML does; quoted
// attribute values may hold ">".
static int MarkupDepth(const std::string &s) {
  int depth = 0, deepest = 0;
  size_t i = 0;
  auto skipPast = [&](const char *end) {
    const size_t at = s.find(end, i);
    i = at == std::string::npos ? s.size() : at + std::strlen(end);
  };
  while ((i = s.find('<', i)) != std::string::npos) {
    if (s.compare(i, 4, "<!--") == 0) skipPast("-->");
    else if (s.compare(i, 9, "<![CDATA[") == 0) skipPast("]]>");
    else if (s.compare(i, 2, "<?") == 0 || s.compare(i, 2, "<!") == 0) skipPast(">");
    else if (s.compare(i, 2, "</") == 0) {
      --depth;
      skipPast(">");
    } else {
      char quote = 0;
      size_t j = i + 1;
      for (; j < s.size(); ++j) {
        if (quote) {
          if (s[j] == quote) quote = 0;
        } else if (s[j] == '"' || s[j] == '\'') {
          quote = s[j];
        } else if (s[j] == '>') {
          break;
        }
      }
      if (j >= s.size() || s[j - 1] != '/') ++depth;
      if (depth > deepest) deepest = depth;
      i = j;
    }
  }
  return deepest;
}

static void Collect(const TiXmlNode &node, XmlElement &out) {
  for (const TiXmlElement *e = node.FirstChildElement(); e; e = e->NextSiblingElement()) {
    XmlElement child;
    child.name = e->Value();
    if (const TiXmlNode *first = e->FirstChild()) {
      if (const TiXmlText *text = first->ToText()) {
        child.firstChildIsText = true;
        child.text = text->Value();
      }
    }
    Collect(*e, child);
    out.children.push_back(std::move(child));
  }
}

bool ParseXmlDocument(const std::string &utf8, XmlElement &document) {
  document = XmlElement();
  if (MarkupDepth(utf8) > kMaxXmlDepth) return false;
  TiXmlDocument doc;
  doc.Parse(utf8.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  if (doc.Error() || !doc.RootElement()) return false;
  Collect(doc, document);
  return true;
}

} // namespace selvane::platform
