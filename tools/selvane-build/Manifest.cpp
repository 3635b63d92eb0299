// The installer's manifest, made from the program's own.
#include "Manifest.h"

#include "ProductManifest.h"
#include "installer/config/ConfigurationDocument.h"

namespace selvane::build {

namespace {

constexpr uint16_t kManifestType = 24;       // RT_MANIFEST
constexpr uint16_t kProcessManifestId = 1;   // the one the loader reads for an executable
constexpr uint16_t kUsEnglish = 0x409;       // what windres and the Windows tools write
constexpr char kProductLevel[] = "level=\"asInvoker\"";

constexpr bool Contains(const char *text, const char *part) {
  for (; *text; ++text) {
    size_t i = 0;
    while (part[i] && text[i] == part[i]) ++i;
    if (!part[i]) return true;
  }
  return false;
}
static_assert(Contains(kProductManifest, kProductLevel), "the level is put where the program's manifest has its own");

} // namespace

bool ParseElevation(const std::string &word, Elevation &level) {
  if (word == "invoker") level = Elevation::kInvoker;
  else if (word == "highest") level = Elevation::kHighest;
  else if (word == "admin") level = Elevation::kAdmin;
  else return false;
  return true;
}

const char *ExecutionLevelName(Elevation level) {
  switch (level) {
  case Elevation::kHighest: return "highestAvailable";
  case Elevation::kAdmin: return "requireAdministrator";
  case Elevation::kInvoker: break;
  }
  return "asInvoker";
}

Elevation DefaultElevation(const std::string &configurationDocument) {
  TextMap store;
  ShortcutEntries shortcuts;
  ReadConfigurationDocument(configurationDocument, store, shortcuts);
  return store.Get(u"SoftChoosePath") == u"ProgramFiles" ? Elevation::kAdmin : Elevation::kInvoker;
}

std::string ManifestDocument(Elevation level) {
  std::string document = kProductManifest;
  document.replace(document.find(kProductLevel), sizeof kProductLevel - 1, std::string("level=\"") + ExecutionLevelName(level) + "\"");
  return document;
}

Resource ManifestResource(Elevation level) {
  return Resource{ResourceKey::Numbered(kManifestType), ResourceKey::Numbered(kProcessManifestId), kUsEnglish, 0,
                  ManifestDocument(level)};
}

} // namespace selvane::build
