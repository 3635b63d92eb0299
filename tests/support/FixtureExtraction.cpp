// The fixture runs: staging, the program's run and the checks per expected
// outcome. Every check compares against the manifest; where an archive's
// contents are not listed, an independent reader (bsdtar) gives them when it
// can read the archive.
#include "FixtureExtraction.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "ConsoleScreen.h"
#include "TestPaths.h"
#include "console/ConsoleTexts.h"

namespace fs = std::filesystem;

namespace selvane::test {

namespace {

constexpr char kPrompt[] = "\nEnter password (will not be echoed):";
constexpr char kWrong[] = "wrong password";
constexpr char kWrongTyped[] = "still wrong\n";
constexpr char kOpenWrongPassword[] = "Can not open encrypted archive. Wrong password?";
constexpr const char *kWrongPasswordTexts[] = {"Data Error in encrypted file. Wrong password?",
                                               "CRC Failed in encrypted file. Wrong password?"};
constexpr char kUnsupported[] = "Unsupported Method";

// Where this program's rules give another outcome than the manifest's
// source expected, with the reason.
void ApplyOwnRules(FixtureArchive &a) {
  if (a.name == "edge/encryption_truncated.7z") {
    // The packed stream ends 15 bytes into its second AES block, but the
    // folder's single byte lies in the first, whole block: the filter coder
    // stops at the output size and never meets the cut. The stored CRC-32
    // (6ABF4A82) is that of "7", which is what must come out.
    a.outcome = FixtureOutcome::kExtracts;
    a.expectation = "the one byte decrypts from the first whole block and passes its CRC";
    a.items.at(0).content = "7";
  }
}

std::string Sha256Hex(const std::string &bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < size; ++i) {
    out.push_back(hex[digest[i] >> 4]);
    out.push_back(hex[digest[i] & 15]);
  }
  return out;
}

struct Entry {
  bool isFolder = false;
  std::string bytes;
};
using Tree = std::map<std::string, Entry>;  // '/'-separated paths below the folder

Tree ReadTree(const fs::path &root, const std::set<std::string> &leaveOut) {
  Tree tree;
  for (const auto &e : fs::recursive_directory_iterator(root)) {
    const std::string rel = fs::relative(e.path(), root).generic_string();
    if (leaveOut.count(rel)) continue;
    Entry entry;
    entry.isFolder = e.is_directory();
    if (!entry.isFolder) entry.bytes = ReadFileBytes(e.path());
    tree[rel] = entry;
  }
  return tree;
}

std::string Listing(const Tree &tree) {
  std::string s;
  for (const auto &[path, e] : tree) s += "  " + path + (e.isFolder ? "/" : " " + std::to_string(e.bytes.size())) + "\n";
  return s.empty() ? "  (nothing)\n" : s;
}

// The item path as the console prints it.
std::string Shown(const std::string &path) {
  std::string s = path;
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

bool IsAscii(const std::string &s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

size_t Count(const std::string &haystack, const std::string &needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

// The text of every "ERROR: " line of standard error.
std::vector<std::string> ErrorLines(const std::string &err) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < err.size()) {
    size_t end = err.find('\n', start);
    if (end == std::string::npos) end = err.size();
    const std::string line = err.substr(start, end - start);
    if (line.rfind("ERROR: ", 0) == 0) lines.push_back(line.substr(7));
    start = end + 1;
  }
  return lines;
}

// "text : item" split into its two parts; the item is empty when absent.
std::pair<std::string, std::string> SplitItemError(const std::string &line) {
  const size_t at = line.find(" : ");
  if (at == std::string::npos) return {line, ""};
  return {line.substr(0, at), line.substr(at + 3)};
}

const ExpectedItem *FindItemShown(const FixtureArchive &a, const std::string &shown) {
  for (const ExpectedItem &i : a.items)
    if (Shown(i.path) == shown) return &i;
  return nullptr;
}

// The listed items that must be on disk, with every folder above them.
std::set<std::string> ExpectedPaths(const std::vector<const ExpectedItem *> &items) {
  std::set<std::string> paths;
  for (const ExpectedItem *i : items) {
    fs::path p(i->path);
    paths.insert(p.generic_string());
    for (p = p.parent_path(); !p.empty(); p = p.parent_path()) paths.insert(p.generic_string());
  }
  return paths;
}

void ExpectContent(const ExpectedItem &item, const Tree &tree) {
  const auto it = tree.find(item.path);
  if (it == tree.end()) {
    ADD_FAILURE() << item.path << " is missing";
    return;
  }
  EXPECT_EQ(it->second.isFolder, item.isFolder) << item.path;
  if (item.isFolder) return;
  const std::string &bytes = it->second.bytes;
  if (item.size) {
    EXPECT_EQ(bytes.size(), *item.size) << item.path;
  }
  if (item.content) {
    EXPECT_TRUE(bytes == *item.content) << item.path << ": content differs from its recipe";
  }
  if (!item.sha256.empty()) {
    EXPECT_EQ(Sha256Hex(bytes), item.sha256) << item.path;
  }
}

// The tree holds exactly `items` (and their folders), each as listed.
void ExpectExactly(const std::vector<const ExpectedItem *> &items, const Tree &tree) {
  const std::set<std::string> expected = ExpectedPaths(items);
  std::set<std::string> found;
  for (const auto &[path, e] : tree) found.insert(path);
  EXPECT_EQ(found, expected);
  for (const ExpectedItem *i : items) ExpectContent(*i, tree);
}

// What an independent reader makes of the archive, when it can read it.
std::optional<Tree> OracleTree(const FixtureArchive &a) {
  const fs::path bsdtar = "/usr/bin/bsdtar";
  if (!fs::exists(bsdtar)) return std::nullopt;
  ScratchDir dir("oracle");
  std::string whole = ReadFileBytes(FixturesDir() / a.name);
  for (const std::string &v : a.volumes) whole += ReadFileBytes(FixturesDir() / v);
  WriteFileBytes(dir / "whole.7z", whole);
  fs::create_directory(dir / "out");
  const RunResult r = RunProgram({bsdtar.string(), "-xf", (dir / "whole.7z").string(), "-C", (dir / "out").string()});
  if (r.exitCode != 0 || !r.err.empty()) return std::nullopt;
  return ReadTree(dir / "out", {});
}

struct Staged {
  fs::path exe;
  std::set<std::string> names;  // what the test put in the folder
};

Staged Stage(const FixtureArchive &a, const SelfExtractorHost &host, const fs::path &dir) {
  Staged s;
  const std::string program = ReadFileBytes(host.program);
  if (!a.volumes.empty()) {
    // A split set is found beside a program named like its first volume
    // without ".7z.001".
    const std::string first = fs::path(a.name).filename().string();
    const std::string base = first.substr(0, first.find('.'));
    s.exe = dir / (base + ".exe");
    WriteFileBytes(s.exe, program);
    std::vector<std::string> all{a.name};
    all.insert(all.end(), a.volumes.begin(), a.volumes.end());
    for (const std::string &v : all) {
      const std::string name = fs::path(v).filename().string();
      WriteFileBytes(dir / name, ReadFileBytes(FixturesDir() / v));
      s.names.insert(name);
    }
  } else if (host.appendArchive) {
    s.exe = dir / "setup.exe";
    WriteFileBytes(s.exe, program + ReadFileBytes(FixturesDir() / a.name));
  } else {
    s.exe = dir / "setup.exe";
    WriteFileBytes(s.exe, program);
    WriteFileBytes(dir / "setup.7z", ReadFileBytes(FixturesDir() / a.name));
    s.names.insert("setup.7z");
  }
  s.names.insert(s.exe.filename().string());
  fs::permissions(s.exe, fs::perms::owner_all, fs::perm_options::add);
  return s;
}

// Items given `password` extract; the others are reported with a
// wrong-password text and leave nothing on disk.
void CheckPasswordRun(const FixtureArchive &a, const std::string &password, const RunResult &r, const Tree &tree) {
  std::vector<const ExpectedItem *> good, wrong;
  for (const ExpectedItem &i : a.items)
    (i.password.empty() || i.password == password ? good : wrong).push_back(&i);
  ExpectExactly(good, tree);
  const std::string shown = Visible(r.out);
  for (const ExpectedItem *i : good)
    if (IsAscii(i->path)) {
      EXPECT_NE(shown.find(std::string(text::kExtracting) + "- " + Shown(i->path) + "\n"), std::string::npos)
          << i->path << " not announced";
    }
  if (wrong.empty()) {
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    const std::string end = std::string(text::kAllExtracted) + "\n";
    EXPECT_TRUE(shown.size() >= end.size() && shown.compare(shown.size() - end.size(), end.size(), end) == 0)
        << "no success summary at the end";
    return;
  }
  EXPECT_EQ(r.exitCode, 2);
  const std::vector<std::string> errors = ErrorLines(r.err);
  EXPECT_EQ(errors.size(), wrong.size());
  for (const std::string &line : errors) {
    const auto [what, item] = SplitItemError(line);
    EXPECT_TRUE(what == kWrongPasswordTexts[0] || what == kWrongPasswordTexts[1]) << line;
    const ExpectedItem *listed = FindItemShown(a, item);
    EXPECT_TRUE(listed && std::find(wrong.begin(), wrong.end(), listed) != wrong.end()) << line;
  }
  EXPECT_NE(shown.find("Sub items Errors: " + std::to_string(wrong.size()) + "\n"), std::string::npos);
}

void CheckUnlisted(const FixtureArchive &a, const RunResult &r, const Tree &tree) {
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
  const std::string shown = Visible(r.out);
  EXPECT_NE(shown.find(std::string(text::kAllExtracted) + "\n"), std::string::npos);
  EXPECT_FALSE(tree.empty());
  // Every announced name is printable, stays inside and is on disk.
  const std::string mark = std::string(text::kExtracting) + "- ";
  size_t announced = 0;
  for (size_t at = shown.find(mark); at != std::string::npos; at = shown.find(mark, at + 1)) {
    const size_t end = shown.find('\n', at);
    const std::string name = shown.substr(at + mark.size(), end - at - mark.size());
    ++announced;
    EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x20; }))
        << name;
    EXPECT_EQ(name.find(".."), std::string::npos) << name;
    std::string onDisk = name;
    std::replace(onDisk.begin(), onDisk.end(), '\\', '/');
    if (IsAscii(name)) {
      EXPECT_TRUE(tree.count(onDisk)) << name << " announced but not on disk";
    }
  }
  EXPECT_GT(announced, 0u);
  if (const std::optional<Tree> oracle = OracleTree(a)) {
    EXPECT_EQ(Listing(tree), Listing(*oracle));
    for (const auto &[path, e] : *oracle) {
      const auto it = tree.find(path);
      if (it != tree.end() && !e.isFolder) {
        EXPECT_TRUE(it->second.bytes == e.bytes) << path << " differs from bsdtar's";
      }
    }
  }
}

void CheckWrongPassword(const FixtureArchive &a, const Staged &staged, const SelfExtractorHost &host,
                        const RunResult &r, const Tree &tree) {
  if (r.err.find(kOpenWrongPassword) != std::string::npos) {
    // Encrypted headers: each open pass (by the name's extension, then by any
    // format) tries three passwords, -p or the last one typed first, then
    // two typed ones. A program holding the archive gets both passes; an
    // archive beside it, named .7z, only the first, as the second pass also
    // weighs the Split format.
    EXPECT_NE(a.headerEncrypted, std::optional<bool>(false)) << "only the payload is encrypted";
    const size_t prompts = host.appendArchive && a.volumes.empty() ? 4 : 2;
    // Garbage that decodes without a data error fails the header's CRC
    // instead, which the open attempt's error flags add.
    const std::string report = "ERROR: " + host.shownPath(staged.exe) + "\n" + kOpenWrongPassword + "\n\n";
    EXPECT_TRUE(r.err == report || r.err == report + "ERRORS:\nHeaders Error\n") << r.err;
    EXPECT_EQ(Count(r.out, kPrompt), prompts);
    // An archive that cannot be opened installs nothing: a failure.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(tree.empty()) << Listing(tree);
    return;
  }
  EXPECT_NE(a.headerEncrypted, std::optional<bool>(true)) << "the encrypted header opened with a wrong password";
  EXPECT_EQ(Count(r.out, kPrompt), 0u);
  EXPECT_EQ(r.exitCode, 2);
  const std::vector<std::string> errors = ErrorLines(r.err);
  EXPECT_FALSE(errors.empty());
  std::set<std::string> reported;
  for (const std::string &line : errors) {
    const auto [what, item] = SplitItemError(line);
    EXPECT_TRUE(what == kWrongPasswordTexts[0] || what == kWrongPasswordTexts[1]) << line;
    std::string onDisk = item;
    std::replace(onDisk.begin(), onDisk.end(), '\\', '/');
    reported.insert(onDisk);
    EXPECT_FALSE(tree.count(onDisk)) << item << ": decrypted garbage left on disk";
  }
  // Plain items beside the encrypted ones still come out whole.
  for (const ExpectedItem &i : a.items)
    if (!reported.count(i.path) && !i.isFolder) ExpectContent(i, tree);
  EXPECT_NE(Visible(r.out).find("Sub items Errors: " + std::to_string(errors.size()) + "\n"), std::string::npos);
}

void CheckUnsupported(const FixtureArchive &a, const RunResult &r, const Tree &tree) {
  EXPECT_EQ(r.exitCode, 2);
  const std::vector<std::string> errors = ErrorLines(r.err);
  EXPECT_FALSE(errors.empty());
  std::set<const ExpectedItem *> reported;
  for (const std::string &line : errors) {
    const auto [what, item] = SplitItemError(line);
    EXPECT_EQ(what, kUnsupported) << line;
    const ExpectedItem *listed = FindItemShown(a, item);
    EXPECT_TRUE(listed) << line;
    reported.insert(listed);
  }
  // Unsupported items are tested, not written; the others come out whole.
  for (const ExpectedItem &i : a.items) {
    if (reported.count(&i)) {
      EXPECT_FALSE(tree.count(i.path)) << i.path << " written although unsupported";
    } else {
      ExpectContent(i, tree);
    }
  }
  EXPECT_NE(Visible(r.out).find("Sub items Errors: " + std::to_string(errors.size()) + "\n"), std::string::npos);
}

void CheckDamaged(const RunResult &r, const Tree &tree) {
  const std::vector<std::string> errors = ErrorLines(r.err);
  ASSERT_FALSE(errors.empty()) << "no error reported";
  EXPECT_EQ(r.exitCode, 2);
  if (r.err.find("Can not open the file as") != std::string::npos) {
    // Not opened: reported, nothing written.
    EXPECT_TRUE(tree.empty()) << Listing(tree);
    return;
  }
  EXPECT_NE(Visible(r.out).find("\nArchive Errors\n"), std::string::npos);
  // An item with a data error leaves no partial file.
  for (const std::string &line : errors) {
    const auto [what, item] = SplitItemError(line);
    std::string onDisk = item;
    std::replace(onDisk.begin(), onDisk.end(), '\\', '/');
    if (what == "Data Error") {
      EXPECT_FALSE(tree.count(onDisk)) << item;
    }
  }
}

std::string Sanitized(const std::string &s) {
  std::string out;
  for (char c : s) out.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  return out;
}

} // namespace

std::vector<FixtureRun> FixtureRuns() {
  std::vector<FixtureRun> runs;
  std::vector<FixtureArchive> archives;
  try {
    archives = ReadFixtureManifests(FixturesDir());
  } catch (const std::exception &e) {
    // Called while tests register: a throw would end the whole test program.
    // Without runs the suite is reported as never instantiated instead.
    std::fprintf(stderr, "fixture manifests: %s\n", e.what());
    return runs;
  }
  for (FixtureArchive a : archives) {
    ApplyOwnRules(a);
    const std::vector<std::string> passwords = a.Passwords();
    if (passwords.empty()) {
      runs.push_back({a, PasswordWay::kNone, ""});
      continue;
    }
    for (const std::string &p : passwords) runs.push_back({a, PasswordWay::kSwitch, p});
    const bool extracts = a.outcome == FixtureOutcome::kExtracts || a.outcome == FixtureOutcome::kExtractsUnlisted;
    if (!extracts) continue;
    runs.push_back({a, PasswordWay::kPrompt, passwords.front()});
    runs.push_back({a, PasswordWay::kWrongPassword, kWrong});
  }
  return runs;
}

std::string FixtureRunName(const FixtureRun &run) {
  static const char *const kWays[] = {"", "_Switch", "_Prompt", "_WrongPassword"};
  std::string name = Sanitized(fs::path(run.archive.name).replace_extension().string()) +
                     kWays[static_cast<int>(run.way)];
  const std::vector<std::string> passwords = run.archive.Passwords();
  if (run.way == PasswordWay::kSwitch && passwords.size() > 1) name += "_" + Sanitized(run.password);
  return name;
}

void PrintTo(const FixtureRun &run, std::ostream *os) { *os << FixtureRunName(run); }

void CheckFixtureRun(const FixtureRun &run, const SelfExtractorHost &host) {
  const FixtureArchive &a = run.archive;
  SCOPED_TRACE(a.name + ": " + a.expectation);
  ScratchDir dir("fixture");
  const Staged staged = Stage(a, host, dir.path());

  std::vector<std::string> args;
  RunOptions options;
  options.workingDirectory = dir.path();
  options.timeout = std::chrono::seconds(180);
  switch (run.way) {
  case PasswordWay::kNone: break;
  case PasswordWay::kSwitch: args.push_back("-p" + run.password); break;
  case PasswordWay::kPrompt: options.standardInput = run.password + "\n"; break;
  case PasswordWay::kWrongPassword:
    args.push_back(std::string("-p") + kWrong);
    for (int i = 0; i < 4; ++i) options.standardInput += kWrongTyped;
    break;
  }
  const RunResult r = host.run(staged.exe, args, options);
  SCOPED_TRACE("exit code " + std::to_string(r.exitCode) + "\nstandard output:\n" + Visible(r.out) +
               "\nstandard error:\n" + r.err);
  ASSERT_FALSE(r.timedOut) << "hangs";
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos);
  EXPECT_EQ(r.err.find("runtime error:"), std::string::npos);
  const Tree tree = ReadTree(dir.path(), staged.names);
  SCOPED_TRACE("on disk:\n" + Listing(tree));
  if (run.way != PasswordWay::kWrongPassword) {
    EXPECT_EQ(Count(r.out, kPrompt), run.way == PasswordWay::kPrompt ? 1u : 0u);
  }

  if (run.way == PasswordWay::kWrongPassword) {
    CheckWrongPassword(a, staged, host, r, tree);
    return;
  }
  switch (a.outcome) {
  case FixtureOutcome::kExtracts: CheckPasswordRun(a, run.password, r, tree); break;
  case FixtureOutcome::kExtractsUnlisted: CheckUnlisted(a, r, tree); break;
  case FixtureOutcome::kNoItems:
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(Visible(r.out).find(std::string("\nNo files to process\n") + text::kAllExtracted + "\n"),
              std::string::npos);
    EXPECT_TRUE(tree.empty());
    break;
  case FixtureOutcome::kUnsupportedMethod: CheckUnsupported(a, r, tree); break;
  case FixtureOutcome::kError: CheckDamaged(r, tree); break;
  case FixtureOutcome::kExtractsOrOutOfMemory:
    if (r.exitCode == 0) {
      CheckPasswordRun(a, run.password, r, tree);
    } else {
      EXPECT_NE(r.err.find("Can't allocate required memory"), std::string::npos);
      EXPECT_TRUE(r.exitCode == 2 || r.exitCode == 8) << r.exitCode;
    }
    break;
  }
}

} // namespace selvane::test
