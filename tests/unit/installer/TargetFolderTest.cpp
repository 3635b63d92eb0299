// Target folder selection from "SoftChoosePath" and "SoftFilePath".
#include <gtest/gtest.h>

#include "installer/config/TargetFolder.h"

using namespace selvane;

namespace {

// One row: the two settings and the module's own path go in, and the folder expected back always
// ends in a backslash.
struct Case {
  const char16_t *choose;
  const char16_t *subFolder;
  const char16_t *module;
  const char16_t *expected;
};

// Fake folder lookup that knows two ids; the empty string for any other id means the folder is not
// available.
UString Folders(int id) {
  if (id == 26) return u"C:\\users\\me\\AppData\\Roaming";
  if (id == 38) return u"C:\\Program Files (x86)";
  return UString();
}

// The rows pin exact behaviour: names match by case, so "appdata" falls back to the module's
// folder, and a backslash is appended even to "Tools\", which doubles it.
TEST(TargetFolder, ChoosesBaseFolderAndAppendsSubFolder) {
  const Case cases[] = {
      {u"", u"", u"C:\\Downloads\\setup.exe", u"C:\\Downloads\\"},
      {u"CurrentPath", u"", u"C:\\Downloads\\setup.exe", u"C:\\Downloads\\"},
      {u"", u"Tools", u"D:\\setup.exe", u"D:\\Tools\\"},
      {u"ProgramFiles", u"Vendor\\App", u"C:\\x\\setup.exe", u"C:\\Program Files (x86)\\Vendor\\App\\"},
      {u"AppData", u"", u"C:\\x\\setup.exe", u"C:\\users\\me\\AppData\\Roaming\\"},
      {u"appdata", u"", u"C:\\x\\setup.exe", u"C:\\x\\"},
      {u"Elsewhere", u"", u"\\\\server\\share\\setup.exe", u"\\\\server\\share\\"},
      {u"", u"Tools\\", u"C:\\x\\setup.exe", u"C:\\x\\Tools\\\\"},
      {u"", u"..\\up", u"C:\\x\\setup.exe", u"C:\\x\\..\\up\\"},
      {u"", u"", u"setup.exe", u"\\"},
      {u"", u"", u"/opt/app/selvane", u"/opt/app\\"},
  };
  for (const Case &c : cases) {
    // Names the failing row, as all rows share one assertion.
    SCOPED_TRACE(Utf16ToUtf8(c.module) + " " + Utf16ToUtf8(c.choose) + " " + Utf16ToUtf8(c.subFolder));
    EXPECT_EQ(Utf16ToUtf8(SelectTargetFolder(c.choose, c.subFolder, c.module, Folders)), Utf16ToUtf8(c.expected));
  }
}

TEST(TargetFolder, MissingSpecialFolderGivesTheDriveRoot) {
  const auto none = [](int) { return UString(); };
  // An empty lookup result is used as it is, with no fall back to C:\x.
  EXPECT_EQ(SelectTargetFolder(u"AppData", u"", u"C:\\x\\s.exe", none), u"\\");
  EXPECT_EQ(SelectTargetFolder(u"ProgramFiles", u"App", u"C:\\x\\s.exe", none), u"\\App\\");
}

} // namespace
