// The default configuration document, laid out as TinyXML prints it (the
// declaration with a space before "?>", each CDATA on a line of its own, the
// empty element as "<ShortcutConfig />").
#include "installer/config/DefaultConfiguration.h"

namespace selvane {

const std::string &DefaultConfigurationDocument() {
  static const std::string document = [] {
    struct Entry {
      const char *key;
      const char *value;
    };
    static const Entry kEntries[] = {
        {"SoftTitle", ""},      {"FinishDelSfxFile", "false"}, {"TargetFolderDelFile", ""},
        {"SoftFileSize", "100000"}, {"SoftFilePath", ""},     {"SoftChoosePath", ""},
        {"SoftRunMode", ""},    {"ExtractBeforeRun", ""},      {"ExtractAfterRun", ""},
    };
    std::string d = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<TheConfigure version=\"1.0\">\r\n  <Application>\r\n";
    for (const Entry &e : kEntries) {
      d += std::string("    <") + e.key + ">\r\n";
      d += std::string("      <![CDATA[") + e.value + "]]>\r\n";
      d += std::string("    </") + e.key + ">\r\n";
    }
    d += "  </Application>\r\n  <ShortcutConfig />\r\n</TheConfigure>\r\n";
    return d;
  }();
  return document;
}

} // namespace selvane
