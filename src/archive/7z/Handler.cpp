// The 7z archive handler.
#include "archive/7z/Handler.h"

#include <algorithm>

#include "archive/7z/ContainerFormat.h"
#include "archive/7z/DatabaseReader.h"
#include "archive/7z/InArchiveException.h"
#include "archive/PropertyIds.h"
#include "platform/CodePages.h"
#include "platform/Memory.h"

namespace selvane::NArchive::N7z {

namespace {

// Names this long (with the terminator) are not served as paths.
constexpr size_t kMaxPathUnits = 1 << 14;
// What one process can address: a 32-bit process gets at most 2 GiB.
constexpr uint64_t kAddressSpace = sizeof(void *) >= 8 ? uint64_t{1} << 47 : uint64_t{1} << 31;

} // namespace

CHandler::CHandler() {
  // At least one thread, even if the platform reports no processors.
  numProcessors_ = std::max<uint32_t>(1, platform::ProcessorCount());
  settings_.numThreads = numProcessors_;
  // Physical memory can exceed what the process can address, so a 32-bit process on a 16 GiB
  // machine counts 2 GiB.
  availableMemory_ = std::min(platform::PhysicalMemorySize(), kAddressSpace);
  // Allows 17/32 of the memory, a little over half: 16 GiB gives 8.5 GiB.
  settings_.memLimit = availableMemory_ / 32 * 17;
  settings_.checkCrc = true;
}

// Opens in two stages, first the reader on the stream, then the database into db_. A failing
// HRESULT returns at once and leaves db_ as it stands, while an exception clears everything.
// inStream_ is set last, so it is held only after a full success.
HRESULT CHandler::Open(int32_t attempt, IInStream *stream, const uint64_t *searchLimit,
                       IArchiveOpenCallback *openCallback) {
  try {
    // Drops the previous archive and its password state, so a handler can be opened again.
    Close();
    CMyComPtr<ICryptoGetTextPassword> passwordProvider;
    if (openCallback)
      openCallback->QueryInterface(ICryptoGetTextPassword::kIid,
                                   reinterpret_cast<void **>(passwordProvider.ReceiveOut()));
    DatabaseReader reader;
    db_.isArchive = false;
    RINOK(reader.Open(stream, searchLimit));
    // Set between the two stages so that a result returned by LoadDatabase is not mistaken for a
    // stream that holds no archive; kpidErrorFlags reads this field.
    db_.isArchive = true;
    RINOK(reader.LoadDatabase(attempt, db_, passwordProvider.get(), passwordState_));
    inStream_ = stream;
    return kOk;
  } catch (...) {
    // An exception can leave db_ half filled, so it is emptied before returning.
    Close();
    return kOutOfMemory;
  }
}

HRESULT CHandler::Close() {
  inStream_.Release();
  db_.Reset();
  // The password belongs to one archive and must not carry over to the next.
  passwordState_ = PasswordState();
  return kOk;
}

HRESULT CHandler::ItemCount(uint32_t *count) {
  *count = db_.NumFiles();
  return kOk;
}

// Parses the stored record anew on each call and looks for an AES coder among all its coders,
// since encryption may be just one step of the chain. A record that cannot be parsed counts as not
// encrypted.
bool CHandler::IsFolderEncrypted(uint32_t folderIndex) const {
  FolderRecord record;
  try {
    record = db_.ParseFolderRecord(folderIndex);
  } catch (const CInArchiveException &) {
    // Stored records were checked when the database was read.
    return false;
  } catch (const CFolderRecordTrailingBytes &) {
    // This type does not derive from CInArchiveException, so the handler above would let it
    // through.
    return false;
  }
  for (const CoderInfo &coder : record.coders)
    if (coder.methodId == kMethodIdAes) return true;
  return false;
}

// Answers one property of one item. A property the item lacks is no error: the value stays empty
// and the result is kOk, so callers must check the value's type. Only an index past the last file
// is refused.
HRESULT CHandler::GetItemProp(uint32_t index, uint32_t propId, PropVariant *value) {
  return GuardedCall([&] {
    // Cleared before the index check, so even a refused call leaves no old value behind.
    value->Clear();
    if (index >= db_.NumFiles()) return kInvalidArg;
    const FileItem &item = db_.files[index];
    const uint32_t folder = db_.fileFolder[index];
    switch (propId) {
    case kpidPath:
      // A missing or overlong name leaves the path empty; 16383 units with the terminator is the
      // longest served.
      if (db_.HasNames() && db_.NameLengthWithTerminator(index) < kMaxPathUnits) {
        UString path = db_.GetName(index);
        // Changes only this copy; GetItemRawProp hands out the stored name with its separators
        // untouched.
        std::replace(path.begin(), path.end(), u'/', u'\\');
        value->SetText(std::move(path));
      }
      break;
    case kpidIsDir:
      value->SetBool(item.isDir);
      break;
    case kpidSize:
      value->SetUInt64(item.size);
      break;
    case kpidPackSize:
      // Files in one folder share its packed data, so the size goes to the folder's first file
      // alone and a sum over the items counts it once. If files 4 to 6 share 1000 packed bytes,
      // item 4 answers 1000 and items 5 and 6 stay empty.
      if (folder == kNoFolder)
        value->SetUInt64(0);
      else if (db_.folderFirstFile[folder] == index)
        value->SetUInt64(db_.FolderPackSize(folder));
      break;
    case kpidAttrib:
      // The vector may be shorter than the file list, and an entry within it may be unset, so both
      // are tested.
      if (index < db_.attributes.size() && db_.attributes[index]) value->SetUInt32(*db_.attributes[index]);
      break;
    case kpidCTime:
    case kpidATime:
    case kpidMTime: {
      const auto &times = propId == kpidCTime ? db_.cTimes : propId == kpidATime ? db_.aTimes : db_.mTimes;
      if (index < times.size() && times[index]) value->SetFileTime(*times[index]);
      break;
    }
    case kpidEncrypted:
      // The folder test must come first, because kNoFolder is no index into the folder tables.
      value->SetBool(folder != kNoFolder && IsFolderEncrypted(folder));
      break;
    case kpidCRC:
      // Left empty rather than 0 when undefined, as 0 is itself a possible CRC.
      if (item.crcDefined) value->SetUInt32(item.crc);
      break;
    case kpidIsAnti:
      value->SetBool(db_.IsItemAnti(index));
      break;
    case kpidPosition:
      if (index < db_.startPositions.size() && db_.startPositions[index])
        value->SetUInt64(*db_.startPositions[index]);
      break;
    default:
      break;
    }
    return kOk;
  });
}

HRESULT CHandler::Extract(const uint32_t *indices, uint32_t count, int32_t testMode,
                          IArchiveExtractCallback *callback) {
  return GuardedCall([&] {
    // Works on the stream and database that Open stored, and passes the password state by
    // reference so extraction can update it.
    return ExtractItems(inStream_.get(), db_, indices, count, testMode, callback, settings_, passwordState_);
  });
}

HRESULT CHandler::GetArchiveProp(uint32_t propId, PropVariant *value) {
  return GuardedCall([&] {
    value->Clear();
    switch (propId) {
    case kpidComment:
      // The comment is kept as bytes and converted from the ANSI code page here.
      if (!db_.comment.empty())
        value->SetText(platform::FromAnsiText(AString(db_.comment.begin(), db_.comment.end())));
      break;
    case kpidErrorFlags: {
      // Several flags can be set together, and the value is set even when it is 0, unlike the
      // warning flags below, which stay empty without a warning.
      uint32_t flags = 0;
      if (!db_.isArchive) flags |= kArcFlagIsNotArc;
      if (db_.headersError) flags |= kArcFlagHeadersError;
      if (db_.unexpectedEnd) flags |= kArcFlagUnexpectedEnd;
      if (db_.unsupportedFeatureError) flags |= kArcFlagUnsupportedFeature;
      value->SetUInt32(flags);
      break;
    }
    case kpidWarningFlags:
      if (db_.unsupportedFeatureWarning) value->SetUInt32(kArcFlagUnsupportedFeature);
      break;
    default:
      break;
    }
    return kOk;
  });
}

HRESULT CHandler::ItemPropCount(uint32_t *count) {
  *count = 0;
  // No properties are listed, though GetItemProp still answers the ids it knows.
  return kOk;
}

HRESULT CHandler::ItemPropInfoAt(uint32_t, UString *, uint32_t *, uint16_t *) { return kNotImpl; }

HRESULT CHandler::ArchivePropCount(uint32_t *count) {
  *count = 0;
  return kOk;
}

HRESULT CHandler::ArchivePropInfoAt(uint32_t, UString *, uint32_t *, uint16_t *) { return kNotImpl; }

HRESULT CHandler::GetItemParent(uint32_t, uint32_t *parent, uint32_t *parentType) {
  *parent = 0xFFFFFFFF;
  *parentType = 0;
  // No item has a parent; the list is flat.
  return kOk;
}

// Gives the name without copying it, as a pointer into db_ that Close invalidates. The outputs are
// set to "none" first, so an unsupported property or a bad index returns kOk with no data.
HRESULT CHandler::GetItemRawProp(uint32_t index, uint32_t propId, const void **data, uint32_t *size,
                                 uint32_t *type) {
  *data = nullptr;
  *size = 0;
  *type = kRawPropNone;
  if (propId == kpidPath && index < db_.NumFiles() && db_.HasNames()) {
    // Two bytes per UTF-16 unit, terminator included: "a.txt" has 6 units and gives 12 bytes.
    const size_t bytes = db_.NameLengthWithTerminator(index) * 2;
    // Keeps the size within 32 bits, so the cast below loses nothing.
    if (bytes < (size_t{1} << 31)) {
      *data = db_.NamePointer(index);
      *size = static_cast<uint32_t>(bytes);
      *type = kRawPropUtf16z;
    }
  }
  return kOk;
}

HRESULT CHandler::RawPropCount(uint32_t *count) {
  *count = 0;
  return kOk;
}

HRESULT CHandler::RawPropInfoAt(uint32_t, UString *name, uint32_t *propId) {
  name->clear();
  *propId = kpidNtSecure;
  return kOk;
}

} // namespace selvane::NArchive::N7z
