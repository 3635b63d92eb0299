// A PE resource directory as a flat list of resources (type, name, language,
// code page, bytes), read from an image and written back as section bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "PeImage.h"
#include "base/Text.h"

namespace selvane::build {

// A resource type or name: a number or a text.
struct ResourceKey {
  bool isName = false;
  uint16_t id = 0;
  UString name;
  static ResourceKey Named(const UString &name) { return ResourceKey{true, 0, name}; }
  static ResourceKey Numbered(uint16_t id) { return ResourceKey{false, id, UString()}; }
  bool operator==(const ResourceKey &o) const { return isName == o.isName && id == o.id && name == o.name; }
  // Directory order: names first, by text, then numbers ascending.
  bool operator<(const ResourceKey &o) const;
};

struct Resource {
  ResourceKey type;
  ResourceKey name;
  uint16_t language = 0;
  uint32_t codePage = 0;
  std::string data;
};

// Reads every resource of the image's resource directory; false with a reason
// when the directory is damaged. An image without resources gives none.
bool ReadResources(const std::string &bytes, const PeImage &image, std::vector<Resource> &resources,
                   std::string &error);

// Lays the resources out as the contents of a resource section placed at
// `sectionRva`: directory tables, data entries, name strings, then the data.
std::string WriteResourceSection(std::vector<Resource> resources, uint32_t sectionRva);

} // namespace selvane::build
