// Rewriting the resource section of a PE executable.
#include "PeResourceWriter.h"

#include <algorithm>

#include "ByteAccess.h"

namespace selvane::build {

// Rebuilds an executable with a changed set of resources. The existing resources are read into a
// list, replaced and dropped ones are taken out and the added ones appended; then a place for the
// section is chosen, the section is serialised for that address, and the headers are patched to
// match. The parsed headers keep describing the stub throughout, while every edit goes to the
// output image.
constexpr uint32_t kResourceSectionFlags = 0x40000040;  // initialised data, readable

namespace {

// Numbered keys read like "#10", so a number cannot be mistaken for a plain name in the notes.
std::string KeyText(const ResourceKey &key) { return key.isName ? Utf16ToUtf8(key.name) : "#" + std::to_string(key.id); }

// Leaves the language out, so one match covers every language of a resource.
bool IsResource(const ResourceKey &type, const ResourceKey &name, const Resource &r) {
  return r.type == type && r.name == name;
}

} // namespace

// On failure the image and the notes may already be partly filled, so they count only when the
// result is true.
bool PutResources(const std::string &stub, const std::vector<Resource> &added,
                  const std::vector<ResourceId> &dropped, std::string &image, std::vector<std::string> &notes,
                  std::string &error) {
  PeImage pe;
  if (!pe.Parse(stub, error)) {
    error = "not a PE executable (" + error + ")";
    return false;
  }
  std::vector<Resource> resources;
  if (!ReadResources(stub, pe, resources, error)) {
    error = "damaged resource section (" + error + ")";
    return false;
  }
  for (const ResourceId &id : dropped) {
    const bool present = std::any_of(resources.begin(), resources.end(),
                                     [&](const Resource &r) { return IsResource(id.type, id.name, r); });
    const bool replaced = std::any_of(added.begin(), added.end(),
                                      [&](const Resource &a) { return IsResource(id.type, id.name, a); });
    // A resource that is both dropped and added is a replacement and gets no note.
    if (present && !replaced)
      notes.push_back("dropped the stub's " + KeyText(id.type) + "/" + KeyText(id.name) + " resource");
  }
  // This must come before the insertion below, or the added resources would match themselves and
  // be removed.
  resources.erase(std::remove_if(resources.begin(), resources.end(),
                                 [&](const Resource &r) {
                                   return std::any_of(added.begin(), added.end(),
                                                      [&](const Resource &a) { return IsResource(a.type, a.name, r); }) ||
                                          std::any_of(dropped.begin(), dropped.end(),
                                                      [&](const ResourceId &d) { return IsResource(d.type, d.name, r); });
                                 }),
                  resources.end());
  resources.insert(resources.end(), added.begin(), added.end());

  const uint32_t rawEnd = pe.RawEnd();
  if (rawEnd < stub.size()) notes.push_back("dropped " + std::to_string(stub.size() - rawEnd) +
                                            " bytes after the stub's last section");
  image = stub.substr(0, rawEnd);
  if (pe.DirectoryRva(kDirectoryCertificate) != 0) {
    pe.SetDirectory(image, kDirectoryCertificate, 0, 0);
    notes.push_back("removed the stub's signature, which no longer matches");
  }
  if (pe.HasSymbolTable()) pe.ClearSymbolTable(image);

  // The old resource section is rebuilt in place when it is the last one in
  // memory and in the file; otherwise a new section follows all others.
  const std::vector<PeSection> &sections = pe.Sections();
  // Parse rejects a file without sections, so there is a maximum to dereference. The pointer leads
  // into the parsed section list, as VirtualEnd needs to recognise it.
  const PeSection *last = &*std::max_element(sections.begin(), sections.end(), [](const PeSection &a, const PeSection &b) {
    return a.virtualAddress < b.virtualAddress;
  });
  // Growth is harmless only where nothing follows in memory or in the file. A zero address is
  // excluded because it also stands for a missing resource directory.
  const bool inPlace = pe.DirectoryRva(kDirectoryResource) == last->virtualAddress && last->virtualAddress != 0 &&
                       last->rawSize != 0 && last->rawPointer + last->rawSize == rawEnd;
  uint32_t rva, rawPointer;
  int64_t oldRawSize = 0;
  size_t header;
  if (inPlace) {
    header = last->headerOffset;
    rva = last->virtualAddress;
    rawPointer = last->rawPointer;
    oldRawSize = last->rawSize;
  } else {
    header = pe.SectionTableEnd();
    uint32_t firstRaw = pe.SizeOfHeaders();
    for (const PeSection &s : sections)
      if (s.rawSize != 0) firstRaw = std::min(firstRaw, s.rawPointer);
    // The new 40-byte header must end before the first raw data and may cover only zero bytes,
    // since anything else there could be in use.
    if (header + 40 > firstRaw || image.find_first_not_of('\0', header) < header + 40) {
      error = "no free room for another section header in the stub";
      return false;
    }
    if (sections.size() >= 0xFFFF) {
      error = "too many sections";
      return false;
    }
    // The old resource section, if there is one, stays in the file as an ordinary section; only
    // the directory moves to the new one.
    rva = AlignUp(pe.VirtualEnd(), pe.SectionAlignment());
    rawPointer = AlignUp(rawEnd, pe.FileAlignment());
    pe.SetNumberOfSections(image, static_cast<uint16_t>(sections.size() + 1));
  }

  // The address must be final by now, because the data entries store absolute RVAs.
  const std::string section = WriteResourceSection(std::move(resources), rva);
  const uint32_t rawSize = AlignUp(static_cast<uint32_t>(section.size()), pe.FileAlignment());
  if (static_cast<uint64_t>(rva) + section.size() > 0x7FFFFFFFu) {
    error = "resources too large for the image";
    return false;
  }
  // In place this cuts off the old section data; for a new section it pads up to the aligned
  // start.
  image.resize(rawPointer, '\0');
  image += section;
  image.resize(static_cast<size_t>(rawPointer) + rawSize, '\0');

  image.replace(header, 8, std::string(".rsrc\0\0\0", 8));
  Put32(image, header + 8, static_cast<uint32_t>(section.size()));
  Put32(image, header + 12, rva);
  Put32(image, header + 16, rawSize);
  Put32(image, header + 20, rawPointer);
  Put32(image, header + 24, 0);
  Put32(image, header + 28, 0);
  Put32(image, header + 32, 0);
  Put32(image, header + 36, kResourceSectionFlags);

  pe.SetDirectory(image, kDirectoryResource, rva, static_cast<uint32_t>(section.size()));
  // In place, the old extent of the section is left out so that the image can shrink. With an
  // alignment of 0x1000, a section of 0x1234 bytes at 0x5000 ends at 0x6234 and gives 0x7000.
  pe.SetSizeOfImage(image, AlignUp(std::max(pe.VirtualEnd(inPlace ? last : nullptr), rva + static_cast<uint32_t>(section.size())),
                                   pe.SectionAlignment()));
  // Only the change in raw size counts: 0x1400 bytes in place of 0x1800 add -0x400.
  pe.AddToSizeOfInitializedData(image, static_cast<int64_t>(rawSize) - oldRawSize);
  // The user-mode loader ignores the checksum; an old value would be wrong.
  pe.ClearChecksum(image);
  return true;
}

} // namespace selvane::build
