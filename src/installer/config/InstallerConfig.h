// The process-wide installer configuration: the document embedded in the
// executable's resources, read once into a text store and a list of shortcut
// entries, and the target folder computed from it.
#pragma once
#include <string>

#include "installer/config/ConfigurationDocument.h"
#include "installer/config/TargetFolder.h"
#include "platform/Module.h"

namespace selvane {

class InstallerConfig {
public:
  InstallerConfig() = default;
  InstallerConfig(const InstallerConfig &) = delete;
  InstallerConfig &operator=(const InstallerConfig &) = delete;

  // Created empty on first use, never destroyed.
  static InstallerConfig &Instance();

  // Reads the module's "XML"/"CONFIGURE" resource (null: the running
  // executable) and computes the target folder. Always true.
  bool Load(platform::ModuleHandle module);
  // The same with every input given: the module's path, the document bytes
  // (null when the module has no such resource) and the special folders.
  void LoadFrom(platform::ModuleHandle module, const UString &modulePath, const std::string *document,
                const SpecialFolderSource &specialFolder);

  // The stored value; empty when absent or before loading.
  UString GetValue(const UString &key) const;
  const UString &GetTargetFolder() const { return targetFolder_; }
  const UString &GetModulePath() const { return modulePath_; }
  platform::ModuleHandle GetModule() const { return module_; }
  // Null before loading.
  const ShortcutEntries *GetShortcutEntries() const { return loaded_ ? &shortcuts_ : nullptr; }

private:
  platform::ModuleHandle module_ = nullptr;
  UString targetFolder_;
  UString modulePath_;
  bool loaded_ = false;
  TextMap store_;
  ShortcutEntries shortcuts_;
};

} // namespace selvane
