// Parsing the --from switches (see the header).
#include "PackOptions.h"

#include "LzmaEncoding.h"
#include "platform/FileSystem.h"

namespace selvane::build {

const char kPackUsage[] =
    "  selvane-build --from FOLDER --stub STUB.exe [--config CONFIG.xml]\n"
    "                [--registry DATA.reg] --output SETUP.exe [--method lzma2|lzma|ppmd|copy]\n"
    "                [--level 0-9] [--block-size N[k|m|g]] [--threads N]\n"
    "                [--password TEXT | --password-file FILE [--encrypt-names]] [--verbose]\n";

namespace {

const char16_t *const kValueSwitches[] = {u"--method", u"--level", u"--block-size", u"--threads", u"--password",
                                          u"--password-file"};

// A decimal number with an optional k, m or g suffix (powers of 1024).
bool ParseSize(const UString &text, uint64_t &value) {
  value = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    if (value > (UINT64_MAX - 9) / 10) return false;
    value = value * 10 + (text[i] - u'0');
  }
  if (i == 0) return false;
  unsigned shift = 0;
  if (i + 1 == text.size()) {
    const char16_t s = text[i] | 0x20;
    shift = s == u'k' ? 10 : s == u'm' ? 20 : s == u'g' ? 30 : 64;
    if (shift == 64) return false;
  } else if (i != text.size()) {
    return false;
  }
  if (value > (UINT64_MAX >> shift)) return false;
  value <<= shift;
  return true;
}

bool ReadPasswordFile(const UString &path, UString &password, std::string &error) {
  platform::InputFile file;
  std::string bytes;
  char buffer[4096];
  uint32_t got = 0;
  if (!file.Open(path)) {
    error = "cannot read the password file " + Utf16ToUtf8(path);
    return false;
  }
  while (bytes.size() < (1u << 16) && file.Read(buffer, sizeof(buffer), got) && got > 0) bytes.append(buffer, got);
  bytes = bytes.substr(0, bytes.find_first_of("\r\n"));
  if (bytes.empty()) {
    error = "the password file " + Utf16ToUtf8(path) + " has no password on its first line";
    return false;
  }
  password = Utf8ToUtf16(bytes);
  return true;
}

} // namespace

bool IsPackSwitch(const UString &name) {
  if (name == u"--verbose" || name == u"--encrypt-names") return true;
  for (const char16_t *s : kValueSwitches)
    if (name == s) return true;
  return false;
}

bool TakePackSwitch(const std::vector<UString> &args, size_t &i, PackOptions &o, std::string &error) {
  const UString &name = args[i];
  if (name == u"--verbose") return o.verbose = true;
  if (name == u"--encrypt-names") return o.encryptNames = true;
  if (i + 1 == args.size() || args[i + 1].empty()) {
    error = "missing value after " + Utf16ToUtf8(name);
    return false;
  }
  const UString &value = args[++i];
  const std::string bad = "bad value " + Utf16ToUtf8(value) + " for " + Utf16ToUtf8(name);
  uint64_t number = 0;
  if (name == u"--method") {
    if (value == u"lzma2") o.method = PackMethod::kLzma2;
    else if (value == u"lzma") o.method = PackMethod::kLzma;
    else if (value == u"ppmd") o.method = PackMethod::kPpmd;
    else if (value == u"copy") o.method = PackMethod::kCopy;
    else return error = bad + " (lzma2, lzma, ppmd or copy)", false;
  } else if (name == u"--level") {
    if (value.size() != 1 || value[0] < u'0' || value[0] > u'9') return error = bad + " (0 to 9)", false;
    o.level = value[0] - u'0';
  } else if (name == u"--block-size") {
    if (!ParseSize(value, number) || number < (1u << 16) || number > (uint64_t{1} << 30))
      return error = bad + " (64k to 1g)", false;
    o.blockSize = number;
  } else if (name == u"--threads") {
    if (!ParseSize(value, number) || number < 1 || number > 256) return error = bad + " (1 to 256)", false;
    o.threads = static_cast<unsigned>(number);
  } else if (o.password) {
    return error = "give one password, with --password or --password-file", false;
  } else if (name == u"--password") {
    o.password = value;
  } else {
    UString password;
    if (!ReadPasswordFile(value, password, error)) return false;
    o.password = password;
  }
  return true;
}

bool CheckPackOptions(const PackOptions &o, std::string &error) {
  if (o.encryptNames && !o.password) return error = "--encrypt-names needs --password or --password-file", false;
  if (o.password && o.password->empty()) return error = "the password is empty", false;
  if (o.level != 0 && (o.method == PackMethod::kLzma2 || o.method == PackMethod::kLzma) && !LzmaEncodingAvailable())
    return error = "this build of selvane-build has no LZMA encoder: use --method ppmd or copy", false;
  return true;
}

} // namespace selvane::build
