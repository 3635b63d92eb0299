// The configuration document: walking the XML tree into the stores, and the
// text listing of what was read.
#include "installer/config/ConfigurationDocument.h"


#include "platform/XmlReader.h"

namespace selvane {

using platform::XmlElement;

// Up to the first zero byte, with CR LF and lone CR turned into LF as an XML
// processor does, so both readers see the same line ends even inside CDATA.
static std::string PrepareText(const std::string &bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size() && bytes[i] != '\0'; ++i) {
    if (bytes[i] == '\r') {
      text += '\n';
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      text += bytes[i];
    }
  }
  return text;
}

static const XmlElement *FirstChildNamed(const XmlElement &parent, const char *name) {
  for (const XmlElement &child : parent.children)
    if (child.name == name) return &child;
  return nullptr;
}

static void InsertChildren(const XmlElement &parent, TextMap &map) {
  for (const XmlElement &child : parent.children)
    map.Insert(Utf8ToUtf16(child.name), child.firstChildIsText ? Utf8ToUtf16(child.text) : UString());
}

bool ReadConfigurationDocument(const std::string &bytes, TextMap &store, ShortcutEntries &shortcuts) {
  XmlElement document;
  if (!platform::ParseXmlDocument(PrepareText(bytes), document)) return false;
  const XmlElement *root = FirstChildNamed(document, "TheConfigure");
  if (!root) return false;
  const XmlElement *application = FirstChildNamed(*root, "Application");
  if (!application) return false;
  InsertChildren(*application, store);
  if (const XmlElement *config = FirstChildNamed(*root, "ShortcutConfig")) {
    for (const XmlElement &entry : config->children) {
      auto fields = std::make_unique<TextMap>();
      InsertChildren(entry, *fields);
      shortcuts.push_back(std::move(fields));
    }
  }
  return true;
}

bool IsWellFormedConfiguration(const std::string &bytes) {
  XmlElement document;
  return platform::ParseXmlDocument(PrepareText(bytes), document);
}

static std::string Escape(const UString &text) {
  std::string out;
  for (unsigned char c : Utf16ToUtf8(text)) {
    if (c < 0x20 || c == 0x7F || c == '%') {
      out += '%';
      out += HexDigits(c, 2);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

static void ListMap(const TextMap &map, std::string &out) {
  for (const auto &entry : map) out += Escape(entry.first) + "=" + Escape(entry.second) + "\n";
}

std::string ListConfiguration(const TextMap &store, const ShortcutEntries &shortcuts) {
  std::string out = "[Application]\n";
  ListMap(store, out);
  for (const auto &entry : shortcuts) {
    out += "[Shortcut]\n";
    ListMap(*entry, out);
  }
  return out;
}

} // namespace selvane
