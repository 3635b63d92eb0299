// The one numeric space of item and archive property identifiers shared by
// every handler and its consumers, with each ID's display name and the
// variant type its value has.
#pragma once
#include <cstdint>

#include "archive/PropVariant.h"

namespace selvane {

enum PropId : uint32_t {
  kpidNoProperty = 0,
  kpidMainSubfile = 1,
  kpidHandlerItemIndex = 2,
  kpidPath = 3,
  kpidName = 4,
  kpidExtension = 5,
  kpidIsDir = 6,
  kpidSize = 7,
  kpidPackSize = 8,
  kpidAttrib = 9,
  kpidCTime = 10,
  kpidATime = 11,
  kpidMTime = 12,
  kpidSolid = 13,
  kpidCommented = 14,
  kpidEncrypted = 15,
  kpidSplitBefore = 16,
  kpidSplitAfter = 17,
  kpidDictionarySize = 18,
  kpidCRC = 19,
  kpidType = 20,
  kpidIsAnti = 21,
  kpidMethod = 22,
  kpidHostOS = 23,
  kpidFileSystem = 24,
  kpidUser = 25,
  kpidGroup = 26,
  kpidBlock = 27,
  kpidComment = 28,
  kpidPosition = 29,
  kpidPrefix = 30,
  kpidNumSubDirs = 31,
  kpidNumSubFiles = 32,
  kpidUnpackVer = 33,
  kpidVolume = 34,
  kpidIsVolume = 35,
  kpidOffset = 36,
  kpidLinks = 37,
  kpidNumBlocks = 38,
  kpidNumVolumes = 39,
  kpidTimeType = 40,
  kpidBit64 = 41,
  kpidBigEndian = 42,
  kpidCpu = 43,
  kpidPhySize = 44,
  kpidHeadersSize = 45,
  kpidChecksum = 46,
  kpidCharacts = 47,
  kpidVa = 48,
  kpidId = 49,
  kpidShortName = 50,
  kpidCreatorApp = 51,
  kpidSectorSize = 52,
  kpidPosixAttrib = 53,
  kpidSymLink = 54,
  kpidError = 55,
  kpidTotalSize = 56,
  kpidFreeSpace = 57,
  kpidClusterSize = 58,
  kpidVolumeName = 59,
  kpidLocalName = 60,
  kpidProvider = 61,
  kpidNtSecure = 62,
  kpidIsAltStream = 63,
  kpidIsAux = 64,
  kpidIsDeleted = 65,
  kpidIsTree = 66,
  kpidSha1 = 67,
  kpidSha256 = 68,
  kpidErrorType = 69,
  kpidNumErrors = 70,
  kpidErrorFlags = 71,
  kpidWarningFlags = 72,
  kpidWarning = 73,
  kpidNumStreams = 74,
  kpidNumAltStreams = 75,
  kpidAltStreamsSize = 76,
  kpidVirtualSize = 77,
  kpidUnpackSize = 78,
  kpidTotalPhySize = 79,
  kpidVolumeIndex = 80,
  kpidSubType = 81,
  kpidShortComment = 82,
  kpidCodePage = 83,
  kpidIsNotArcType = 84,
  kpidPhySizeCantBeDetected = 85,
  kpidZerosTailIsAllowed = 86,
  kpidTailSize = 87,
  kpidEmbeddedStubSize = 88,
  kpidNtReparse = 89,
  kpidHardLink = 90,
  kpidINode = 91,
  kpidStreamId = 92,
  kpidReadOnly = 93,
  kpidOutName = 94,
  kpidCopyLink = 95,
  kNumPropIds = 96,
};

struct PropIdInfo {
  const char *displayName;
  VarType type;
};

// Display name and value type of an ID; null name for IDs outside the table.
PropIdInfo GetPropIdInfo(uint32_t propId);

// Error-flag bits (property 71) and warning-flag bits (property 72), in the
// order of the console's flag texts.
enum ArchiveFlagBits : uint32_t {
  kArcFlagIsNotArc = 1,
  kArcFlagHeadersError = 2,
  kArcFlagEncryptedHeadersError = 4,
  kArcFlagUnavailableStart = 8,
  kArcFlagUnconfirmedStart = 16,
  kArcFlagUnexpectedEnd = 32,
  kArcFlagDataAfterEnd = 64,
  kArcFlagUnsupportedMethod = 128,
  kArcFlagUnsupportedFeature = 256,
  kArcFlagDataError = 512,
  kArcFlagCrcError = 1024,
};

} // namespace selvane
