// On a console the program writes UTF-16 and reads typed text as UTF-16, so
// its Chinese texts and every name read right whatever the console's code
// page (437 in the test prefix), and a typed non-ASCII password arrives
// intact. Wine gives the program a console when it runs on a terminal; the
// bytes written to pipes and files are checked in ExtractionConsoleTest.
#include <gtest/gtest.h>

#include "SevenZipAes.h"
#include "TestArchive.h"
#include "SfxHarness.h"
#include "WineRunner.h"

using namespace selvane;
using namespace selvane::test;

namespace {

// The UTF-8 forms of the program's GBK texts.
const std::string kAllExtractedUtf8 = "所有文件都解压成功";
const std::string kExtractingUtf8 = "正在解压 ";

AesBytes Utf16LeBytes(const UString &text) {
  AesBytes out;
  for (char16_t c : text) {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  return out;
}

// One item stored under 7zAES (no key stretching) with the password.
void AddEncryptedFile(SevenZipWriter &w, const std::string &utf8Name, const std::string &data,
                      const UString &password) {
  AesBytes plain(data.begin(), data.end());
  plain.resize((plain.size() + 15) / 16 * 16, 0);
  const AesBytes iv = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const AesBytes packed = Aes256CbcEncrypt(plain, SevenZipAesKey(0x3F, {}, Utf16LeBytes(password)), iv);
  w.AddFolder(MakeCoderFolder(method::kAes, SevenZipAesProps(0x3F, {}, iv), std::string(packed.begin(), packed.end()),
                              {data}));
  w.AddStreamItem(U(utf8Name.c_str()));
}

TEST(ConsoleTextE2E, AConsoleShowsEveryTextAndTakesATypedNonAsciiPassword) {
  const std::string password = "p\xC3\xA4\xE5\xAF\x86";  // "pä密"
  SevenZipWriter w;
  AddEncryptedFile(w, "\xC3\xBC" "ber.txt", "alpha", U(password.c_str()));
  AddEncryptedFile(w, "\xE4\xB8\xAD.txt", "beta", U(password.c_str()));
  SfxHarness sfx;
  sfx.Append(w.Build());

  const TerminalRun r =
      RunUnderWineInTerminal(sfx.exe(), {}, {{"Enter password (will not be echoed):", password + "\r"}}, sfx.dir());
  const std::string screen = TerminalText(r.output);
  EXPECT_EQ(r.exitCode, 0) << screen;
  EXPECT_NE(screen.find(kExtractingUtf8 + "- \xC3\xBC" "ber.txt\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find(kExtractingUtf8 + "- \xE4\xB8\xAD.txt\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find(kAllExtractedUtf8 + "\n"), std::string::npos) << screen;
  EXPECT_EQ(screen.find(password), std::string::npos) << "the password is not echoed";
  EXPECT_EQ(ReadFileBytes(sfx.dir() / "\xC3\xBC" "ber.txt"), "alpha");
  EXPECT_EQ(ReadFileBytes(sfx.dir() / "\xE4\xB8\xAD.txt"), "beta");
}

TEST(ConsoleTextE2E, ErrorsOnAConsoleNameTheItemReadably) {
  SevenZipWriter w;
  w.AddFile(U("\xE4\xB8\xAD.txt"), "beta");
  w.folders[0].crc = TestCrc("beta") ^ 1;
  SfxHarness sfx;
  sfx.Append(w.Build());
  const TerminalRun r = RunUnderWineInTerminal(sfx.exe(), {}, {}, sfx.dir());
  const std::string screen = TerminalText(r.output);
  EXPECT_EQ(r.exitCode, 2) << screen;
  EXPECT_NE(screen.find("ERROR: CRC Failed : \xE4\xB8\xAD.txt\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Sub items Errors: 1\n"), std::string::npos) << screen;
}

} // namespace
