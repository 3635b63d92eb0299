// selvane-build: makes a self-extracting installer from the stub, an
// installer configuration, optional registry data and a 7z archive, and shows
// what an installer reads from a configuration document.
#include <cstdio>
#include <string>
#include <vector>

#include "ArchivePacker.h"
#include "Manifest.h"
#include "OutputVerifier.h"
#include "PackOptions.h"
#include "PeResourceWriter.h"
#include "installer/actions/RandomInRange.h"
#include "installer/config/ConfigurationListing.h"
#include "installer/config/DefaultConfiguration.h"
#include "platform/FileHelpers.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"

using namespace selvane;

namespace {

// Turns a command line into an installer, or into a listing of what a configuration yields. Run
// checks the arguments and hands over to Build or ShowConfiguration. Build prepares the stub with
// its new resources in memory, writes it and the archive through OutputWriter to a temporary file,
// moves that over the output and then has the result verified. Problems with the command line
// return the usage code, while later ones are thrown and become the failure code in main.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Used as a printf format: the %s takes the packing usage, so a literal percent sign added here
// must be doubled.
const char kUsage[] =
    "Usage:\n"
    "  selvane-build --stub STUB.exe --archive PAYLOAD.7z [--config CONFIG.xml]\n"
    "                [--registry DATA.reg] [--elevation invoker|highest|admin]\n"
    "                [--no-verify] --output SETUP.exe\n"
    "%s"
    "  selvane-build --show-config CONFIG.xml [--elevation invoker|highest|admin]\n"
    "\n"
    "Writes CONFIG.xml (or the default configuration), DATA.reg and the\n"
    "manifest into the stub's resources and appends the archive, or packs\n"
    "FOLDER into one (see docs/building-installers.md); then opens SETUP.exe as\n"
    "the installer will and tests its archive (--no-verify: only finds and\n"
    "loads it); a failing SETUP.exe is deleted. The manifest asks for\n"
    "administrator rights (admin) when the target is ProgramFiles, else for\n"
    "none (invoker), unless --elevation says otherwise. The --from form takes\n"
    "--elevation and --no-verify as well.\n"
    "--show-config lists the values and shortcut entries an installer would\n"
    "read from CONFIG.xml, and the execution level it would get.\n";

// Not derived from std::exception, so main needs a handler of its own for it.
struct Failure {
  std::string message;
};

std::string Narrow(const UString &text) { return Utf16ToUtf8(text); }

// Goes to stderr, which keeps warnings out of the listing that --show-config prints on stdout.
void Note(const std::string &text) { std::fprintf(stderr, "selvane-build: %s\n", text.c_str()); }

// Whole file into memory, refusing files beyond `limit` bytes.
std::string ReadWholeFile(const UString &path, uint64_t limit, const char *what) {
  platform::InputFile file;
  uint64_t length = 0;
  if (!file.Open(path) || !file.GetLength(length))
    throw Failure{std::string("cannot read the ") + what + " " + Narrow(path)};
  if (length > limit) throw Failure{std::string("the ") + what + " " + Narrow(path) + " is too large"};
  std::string bytes(static_cast<size_t>(length), '\0');
  size_t done = 0;
  // A read may return less than asked for, so the loop goes on until the length taken at the start
  // is reached, at most 4 MiB at a time. Zero bytes before that mean the file has become shorter,
  // which counts as a failure. An empty file gives an empty string without a read.
  while (done < bytes.size()) {
    uint32_t got = 0;
    const uint64_t left = bytes.size() - done;
    if (!file.Read(&bytes[done], left > (1u << 22) ? (1u << 22) : static_cast<uint32_t>(left), got) || got == 0)
      throw Failure{std::string("cannot read the ") + what + " " + Narrow(path)};
    done += got;
  }
  return bytes;
}

std::string LoadConfiguration(const UString &path) {
  std::string bytes = ReadWholeFile(path, 16u << 20, "configuration");
  if (bytes.find('\0') != std::string::npos)
    throw Failure{"the configuration " + Narrow(path) + " holds a zero byte (not UTF-8 XML)"};
  // Removed before parsing and from the returned bytes, so what is checked is exactly what gets
  // stored.
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);  // stored without byte-order mark
  if (!IsWellFormedConfiguration(bytes))
    throw Failure{"the configuration " + Narrow(path) + " is not well-formed XML"};
  // Parsed only to see whether the document would be understood. The values are thrown away, and a
  // missing root gives a warning, not a failure.
  TextMap store;
  ShortcutEntries shortcuts;
  if (!ReadConfigurationDocument(bytes, store, shortcuts))
    Note("warning: " + Narrow(path) +
         " has no TheConfigure root with an Application element; the installer will use its defaults");
  return bytes;
}

std::string LoadRegistryData(const UString &path) {
  std::string bytes = ReadWholeFile(path, 16u << 20, "registry data");
  // The length is given because the text holds zero bytes, where a plain literal would end: two
  // bytes of byte-order mark and seven letters of two bytes make 16.
  const std::string utf16Header("\xFF\xFEW\0i\0n\0d\0o\0w\0s\0", 16);
  // Both checks failing only warns; the data is stored unchanged either way.
  if (bytes.compare(0, utf16Header.size(), utf16Header) != 0 && bytes.compare(0, 8, "REGEDIT4") != 0)
    Note("warning: " + Narrow(path) + " does not look like a registry editor file");
  return bytes;
}

// Collects the output in a temporary file. Call Open, then Write and WriteAt, then Commit; if the
// object is destroyed before Commit succeeds, the temporary file is removed and an earlier output
// stays as it was.
class OutputWriter {
public:
  explicit OutputWriter(const UString &output) : output_(output) {}
  ~OutputWriter() {
    if (!committed_ && !temp_.empty()) {
      // Closed first, because Windows can refuse to delete a file that is still open.
      file_.Close();
      platform::RemoveFile(temp_);
    }
  }
  // Opens a fresh file beside the output; the output itself is only replaced
  // by Commit, so a failure never leaves a half-written installer.
  void Open() {
    // Tries up to 100 random names such as SETUP.exe.partial-1234567. temp_ is set only once a
    // file was created, which ends the loop and tells the destructor that there is something to
    // remove.
    for (int attempt = 0; attempt < 100 && temp_.empty(); ++attempt) {
      const UString name = output_ + u".partial-" + AsciiToUString(std::to_string(RandomInRange(0, 99999999)).c_str());
      if (file_.Create(name)) temp_ = name;
    }
    if (temp_.empty()) throw Failure{"cannot create a file beside " + Narrow(output_)};
  }
  void Write(const void *data, size_t size) {
    if (!file_.Write(data, size)) throw Failure{"cannot write " + Narrow(temp_)};
  }
  void WriteAt(uint64_t offset, const void *data, size_t size) {
    if (!file_.WriteAt(offset, data, size)) throw Failure{"cannot write " + Narrow(temp_)};
  }
  void Commit() {
    // Closing comes first so that an error reported only then stops the replacement. If either
    // step fails, committed_ stays false and the destructor cleans up.
    if (!file_.Close() || !platform::MoveFileReplacing(temp_, output_))
      throw Failure{"cannot write " + Narrow(output_)};
    committed_ = true;
  }

private:
  UString output_;
  UString temp_;
  platform::NewFile file_;
  bool committed_ = false;
};

// The archive that --from packs, written after the stub image.
class ArchiveAfterImage final : public build::ArchiveOutput {
public:
  // `start` is the size of the image already written. Keeps a reference, so the writer must
  // outlive this object.
  ArchiveAfterImage(OutputWriter &out, uint64_t start) : out_(out), start_(start) {}
  void Write(const void *data, size_t size) override { out_.Write(data, size); }
  // The packer counts offsets from the start of its archive: offset 12 after an image of 500000
  // bytes is written at 500012 of the file.
  void Rewrite(uint64_t offset, const void *data, size_t size) override { out_.WriteAt(start_ + offset, data, size); }

private:
  OutputWriter &out_;
  uint64_t start_;
};

void AppendArchive(const UString &path, OutputWriter &out) {
  platform::InputFile file;
  if (!file.Open(path)) throw Failure{"cannot read the archive " + Narrow(path)};
  std::vector<char> buffer(1u << 20);
  bool first = true;
  for (;;) {
    uint32_t got = 0;
    if (!file.Read(buffer.data(), static_cast<uint32_t>(buffer.size()), got))
      throw Failure{"cannot read the archive " + Narrow(path)};
    if (got == 0) break;
    // Only the first block is checked for the six signature bytes, before any of it is written. A
    // first read of fewer than six bytes is refused as well.
    if (first && (got < 6 || std::string(buffer.data(), 6) != std::string("7z\xBC\xAF\x27\x1C", 6)))
      throw Failure{"the archive " + Narrow(path) + " is not a 7z archive"};
    first = false;
    out.Write(buffer.data(), got);
  }
  // Still true only if the very first read returned nothing.
  if (first) throw Failure{"the archive " + Narrow(path) + " is empty"};
}

UString FullPath(const UString &path) {
  UString full;
  platform::MakeFullPath(path, full);
  return full;
}

// The separator test keeps "/out/data2" from counting as inside "/out/data". The size test comes
// first and makes the index valid. `folder` must have no separator at its end, which Run sees to.
bool LiesInside(const UString &path, const UString &folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         (path[folder.size()] == u'/' || path[folder.size()] == u'\\');
}

// `archivePath` is a 7z archive to append, or with `pack` the folder to pack.
int Build(const UString &stubPath, const UString &archivePath, const UString *configPath,
          const UString *registryPath, const UString &outputPath, const build::Elevation *elevation,
          bool testFolders, const build::PackOptions *pack) {
  // A null entry is an option that was not given. This runs before anything is written, since
  // Commit would replace the input.
  for (const UString *input : {&stubPath, &archivePath, configPath, registryPath}) {
    if (input && (FullPath(*input) == FullPath(outputPath) || platform::IsSameFile(*input, outputPath)))
      throw Failure{"the output " + Narrow(outputPath) + " is also an input"};
  }
  // The temporary file is created beside the output, so it would otherwise lie in the folder being
  // packed and could be picked up itself.
  if (pack && LiesInside(FullPath(outputPath), FullPath(archivePath)))
    throw Failure{"the output " + Narrow(outputPath) + " lies inside the folder it packs"};
  const std::string stub = ReadWholeFile(stubPath, 256u << 20, "stub");
  std::vector<build::Resource> resources;
  const std::string config = configPath ? LoadConfiguration(*configPath) : DefaultConfigurationDocument();
  // Must stay the first resource: installerResources below takes its type and name from
  // resources[0].
  resources.push_back({build::ResourceKey::Named(kConfigurationResourceType),
                       build::ResourceKey::Named(kConfigurationResourceName), 0, 0, config});
  // Without --elevation the level is derived from the configuration text, which is why that is
  // loaded first.
  resources.push_back(build::ManifestResource(elevation ? *elevation : build::DefaultElevation(config)));
  if (registryPath)
    resources.push_back({build::ResourceKey::Named(u"REGRES"), build::ResourceKey::Named(u"REGDATA"), 0, 0,
                         LoadRegistryData(*registryPath)});
  std::string image, error;
  std::vector<std::string> notes;
  // A stub that is itself an installer passes on none of the installer's own resources.
  const std::vector<build::ResourceId> installerResources = {
      {resources[0].type, resources[0].name},
      {build::ResourceKey::Named(u"REGRES"), build::ResourceKey::Named(u"REGDATA")}};
  // Done wholly in memory before the output is opened, so an unusable stub leaves nothing on disk.
  if (!build::PutResources(stub, resources, installerResources, image, notes, error))
    throw Failure{"the stub " + Narrow(stubPath) + " cannot be used: " + error};
  for (const std::string &note : notes) Note("note: " + note);

  OutputWriter out(outputPath);
  // From here on, an exception makes the destructor of `out` delete the partial file.
  out.Open();
  out.Write(image.data(), image.size());
  if (pack) {
    // The archive begins right after the image, at the same position that is handed to the
    // verification below.
    ArchiveAfterImage archive(out, image.size());
    const build::PackSummary summary = build::PackFolder(*pack, archive);
    if (pack->verbose)
      std::printf("%llu files, %llu bytes packed into %llu bytes\n", static_cast<unsigned long long>(summary.files),
                  static_cast<unsigned long long>(summary.bytes), static_cast<unsigned long long>(summary.archiveSize));
  } else {
    AppendArchive(archivePath, out);
  }
  // Comes before the verification, which reads the finished file under its final name. An earlier
  // output has been replaced by then.
  out.Commit();
  std::vector<std::string> verifyNotes;
  // Points into the caller's options, and is null when an existing archive is appended or no
  // password was set.
  const UString *password = pack && pack->password ? &*pack->password : nullptr;
  const std::string failure =
      build::VerifyWrittenInstaller(outputPath, {image.size(), testFolders, password}, verifyNotes);
  for (const std::string &note : verifyNotes) Note("note: " + note);
  if (!failure.empty()) throw Failure{failure};
  return kExitOk;
}

int ShowConfiguration(const UString &path, const build::Elevation *elevation) {
  const std::string bytes = ReadWholeFile(path, 16u << 20, "configuration");
  TextMap store;
  ShortcutEntries shortcuts;
  // Only a warning here, where building would stop, so a damaged document can still be examined.
  if (!IsWellFormedConfiguration(bytes)) Note("warning: " + Narrow(path) + " is not well-formed XML");
  ReadConfigurationDocument(bytes, store, shortcuts);
  const std::string listing = ListConfiguration(store, shortcuts) + "[Manifest]\nrequestedExecutionLevel=" +
                              build::ExecutionLevelName(elevation ? *elevation : build::DefaultElevation(bytes)) +
                              "\n";
  std::fwrite(listing.data(), 1, listing.size(), stdout);
  return kExitOk;
}

// An empty `problem` means that help was asked for: the text goes to stdout and the result is
// success. Otherwise it goes to stderr with the usage code.
int Usage(const std::string &problem) {
  if (!problem.empty()) Note(problem);
  std::fprintf(problem.empty() ? stdout : stderr, kUsage, build::kPackUsage);
  return problem.empty() ? kExitOk : kExitUsage;
}

int Run(const std::vector<UString> &args) {
  UString stub, archive, config, registry, output, show, from, elevationWord;
  bool haveConfig = false, haveRegistry = false, havePackSwitch = false, testFolders = true;
  build::PackOptions pack;
  for (size_t i = 1; i < args.size(); ++i) {
    const UString &a = args[i];
    // Answered at once, so arguments after it are not looked at, while a mistake before it is
    // reported first.
    if (a == u"--help" || a == u"-h") return Usage("");
    if (a == u"--no-verify") {
      testFolders = false;
      continue;
    }
    if (build::IsPackSwitch(a)) {
      std::string error;
      if (!build::TakePackSwitch(args, i, pack, error)) return Usage(error);
      havePackSwitch = true;
      continue;
    }
    // Picks the variable that receives the option's value; null marks an unknown argument.
    UString *slot = a == u"--stub" ? &stub : a == u"--archive" ? &archive : a == u"--from" ? &from : a == u"--config" ? &config
                  : a == u"--registry" ? &registry : a == u"--output" ? &output : a == u"--show-config" ? &show
                  : a == u"--elevation" ? &elevationWord : nullptr;
    if (!slot) return Usage("unknown argument " + Narrow(a));
    // Empty values are refused, so an empty variable reliably means "not given". The test for
    // duplicates and the checks after the loop depend on that.
    if (i + 1 == args.size() || args[i + 1].empty()) return Usage("missing value after " + Narrow(a));
    if (!slot->empty()) return Usage(Narrow(a) + " given twice");
    *slot = args[++i];
    haveConfig |= slot == &config;
    haveRegistry |= slot == &registry;
  }
  build::Elevation elevation = build::Elevation::kInvoker;
  if (!elevationWord.empty() && !build::ParseElevation(Narrow(elevationWord), elevation))
    return Usage("--elevation takes invoker, highest or admin, not " + Narrow(elevationWord));
  // Null leaves the choice to the configuration's target; otherwise it points to the level parsed
  // above.
  const build::Elevation *chosen = elevationWord.empty() ? nullptr : &elevation;
  if (!show.empty()) {
    // testFolders is false only after --no-verify, so this also refuses that switch.
    if (!stub.empty() || !archive.empty() || !from.empty() || !output.empty() || haveConfig || haveRegistry ||
        havePackSwitch || !testFolders)
      return Usage("--show-config stands alone");
    return ShowConfiguration(show, chosen);
  }
  if (!archive.empty() && !from.empty()) return Usage("give --archive or --from, not both");
  if (havePackSwitch && from.empty()) return Usage("the packing switches go with --from");
  if (stub.empty() || (archive.empty() && from.empty()) || output.empty())
    return Usage("--stub, --archive (or --from) and --output are required");
  // Separators at the end are dropped, so "dist//" becomes "dist", as LiesInside needs. A lone "/"
  // is kept.
  if (!from.empty()) {
    std::string error;
    while (from.size() > 1 && (from.back() == u'/' || from.back() == u'\\')) from.pop_back();
    pack.sourceFolder = from;
    if (!build::CheckPackOptions(pack, error)) return Usage(error);
  }
  // The second argument is the archive or the folder to pack; the last one tells Build which,
  // being null for an archive.
  return Build(stub, from.empty() ? archive : from, haveConfig ? &config : nullptr,
               haveRegistry ? &registry : nullptr, output, chosen, testFolders, from.empty() ? nullptr : &pack);
}

} // namespace

int main(int argc, char **argv) {
  // The handler for bad_alloc must stand before the one for std::exception, its base class, or it
  // would not be reached. PackError from the folder walk arrives in the last one, with its message
  // from what().
  try {
    return Run(platform::GetProcessArguments(argc, argv));
  } catch (const Failure &f) {
    Note("error: " + f.message);
    return kExitFailure;
  } catch (const std::bad_alloc &) {
    Note("error: out of memory");
    return kExitFailure;
  } catch (const std::exception &e) {
    Note(std::string("error: ") + e.what());
    return kExitFailure;
  }
}
