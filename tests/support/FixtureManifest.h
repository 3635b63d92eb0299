// The real-world fixture archives and what extracting each must give, read
// from manifest.tsv and edge/manifest.tsv of the fixtures folder.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace selvane::test {

struct ExpectedItem {
  std::string path;  // '/'-separated, as the archive names it
  bool isFolder = false;
  std::optional<uint64_t> size;        // unknown for folders and some damaged archives
  std::string sha256;                  // lower-case hex; empty when unknown
  std::optional<std::string> content;  // the exact bytes, where a recipe gives them
  std::string password;                // where items need different passwords
};

enum class FixtureOutcome {
  kExtracts,               // the listed items, with their sizes and contents
  kExtractsUnlisted,       // items not listed: every one extracts without an error
  kNoItems,                // an archive with nothing in it
  kUnsupportedMethod,      // a method outside the registry: reported, never decoded wrongly
  kError,                  // damaged: a clear error, no crash and no hang
  kExtractsOrOutOfMemory,  // needs more model memory than may be available
};

struct FixtureArchive {
  std::string name;                  // relative to the fixtures folder, e.g. "edge/x.7z"
  std::vector<std::string> volumes;  // the further volumes of a split set, relative likewise
  std::string password;              // the password most items need; empty when none
  std::optional<bool> headerEncrypted;  // unknown for the main manifest
  FixtureOutcome outcome = FixtureOutcome::kExtracts;
  std::string expectation;  // the manifest's own words, shown when a check fails
  std::vector<ExpectedItem> items;

  // The different passwords the items need, in manifest order.
  std::vector<std::string> Passwords() const;
};

// Both manifests, one entry per archive, in manifest order. A row this
// reader does not understand throws std::runtime_error.
std::vector<FixtureArchive> ReadFixtureManifests(const std::filesystem::path &fixturesDir);

// The archive named `name` ("archives/copy.7z"); throws when it is not listed.
const FixtureArchive &FindFixture(const std::vector<FixtureArchive> &all, const std::string &name);

} // namespace selvane::test
