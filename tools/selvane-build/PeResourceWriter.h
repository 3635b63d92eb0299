// Putting resources into a PE executable: the resource directory is rebuilt
// with every existing resource kept (except those replaced) and placed in a
// rebuilt last .rsrc section or a new section at the end.
#pragma once
#include <string>
#include <vector>

#include "ResourceDirectory.h"

namespace selvane::build {

// A resource's type and name, all its languages.
struct ResourceId {
  ResourceKey type;
  ResourceKey name;
};

// `image` receives the executable without any overlay (data after its last
// section: an old archive, a symbol table, a signature), ready for data to be
// appended. Resources of `added` replace every language of the same type and
// name; those named in `dropped` are removed (a stub that is itself an
// installer passes on none of the installer's own resources). `notes` tells
// what was dropped. False with a reason when the stub cannot take the resources.
bool PutResources(const std::string &stub, const std::vector<Resource> &added,
                  const std::vector<ResourceId> &dropped, std::string &image, std::vector<std::string> &notes,
                  std::string &error);

} // namespace selvane::build
