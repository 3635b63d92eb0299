// The text listing of a read configuration, for the build tool and the tests.
// It lives apart from the reader so that the installer, which never lists,
// does not carry it.
#pragma once
#include <string>

#include "installer/config/ConfigurationDocument.h"

namespace selvane {

// What an installer would read, as text: "[Application]" and one line
// key=value per entry in key order, then "[Shortcut]" and its fields for each
// shortcut entry. Control characters and "%" in keys and values are written
// as "%" and two hex digits. Tests and the build tool share this form.
std::string ListConfiguration(const TextMap &store, const ShortcutEntries &shortcuts);

} // namespace selvane
