// What the header parser throws: a headers error, or a construct it does not
// support. The database reader catches both and turns them into flags.
#pragma once

namespace selvane::NArchive::N7z {

class CInArchiveException {
public:
  virtual ~CInArchiveException() = default;
};

class CUnsupportedFeatureException : public CInArchiveException {};

// Thrown by ParseFolderRecord when record bytes are left over. The record
// itself was read whole, so this is not a headers error.
class CFolderRecordTrailingBytes {};

} // namespace selvane::NArchive::N7z
