/*
 * Looks up an executable's application manifest among its resources and takes the execution level
 * out of the manifest text. Both steps report failure as an empty string, so an unreadable
 * executable and one without a manifest look the same to the caller.
 */
#include "InstallerManifest.h"

#include <regex>
#include <vector>

#include "PeImage.h"
#include "ResourceDirectory.h"

namespace selvane::test {

std::string ManifestOf(const std::string &executableBytes) {
  build::PeImage image;
  std::vector<build::Resource> resources;
  std::string error;
  if (!image.Parse(executableBytes, error) || !build::ReadResources(executableBytes, image, resources, error))
    return std::string();
  for (const build::Resource &r : resources)
    if (r.type == build::ResourceKey::Numbered(24) && r.name == build::ResourceKey::Numbered(1)) return r.data;
  return std::string();
}

std::string ExecutionLevelOf(const std::string &manifest) {
  std::smatch m;
  // Matches this exact spelling only: double quotes, single spaces and uiAccess false; a manifest
  // written otherwise gives an empty result.
  static const std::regex level("<requestedExecutionLevel level=\"([A-Za-z]+)\" uiAccess=\"false\"/>");
  return std::regex_search(manifest, m, level) ? m[1].str() : std::string();
}

} // namespace selvane::test
