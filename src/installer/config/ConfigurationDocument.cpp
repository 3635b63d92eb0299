// The configuration document: walking TinyXML's tree into the stores.
#include "installer/config/ConfigurationDocument.h"

#include <tinyxml.h>

#include "installer/config/MarkupDepth.h"

namespace selvane {

// Zero bytes after the text. TinyXML steps over a UTF-8 sequence by the
// length its first byte announces, even when the text ends inside it, and
// reads on from there; a sequence is at most four bytes long, so after these
// it always lands on a zero and stops.
constexpr size_t kEndPadding = 8;

// Parses the text up to the first zero byte, as the installer copies its
// resource into a zero-terminated buffer. False for a document TinyXML
// refuses, one without a root element, and one nested too deeply to parse.
static bool ParseDocument(const std::string &bytes, TiXmlDocument &document) {
  std::string text(bytes.c_str());
  if (MarkupDepth(text) > kMaxMarkupDepth) return false;
  text.append(kEndPadding, '\0');
  document.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  return !document.Error() && document.RootElement();
}

// The text of the element's first child node when that node is text (plain
// or CDATA); anything else reads as empty.
static UString ValueOf(const TiXmlElement &element) {
  const TiXmlNode *first = element.FirstChild();
  const TiXmlText *text = first ? first->ToText() : nullptr;
  return text ? Utf8ToUtf16(text->Value()) : UString();
}

static void InsertChildren(const TiXmlElement &parent, TextMap &map) {
  for (const TiXmlElement *child = parent.FirstChildElement(); child; child = child->NextSiblingElement())
    map.Insert(Utf8ToUtf16(child->Value()), ValueOf(*child));
}

bool ReadConfigurationDocument(const std::string &bytes, TextMap &store, ShortcutEntries &shortcuts) {
  TiXmlDocument document;
  if (!ParseDocument(bytes, document)) return false;
  // The first node of that name, whatever its kind: a comment reading
  // "TheConfigure" ahead of the root hides it, as it does for any TinyXML user.
  const TiXmlNode *root = document.FirstChild("TheConfigure");
  const TiXmlElement *application = root ? root->FirstChildElement("Application") : nullptr;
  if (!application) return false;
  InsertChildren(*application, store);
  if (const TiXmlElement *config = root->FirstChildElement("ShortcutConfig")) {
    for (const TiXmlElement *entry = config->FirstChildElement(); entry; entry = entry->NextSiblingElement()) {
      auto fields = std::make_unique<TextMap>();
      InsertChildren(*entry, *fields);
      shortcuts.push_back(std::move(fields));
    }
  }
  return true;
}

bool IsWellFormedConfiguration(const std::string &bytes) {
  TiXmlDocument document;
  return ParseDocument(bytes, document);
}

} // namespace selvane
