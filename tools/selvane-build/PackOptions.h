// The switches of `selvane-build --from`: compression method, level, block
// size, threads, password, header encryption and verbosity.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Text.h"

namespace selvane::build {

enum class PackMethod { kLzma2, kLzma, kPpmd, kCopy };

struct PackOptions {
  UString sourceFolder;
  PackMethod method = PackMethod::kLzma2;
  unsigned level = 6;             // 0 stores, whatever the method
  uint64_t blockSize = 0;         // LZMA2 block size; 0: DefaultBlockSize of each folder
  unsigned threads = 0;           // 0: one per processor
  std::optional<UString> password;
  bool encryptNames = false;
  bool verbose = false;
};

// Whether `name` is one of the switches below (they all but --verbose and
// --encrypt-names take a value).
bool IsPackSwitch(const UString &name);
// Takes the switch at args[i] (and its value, advancing i); false with
// `error` set for a bad value. --password-file reads the file's first line.
bool TakePackSwitch(const std::vector<UString> &args, size_t &i, PackOptions &options, std::string &error);
// Checks the combination once all switches are in.
bool CheckPackOptions(const PackOptions &options, std::string &error);

extern const char kPackUsage[];

} // namespace selvane::build
