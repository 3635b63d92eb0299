// Building the format list from the format table.
#include "codecs/Codecs.h"

#include <string>

namespace selvane {

// Words of a space-separated list, empty words skipped; a null text has none.
static std::vector<std::string> SplitWords(const char *text) {
  std::vector<std::string> words;
  if (!text) return words;
  std::string word;
  for (const char *p = text;; ++p) {
    // The terminator counts as a separator too, so the last word is stored before the loop ends.
    if (*p == ' ' || *p == '\0') {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string has no guaranteed content, so it is cleared before the next word is
      // collected.
      word.clear();
      if (*p == '\0') break;
    } else {
      word += *p;
    }
  }
  return words;
}

HRESULT CCodecs::LoadFormats(const FormatTable &table) {
  return GuardedCall([&]() -> HRESULT {
    // The old list goes first, so an exception further down leaves only the entries finished so
    // far.
    formats.clear();
    for (size_t i = 0; i < table.Count(); ++i) {
      const FormatRecord &record = table.At(i);
      FormatEntry entry;
      entry.flags = record.flags;
      entry.createHandler = record.createHandler;
      entry.isArchive = record.isArchive;
      entry.name = AsciiToUString(record.name);
      const std::vector<std::string> exts = SplitWords(record.extensions);
      const std::vector<std::string> addExts = SplitWords(record.addExtensions);
      for (size_t k = 0; k < exts.size(); ++k) {
        FormatEntry::Extension extension;
        extension.ext = AsciiToUString(exts[k].c_str());
        // The two lists pair up by position, and "*" holds a place: "gz tgz" with "* .tar" gives
        // gz an empty addExt and tgz ".tar". Surplus addExts words are ignored.
        if (k < addExts.size() && addExts[k] != "*") extension.addExt = AsciiToUString(addExts[k].c_str());
        entry.extensions.push_back(std::move(extension));
      }
      formats.push_back(std::move(entry));
    }
    return kOk;
  });
}

} // namespace selvane
