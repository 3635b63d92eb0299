// The three-level resource directory (type, name, language) of PE images.
#include "ResourceDirectory.h"

#include <algorithm>
#include <map>

#include "ByteAccess.h"

namespace selvane::build {

// Turns the resource tree of an image into a flat list and a flat list back into a section.
// Reading goes down exactly three levels through a bounds-checking reader and copies each leaf
// with its full key. Writing sorts the list, groups it into a tree, computes the size of all
// tables, and then fills them by offset, with names and data appended behind. The two directions
// share the key order and the high bit that marks names and subdirectories.
bool ResourceKey::operator<(const ResourceKey &o) const {
  // Names come before numbers, as the PE format demands of directory entries.
  if (isName != o.isName) return isName;
  return isName ? name < o.name : id < o.id;
}

namespace {

constexpr uint32_t kHighBit = 0x80000000u;
// Entries may point at shared tables or data, so a small file could unfold into a great many
// copies; the cap bounds that.
constexpr size_t kMaxResources = 1u << 16;

// Offsets inside the directory count from the root, so the reader adds its base to each of them.
// Its methods return false with the reason already stored.
struct Reader {
  const std::string &bytes;
  const PeImage &image;
  uint32_t base;  // RVA of the root directory
  std::string &error;

  bool Fail(const char *why) {
    error = why;
    return false;
  }
  bool At(uint32_t offset, uint32_t size, size_t &where) {
    // The first test keeps base + offset from wrapping; the second demands that the whole range
    // lies in the raw data of one section.
    return offset <= 0xFFFFFFFFu - base && image.RvaToOffset(base + offset, size, where);
  }
  bool Key(uint32_t field, ResourceKey &key) {
    // Without the high bit the field is the number itself; with it, the other 31 bits are the
    // offset of a 16-bit length followed by that many UTF-16 units.
    if (!(field & kHighBit)) {
      if (field > 0xFFFF) return Fail("resource number out of range");
      key = ResourceKey::Numbered(static_cast<uint16_t>(field));
      return true;
    }
    size_t at;
    if (!At(field & ~kHighBit, 2, at)) return Fail("resource name outside the section");
    const uint16_t length = Get16(bytes, at);
    // The first check covered only the length, so the characters need their own.
    if (!At((field & ~kHighBit) + 2, 2u * length, at)) return Fail("resource name outside the section");
    UString name;
    for (uint16_t i = 0; i < length; ++i) name += static_cast<char16_t>(Get16(bytes, at + 2u * i));
    key = ResourceKey::Named(name);
    return true;
  }
  // Entries of the directory at `offset`: (key field, data field) pairs.
  bool Entries(uint32_t offset, std::vector<std::pair<uint32_t, uint32_t>> &entries) {
    size_t at;
    if (!At(offset, 16, at)) return Fail("resource directory outside the section");
    // The header holds separate counts of named and numbered entries. Both are 16-bit, so the sum
    // and 8 times the sum fit in 32 bits.
    const uint32_t count = static_cast<uint32_t>(Get16(bytes, at + 12)) + Get16(bytes, at + 14);
    if (!At(offset + 16, 8 * count, at)) return Fail("resource directory outside the section");
    entries.clear();
    for (uint32_t i = 0; i < count; ++i) entries.emplace_back(Get32(bytes, at + 8 * i), Get32(bytes, at + 8 * i + 4));
    return true;
  }
};

} // namespace

bool ReadResources(const std::string &bytes, const PeImage &image, std::vector<Resource> &resources,
                   std::string &error) {
  resources.clear();
  const uint32_t rva = image.DirectoryRva(kDirectoryResource);
  // An image without resources is no error and yields an empty list.
  if (rva == 0 || image.DirectorySize(kDirectoryResource) == 0) return true;
  Reader r{bytes, image, rva, error};
  std::vector<std::pair<uint32_t, uint32_t>> types, names, languages;
  if (!r.Entries(0, types)) return false;
  for (const auto &type : types) {
    // One record serves the whole type: its key stays while the name, language and data are
    // overwritten, and each leaf is stored as a copy.
    Resource res;
    if (!r.Key(type.first, res.type)) return false;
    if (!(type.second & kHighBit)) return r.Fail("resource type without a directory");
    if (!r.Entries(type.second & ~kHighBit, names)) return false;
    for (const auto &name : names) {
      if (!r.Key(name.first, res.name)) return false;
      if (!(name.second & kHighBit)) return r.Fail("resource name without a directory");
      if (!r.Entries(name.second & ~kHighBit, languages)) return false;
      for (const auto &language : languages) {
        if ((language.first & kHighBit) || language.first > 0xFFFF || (language.second & kHighBit))
          return r.Fail("malformed resource language entry");
        size_t at;
        if (!r.At(language.second, 16, at)) return r.Fail("resource data entry outside the section");
        const uint32_t dataRva = Get32(bytes, at), dataSize = Get32(bytes, at + 4);
        res.language = static_cast<uint16_t>(language.first);
        res.codePage = Get32(bytes, at + 8);
        size_t data;
        // Unlike the offsets above, this address is an RVA of the image, so it is looked up
        // without the base.
        if (!image.RvaToOffset(dataRva, dataSize, data)) return r.Fail("resource data outside the image");
        res.data = bytes.substr(data, dataSize);
        if (resources.size() == kMaxResources) return r.Fail("too many resources");
        resources.push_back(res);
      }
    }
  }
  return true;
}

std::string WriteResourceSection(std::vector<Resource> resources, uint32_t sectionRva) {
  // The grouping below compares only with the last group, so equal keys must be neighbours.
  // Stability keeps full duplicates in their given order.
  std::stable_sort(resources.begin(), resources.end(), [](const Resource &a, const Resource &b) {
    if (!(a.type == b.type)) return a.type < b.type;
    if (!(a.name == b.name)) return a.name < b.name;
    return a.language < b.language;
  });
  // Tree shape: types -> names -> indexes into `resources`.
  std::vector<std::pair<ResourceKey, std::vector<std::pair<ResourceKey, std::vector<size_t>>>>> tree;
  for (size_t i = 0; i < resources.size(); ++i) {
    const Resource &res = resources[i];
    if (tree.empty() || !(tree.back().first == res.type)) tree.push_back({res.type, {}});
    auto &names = tree.back().second;
    if (names.empty() || !(names.back().first == res.name)) names.push_back({res.name, {}});
    names.back().second.push_back(i);
  }

  // Sizes of each region, so every offset is known before writing.
  auto tableSize = [](size_t entries) { return static_cast<uint32_t>(16 + 8 * entries); };
  // A single resource needs three tables of 24 bytes, so its data entry is at 72 and the fixed
  // part ends at 88.
  uint32_t tables = tableSize(tree.size());
  for (const auto &type : tree) {
    tables += tableSize(type.second.size());
    for (const auto &name : type.second) tables += tableSize(name.second.size());
  }
  const uint32_t dataEntries = tables;
  const uint32_t fixedSize = dataEntries + static_cast<uint32_t>(16 * resources.size());
  // Tables and data entries are filled in by offset, while names and data are appended behind
  // them. Fields not written later stay zero.
  std::string out(fixedSize, '\0');

  std::map<UString, uint32_t> stringOffsets;
  auto keyField = [&](const ResourceKey &key) -> uint32_t {
    if (!key.isName) return key.id;
    auto found = stringOffsets.find(key.name);
    // A name used more than once is stored once and shared.
    if (found != stringOffsets.end()) return found->second | kHighBit;
    const uint32_t at = static_cast<uint32_t>(out.size());
    out.append(2 + 2 * key.name.size(), '\0');
    Put16(out, at, static_cast<uint32_t>(key.name.size()));
    for (size_t i = 0; i < key.name.size(); ++i) Put16(out, at + 2 + 2 * i, key.name[i]);
    stringOffsets[key.name] = at;
    return at | kHighBit;
  };
  auto writeTable = [&](uint32_t at, const std::vector<ResourceKey> &keys) {
    const auto named = std::count_if(keys.begin(), keys.end(), [](const ResourceKey &k) { return k.isName; });
    Put16(out, at + 12, static_cast<uint32_t>(named));
    Put16(out, at + 14, static_cast<uint32_t>(keys.size() - static_cast<size_t>(named)));
    // The keys must arrive sorted with names first, since the header tells only how many there are
    // of each kind. Only the key half of an entry is written; the other half waits until the
    // subtable has its place.
    for (size_t i = 0; i < keys.size(); ++i) Put32(out, at + 16 + 8 * i, keyField(keys[i]));
  };

  // Tables in breadth order: root, type tables, then name tables.
  std::vector<ResourceKey> keys;
  for (const auto &type : tree) keys.push_back(type.first);
  writeTable(0, keys);
  uint32_t next = tableSize(tree.size());
  // Remembers where each type's table is, because its entries are completed only in the next loop,
  // when the language tables get their offsets.
  std::vector<uint32_t> nameTableOffsets;
  for (size_t t = 0; t < tree.size(); ++t) {
    Put32(out, 16 + 8 * t + 4, next | kHighBit);
    keys.clear();
    for (const auto &name : tree[t].second) keys.push_back(name.first);
    writeTable(next, keys);
    nameTableOffsets.push_back(next);
    next += tableSize(keys.size());
  }
  uint32_t entry = dataEntries;
  for (size_t t = 0; t < tree.size(); ++t) {
    for (size_t n = 0; n < tree[t].second.size(); ++n) {
      Put32(out, nameTableOffsets[t] + 16 + 8 * n + 4, next | kHighBit);
      const std::vector<size_t> &indexes = tree[t].second[n].second;
      // Languages are always numbers, so only the count of numbered entries is set.
      Put16(out, next + 14, static_cast<uint32_t>(indexes.size()));
      for (size_t l = 0; l < indexes.size(); ++l) {
        Put32(out, next + 16 + 8 * l, resources[indexes[l]].language);
        // Without the high bit this leads to a data entry, not a table. The sorted index picks it:
        // resource 2 is at entry + 32.
        Put32(out, next + 16 + 8 * l + 4, entry + 16 * static_cast<uint32_t>(indexes[l]));
      }
      next += tableSize(indexes.size());
    }
  }
  for (size_t i = 0; i < resources.size(); ++i) {
    // All names are in place by now, so data can follow. After a fixed part of 88 bytes and a
    // 6-byte name, the size of 94 is padded to 96.
    out.resize(AlignUp(static_cast<uint32_t>(out.size()), 8), '\0');
    const uint32_t at = entry + 16 * static_cast<uint32_t>(i);
    // The padded size is the start of the data, so it must be read before the data is appended.
    Put32(out, at, sectionRva + static_cast<uint32_t>(out.size()));
    Put32(out, at + 4, static_cast<uint32_t>(resources[i].data.size()));
    Put32(out, at + 8, resources[i].codePage);
    out += resources[i].data;
  }
  return out;
}

} // namespace selvane::build
