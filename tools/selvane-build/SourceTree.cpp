// Walking the source folder (see the header).
#include "SourceTree.h"

#include "platform/FolderListing.h"

namespace selvane::build {
namespace {

// Unix permission and type bits travel in the high 16 bits, flagged by 0x8000.
constexpr uint32_t kUnixExtension = 0x8000;

std::string Narrow(const UString &text) { return Utf16ToUtf8(text); }

// `prefix` is empty or ends in "/". A folder's entry is added before its contents, so a parent
// precedes what lies in it.
void Walk(const UString &folder, const UString &prefix, std::vector<SourceEntry> &out) {
  std::vector<platform::FolderEntry> listing;
  if (!platform::ListFolder(folder, listing)) throw PackError("cannot read the folder " + Narrow(folder));
  for (const platform::FolderEntry &e : listing) {
    const UString path = folder + u"/" + e.name;
    // Tested before the descent below, so a link back to a parent folder cannot make the walk
    // endless.
    if (e.isSymbolicLink)
      throw PackError(Narrow(path) + " is a symbolic link; the installer cannot recreate links, so replace it "
                                     "with the file or folder it points to");
    if (!e.isDirectory && !e.isRegularFile)
      throw PackError(Narrow(path) + " is neither a file nor a folder (a device, pipe or socket)");
    SourceEntry s;
    s.archiveName = prefix + e.name;
    s.path = path;
    s.isDirectory = e.isDirectory;
    s.size = e.size;
    s.modificationTime = e.modificationTime;
    s.attributes = e.attributes;
    // A regular file with mode 0644 has unixMode 0x81A4, which adds 0x81A48000. A mode of zero
    // leaves the attributes as listed.
    if (e.unixMode != 0) s.attributes |= kUnixExtension | e.unixMode << 16;
    out.push_back(s);
    if (e.isDirectory) Walk(path, s.archiveName + u"/", out);
  }
}

} // namespace

std::vector<SourceEntry> ScanSourceTree(const UString &root) {
  std::vector<SourceEntry> entries;
  // The empty prefix makes names relative to the root, which gets no entry itself.
  Walk(root, UString(), entries);
  return entries;
}

} // namespace selvane::build
