// What the header parser throws: a headers error, or a construct it does not
// support. The database reader catches both and turns them into flags.
#pragma once

namespace selvane::NArchive::N7z {

class CInArchiveException {
public:
  virtual ~CInArchiveException() = default;
};

class CUnsupportedFeatureException : public CInArchiveException {};

// Thrown (as an integer) by ParseFolderRecord when record bytes are left over.
constexpr int kFolderRecordTrailingBytes = 20120424;

} // namespace selvane::NArchive::N7z
