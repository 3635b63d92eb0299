// Reading the installer configuration document (root TheConfigure, values in
// Application, shortcuts in ShortcutConfig) into its stores.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "base/Text.h"
#include "installer/config/MapParameter.h"

namespace selvane {

using TextMap = MapParameter<UString, UString>;
using ShortcutEntries = std::vector<std::unique_ptr<TextMap>>;

// Resource type and name under which the document is stored.
constexpr const char16_t *kConfigurationResourceType = u"XML";
constexpr const char16_t *kConfigurationResourceName = u"CONFIGURE";

// Fills `store` from the Application element (the first value of a key wins)
// and `shortcuts` from the ShortcutConfig element, in document order. The
// bytes end at the first zero byte. A document that does not parse, lacks the
// root or lacks Application adds nothing (ShortcutConfig is then not read
// either); the result says whether Application was found.
bool ReadConfigurationDocument(const std::string &bytes, TextMap &store, ShortcutEntries &shortcuts);

// Whether the bytes up to the first zero byte parse as a document with a root
// element: what every build's reader accepts.
bool IsWellFormedConfiguration(const std::string &bytes);

} // namespace selvane
