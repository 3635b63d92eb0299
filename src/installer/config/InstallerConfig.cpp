// Loading the installer configuration from the executable's resources.
#include "installer/config/InstallerConfig.h"

#include "platform/SpecialFolders.h"

namespace selvane {

// Keeps one process-wide configuration: Load gathers the module's path and resource bytes, and
// LoadFrom replaces all earlier state with what they give.
InstallerConfig &InstallerConfig::Instance() {
  static InstallerConfig instance;
  return instance;
}

bool InstallerConfig::Load(platform::ModuleHandle module) {
  std::string document;
  const bool found = platform::LoadModuleResource(module, kConfigurationResourceType, kConfigurationResourceName,
                                                  document);
  LoadFrom(module, platform::GetModulePath(module), found ? &document : nullptr, platform::GetSpecialFolder);
  return true;
}

void InstallerConfig::LoadFrom(platform::ModuleHandle module, const UString &modulePath, const std::string *document,
                               const SpecialFolderSource &specialFolder) {
  module_ = module;
  modulePath_ = modulePath;
  // Needed on a repeated load: the reader keeps the first value of a key, so old values would win
  // over new ones and shortcuts would pile up.
  store_.Clear();
  shortcuts_.clear();
  loaded_ = true;
  if (document) ReadConfigurationDocument(*document, store_, shortcuts_);
  // Must follow the read, as both values come from store_; without a document they are empty,
  // which selects the module's own folder.
  targetFolder_ = SelectTargetFolder(GetValue(u"SoftChoosePath"), GetValue(u"SoftFilePath"), modulePath_,
                                     specialFolder);
}

UString InstallerConfig::GetValue(const UString &key) const { return store_.Get(key); }

} // namespace selvane
