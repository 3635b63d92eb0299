#include "HostileRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "NativeSfx.h"
#include "SfxHarness.h"
#include "TestPaths.h"

namespace fs = std::filesystem;

namespace selvane::test {

namespace {

// A hang, not a speed limit: the slowest row takes a few seconds under the
// sanitizers.
constexpr std::chrono::seconds kHangTimeout{120};

// The program's own peak is about 15 MiB on these archives, about 45 MiB
// under the sanitizers; a table or a window filled after a hostile size goes
// far past either. Pages reserved but never touched do not count here: the
// unit tests bound those under an address space limit.
constexpr long kPeakMemoryCapKiB = 256 * 1024;

// The address sanitizer holds freed memory back (256 MiB by default) to catch
// late uses; that is not the program's own, so the runs here let it hold
// little.
class SmallSanitizerQuarantine {
public:
  SmallSanitizerQuarantine() {
    const char *options = std::getenv(kName);
    if (options) saved_ = options;
    const std::string changed = saved_ ? *saved_ + ":quarantine_size_mb=16" : "quarantine_size_mb=16";
    setenv(kName, changed.c_str(), 1);
  }
  ~SmallSanitizerQuarantine() {
    if (saved_)
      setenv(kName, saved_->c_str(), 1);
    else
      unsetenv(kName);
  }
  SmallSanitizerQuarantine(const SmallSanitizerQuarantine &) = delete;
  SmallSanitizerQuarantine &operator=(const SmallSanitizerQuarantine &) = delete;

private:
  static constexpr const char *kName = "ASAN_OPTIONS";
  std::optional<std::string> saved_;
};

std::string Substituted(const std::string &text, const std::string &mark, const std::string &value) {
  std::string out = text;
  for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + value.size()))
    out.replace(at, mark.size(), value);
  return out;
}

} // namespace

HostileOutcome RunHostileArchive(const HostileArchiveMaker &makeArchive) {
  const SelfExtractorHost host = NativeHost();
  ScratchDir scratch("hostile");
  const std::string archive = makeArchive(scratch.path());

  const fs::path target = scratch / "target";
  fs::create_directory(target);
  const fs::path exe = target / "setup.exe";
  const std::string program = ReadFileBytes(host.program);
  fs::path archivePath = exe;
  if (host.appendArchive) {
    WriteFileBytes(exe, program + archive);
  } else {
    WriteFileBytes(exe, program);
    archivePath = target / "setup.7z";
    WriteFileBytes(archivePath, archive);
  }
  fs::permissions(exe, fs::perms::owner_all, fs::perm_options::add);

  HostileOutcome outcome;
  RunOptions options;
  options.workingDirectory = scratch.path();
  options.timeout = kHangTimeout;
  const ScratchDir reportDir("peak");
  const fs::path report = reportDir / "peak";
  {
    const SmallSanitizerQuarantine quarantine;
    outcome.run = RunProgram({SELVANE_PEAK_MEMORY_TOOL, report.string(), exe.string()}, options);
  }
  if (fs::exists(report)) outcome.peakMemoryKiB = std::stol(ReadFileBytes(report));
  outcome.shownProgram = host.shownPath(exe);
  outcome.shownArchive = host.shownPath(archivePath);
  outcome.shownTarget = host.shownPath(target);
  outcome.scratch = scratch.path();
  for (const auto &[path, bytes] : TreeContents(target))
    if (bytes != "<dir>" && path != "setup.exe" && path != "setup.7z") outcome.files[path] = bytes;
  for (const auto &e : fs::directory_iterator(scratch.path()))
    if (e.path().filename() != "target") outcome.outside.push_back(e.path().filename().string());
  std::sort(outcome.outside.begin(), outcome.outside.end());
  return outcome;
}

void PrintTo(const HostileCase &c, std::ostream *os) { *os << c.name; }

std::string OpenFailure(const std::string &flag) {
  return "ERROR: {program}\n{archive}\nOpen ERROR: Can not open the file as [7z] archive\n\n\nERRORS:\n" + flag + "\n";
}

void CheckHostileCase(const HostileCase &c) {
  const HostileOutcome o = RunHostileArchive(c.archive);
  ASSERT_FALSE(o.run.timedOut) << "no end within the time limit";
  EXPECT_EQ(o.run.exitCode, c.exitCode) << o.run.err;
  EXPECT_EQ(o.run.err, Substituted(Substituted(Substituted(c.err, "{program}", o.shownProgram), "{archive}",
                                               o.shownArchive),
                                   "{target}", o.shownTarget));
  EXPECT_GT(o.peakMemoryKiB, 0) << "no memory report";
  EXPECT_LT(o.peakMemoryKiB, kPeakMemoryCapKiB);
  ::testing::Test::RecordProperty("peakMemoryKiB", std::to_string(o.peakMemoryKiB));
  std::map<std::string, std::string> files;
  const std::string scratch = o.scratch.relative_path().generic_string();
  for (const auto &[path, bytes] : c.files) files[Substituted(path, "{scratch}", scratch)] = bytes;
  EXPECT_EQ(o.files, files);
  EXPECT_EQ(o.outside, c.outside) << "written outside the target folder";
}

} // namespace selvane::test
