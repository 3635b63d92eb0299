// Grouping and ordering the files (see the header).
#include "PackPlan.h"

#include <algorithm>
#include <map>

#include "platform/FileSystem.h"

namespace selvane::build {
namespace {

ExecutableKind KindOfFile(const SourceEntry &e) {
  platform::InputFile file;
  uint8_t head[kExecutableHeadSize];
  uint32_t got = 0;
  if (!file.Open(e.path) || !file.Read(head, sizeof(head), got))
    throw PackError("cannot read " + Utf16ToUtf8(e.path));
  const ExecutableKind kind = ClassifyExecutable(head, got);
  return kind == ExecutableKind::kArm64 && !kArm64FilterDecodable ? ExecutableKind::kNone : kind;
}

UString LowerExtension(const UString &name) {
  const size_t slash = name.rfind(u'/');
  const size_t dot = name.rfind(u'.');
  if (dot == UString::npos || (slash != UString::npos && dot < slash)) return UString();
  UString ext = name.substr(dot + 1);
  for (char16_t &c : ext)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return ext;
}

} // namespace

PackPlan PlanFolders(const std::vector<SourceEntry> &entries, bool useBranchFilters) {
  std::map<ExecutableKind, FolderPlan> byKind;
  std::vector<size_t> emptyFiles, folders;
  for (size_t i = 0; i < entries.size(); ++i) {
    const SourceEntry &e = entries[i];
    if (e.isDirectory) {
      folders.push_back(i);
    } else if (e.size == 0) {
      emptyFiles.push_back(i);
    } else {
      FolderPlan &f = byKind[useBranchFilters ? KindOfFile(e) : ExecutableKind::kNone];
      f.files.push_back(i);
      f.size += e.size;
    }
  }
  const auto byName = [&](size_t a, size_t b) { return entries[a].archiveName < entries[b].archiveName; };
  const auto byExtension = [&](size_t a, size_t b) {
    const UString ea = LowerExtension(entries[a].archiveName), eb = LowerExtension(entries[b].archiveName);
    return ea != eb ? ea < eb : byName(a, b);
  };
  PackPlan plan;
  // Executables first: a plain folder of data then follows their code.
  for (ExecutableKind kind : {ExecutableKind::kX86, ExecutableKind::kArm64, ExecutableKind::kNone}) {
    auto found = byKind.find(kind);
    if (found == byKind.end()) continue;
    found->second.filter = kind;
    std::sort(found->second.files.begin(), found->second.files.end(), byExtension);
    plan.folders.push_back(std::move(found->second));
  }
  std::sort(emptyFiles.begin(), emptyFiles.end(), byName);
  std::sort(folders.begin(), folders.end(), byName);
  plan.itemsWithoutStream = emptyFiles;
  plan.itemsWithoutStream.insert(plan.itemsWithoutStream.end(), folders.begin(), folders.end());
  return plan;
}

} // namespace selvane::build
