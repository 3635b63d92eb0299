// The native self-extractor harness.
#include "NativeSfx.h"

#include "SfxHarness.h"

namespace fs = std::filesystem;

namespace selvane::test {

namespace {

RunResult RunNative(const fs::path &exe, const std::vector<std::string> &args, const RunOptions &options) {
  std::vector<std::string> argv{exe.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, options);
}

std::string NativePath(const fs::path &p) { return fs::absolute(p).lexically_normal().string(); }

} // namespace

SelfExtractorHost NativeHost() {
  SelfExtractorHost host;
  host.program = NativeExe();
  // The signature search covers the first 8 MiB of the program file; a
  // sanitizer build is larger, so its archive lies beside it instead.
  host.appendArchive = fs::file_size(host.program) < 0x800000 - 0x10000;
  host.run = RunNative;
  host.shownPath = NativePath;
  return host;
}

NativeSfx::NativeSfx(const std::string &archive, const std::string &tag) : dir_(tag) {
  const SelfExtractorHost host = NativeHost();
  const fs::path exe = dir_ / "setup.exe";
  if (host.appendArchive) {
    WriteFileBytes(exe, ReadFileBytes(host.program) + archive);
  } else {
    fs::copy_file(host.program, exe);
    WriteFileBytes(dir_ / "setup.7z", archive);
  }
  fs::permissions(exe, fs::perms::owner_all, fs::perm_options::add);
}

RunResult NativeSfx::Run(const std::vector<std::string> &args, RunOptions options) const {
  options.workingDirectory = dir_.path();
  return RunNative(dir_ / "setup.exe", args, options);
}

std::optional<RunResult> NativeSfx::RunOnSmallDisk(uint64_t freeBytes, const std::vector<std::string> &args,
                                                   RunOptions options) const {
  if (!fs::exists("/usr/bin/unshare")) return std::nullopt;
  // tmpfs counts whole pages per file.
  const auto pages = [](uint64_t bytes) { return (bytes + 4095) / 4096 * 4096; };
  uint64_t size = pages(freeBytes);
  for (const auto &entry : fs::directory_iterator(dir_.path())) size += pages(entry.file_size());
  const ScratchDir disk("disk");
  // unshare ends with 1 when it may not make the namespace, the script with 90
  // or 91 when the disk cannot be made; the program itself never uses these.
  const char *script =
      "disk=$1 home=$2 size=$3; shift 3\n"
      "mount -t tmpfs -o size=$size,mode=755 selvane-test \"$disk\" || exit 90\n"
      "cp \"$home\"/setup.* \"$disk\"/ || exit 91\n"
      "cd \"$disk\" && ./setup.exe \"$@\"; code=$?\n"
      "cd / && rm \"$disk\"/setup.* && cp -a \"$disk\"/. \"$home\"/\n"
      "exit $code\n";
  std::vector<std::string> argv{"/usr/bin/unshare", "--map-root-user", "--mount", "/bin/sh", "-c", script, "sh",
                                disk.path().string(), dir_.path().string(), std::to_string(size)};
  argv.insert(argv.end(), args.begin(), args.end());
  options.workingDirectory = dir_.path();
  RunResult result = RunProgram(argv, options);
  if (result.exitCode == 1 || result.exitCode == 90 || result.exitCode == 91) return std::nullopt;
  return result;
}

std::map<std::string, std::string> NativeSfx::Extracted() const {
  std::map<std::string, std::string> tree = TreeContents(dir_.path());
  tree.erase("setup.exe");
  tree.erase("setup.7z");
  return tree;
}

} // namespace selvane::test
