// The item filter built from the file-name words of the command line: words
// become rules stored in a tree of path-part nodes, and an item path is
// selected when an include rule matches it.
#pragma once
#include <memory>
#include <vector>

#include "base/Text.h"

namespace selvane {

struct FilterRule {
  std::vector<UString> parts;  // at least one
  bool recursive = false;
  bool forFile = true;
  bool forFolder = true;
  bool wildcardMatching = true;
};

struct FilterNode {
  UString name;  // empty for a root
  std::vector<std::unique_ptr<FilterNode>> children;
  std::vector<FilterRule> includeRules;
  std::vector<FilterRule> excludeRules;

  FilterNode *FindChild(const UString &childName) const;
};

class ItemFilter {
public:
  void AddWord(bool include, const UString &text, bool recursive, bool wildcardMatching);
  // Turns every word into a rule (relative path mode). An empty word raises
  // the narrow text "Empty file path".
  void Finalise();

  // The root node of the first prefix pair; null before a word was finalised.
  const FilterNode *FirstRoot() const { return pairs_.empty() ? nullptr : pairs_.front().root.get(); }

private:
  struct Word {
    bool include;
    UString text;
    bool recursive;
    bool wildcardMatching;
  };
  struct Pair {
    UString prefix;
    std::unique_ptr<FilterNode> root;
  };
  void FinaliseWord(const Word &word);

  std::vector<Word> words_;
  std::vector<Pair> pairs_;
};

// Whether a rule was found for the item, and whether it includes it.
struct FilterResult {
  bool found = false;
  bool include = false;
};

FilterResult CheckItem(const FilterNode &node, const std::vector<UString> &parts, bool isFile);
// True when every item passes without checking.
bool AllowsEverything(const FilterNode &node);
bool ContainsWildcard(const UString &text);
// "*" any run of characters, "?" one character, others compared without case.
bool WildcardMatch(const UString &pattern, const UString &name);

} // namespace selvane
