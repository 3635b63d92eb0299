// The builder's check of an installer it wrote: with the password of an
// archive it encrypted itself, encrypted items are tested like the others;
// without it they can only be counted as untested.
#include <gtest/gtest.h>

#include "FolderBuilders.h"
#include "OutputVerifier.h"
#include "TestArchive.h"
#include "TestPaths.h"

using namespace selvane;
using namespace selvane::test;

namespace {

std::string EncryptedArchive(const std::string &password) {
  const std::string content = MixedData(5000, 7);
  SevenZipWriter w;
  w.AddFolder(EncryptFolder(MakeCoderFolder(method::kCopy, {}, content, {content}), password));
  w.AddStreamItem(U("secret.txt"));
  return w.Build();
}

TEST(OutputVerifier, TestsEncryptedItemsWithTheBuildersPassword) {
  ScratchDir dir("verify-encrypted");
  const std::string good = EncryptedArchive("pw");
  std::string damaged = good;
  damaged[32 + 100] ^= 0x01;  // inside the encrypted stream
  WriteFileBytes(dir / "good.exe", good);
  WriteFileBytes(dir / "damaged.exe", damaged);
  const UString password = U("pw");
  struct Case {
    const char *file;
    const UString *password;
    const char *failure;  // empty: the installer passes
    bool untestedNote;
  } cases[] = {
      {"good.exe", &password, "", false},
      {"damaged.exe", &password, "does not test clean: item \"secret.txt\"", false},
      {"good.exe", nullptr, "", true},
      {"damaged.exe", nullptr, "", true},  // nothing to tell it by without the password
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.password ? " with the password" : " without a password"));
    build::VerifyOptions options;
    options.password = c.password;
    const build::VerifyOutcome outcome = build::VerifyInstaller(U((dir / c.file).c_str()), options);
    if (*c.failure)
      EXPECT_NE(outcome.failure.find(c.failure), std::string::npos) << outcome.failure;
    else
      EXPECT_EQ(outcome.failure, "");
    const bool noted = !outcome.notes.empty() && outcome.notes[0].find("encrypted items were not tested") != std::string::npos;
    EXPECT_EQ(noted, c.untestedNote);
  }
}

} // namespace
