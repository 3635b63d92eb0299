// The item filter.
#include "driver/ItemFilter.h"

#include <algorithm>

#include "archive/PathParts.h"
#include "platform/CharCase.h"

namespace selvane {

namespace {

bool SameChar(char16_t a, char16_t b) { return a == b || platform::UpperChar(a) == platform::UpperChar(b); }

bool IsDriveName(const UString &part) {
  return part.size() == 2 && part[1] == u':' &&
         ((part[0] >= u'a' && part[0] <= u'z') || (part[0] >= u'A' && part[0] <= u'Z'));
}

bool IsAsciiUnc(const UString &part) {
  if (part.size() != 3) return false;
  const char16_t *unc = u"UNC";
  for (size_t i = 0; i < 3; ++i)
    if ((part[i] & ~0x20) != unc[i]) return false;
  return true;
}

// The first parts that name a drive or a network location.
size_t AbsolutePrefixParts(const std::vector<UString> &parts) {
  // Counts the leading parts that form the root. Parts "C:", "a" give 1; "", "", "server", "share"
  // give 3; "", "", "?", "C:" give 4; and "", "", "?", "UNC", "server" give 5.
  if (parts.empty()) return 0;
  if (IsDriveName(parts[0])) return 1;
  if (!parts[0].empty()) return 0;
  if (parts.size() == 1 || !parts[1].empty()) return 1;
  if (parts.size() == 2) return 2;
  if (parts[2] == u".") return 3;
  if (parts[2] == u"?") {
    if (parts.size() > 3 && IsDriveName(parts[3])) return 4;
    if (parts.size() > 3 && IsAsciiUnc(parts[3])) return std::min<size_t>(5, parts.size());
    return 3;
  }
  return std::min<size_t>(3, parts.size());
}

void AddRule(FilterNode &node, FilterRule rule, bool include) {
  if (rule.parts.size() == 1) {
    // A plain name needs no pattern matching, so RuleMatches can compare it with EqualNoCase.
    if (rule.wildcardMatching && !ContainsWildcard(rule.parts[0])) rule.wildcardMatching = false;
    (include ? node.includeRules : node.excludeRules).push_back(std::move(rule));
    return;
  }
  const UString &first = rule.parts.front();
  // Child nodes are looked up by plain name, so descent stops at the first wildcard part and the
  // rest stays one rule. The parts a, b, *.txt end as the rule *.txt in node b under node a.
  if (rule.wildcardMatching && ContainsWildcard(first)) {
    (include ? node.includeRules : node.excludeRules).push_back(std::move(rule));
    return;
  }
  FilterNode *child = node.FindChild(first);
  if (!child) {
    node.children.push_back(std::make_unique<FilterNode>());
    child = node.children.back().get();
    child->name = first;
  }
  rule.parts.erase(rule.parts.begin());
  AddRule(*child, std::move(rule), include);
}

bool RuleMatches(const FilterRule &rule, const std::vector<UString> &parts, size_t from, bool isFile) {
  if (!isFile && !rule.forFolder) return false;
  const ptrdiff_t n = static_cast<ptrdiff_t>(parts.size() - from);
  const ptrdiff_t m = static_cast<ptrdiff_t>(rule.parts.size());
  // The number of places the rule can slide along the path. At 0 it has to cover the whole path;
  // above 0 a match may end at a parent folder and so take in the items below it.
  const ptrdiff_t d = n - m;
  if (d < 0) return false;
  ptrdiff_t first = 0, last = 0;
  if (isFile) {
    if (!rule.forFolder) {
      if (rule.recursive)
        first = d;
      else if (d != 0)
        return false;
    }
    if (!rule.forFile && d == 0) return false;
  }
  // For the file a\b\c.txt and the one-part recursive rule b, d is 2 and starts 0 to 2 are tried,
  // matching at 1. A folder-only rule stops at 1, so the file's own name is never taken for a
  // folder.
  if (rule.recursive) last = isFile && !rule.forFile ? d - 1 : d;
  for (ptrdiff_t k = first; k <= last; ++k) {
    bool all = true;
    for (ptrdiff_t i = 0; i < m && all; ++i) {
      const UString &pattern = rule.parts[static_cast<size_t>(i)];
      const UString &name = parts[from + static_cast<size_t>(k + i)];
      all = rule.wildcardMatching ? WildcardMatch(pattern, name) : platform::EqualNoCase(pattern, name);
    }
    if (all) return true;
  }
  return false;
}

FilterResult CheckFrom(const FilterNode &node, const std::vector<UString> &parts, size_t from, bool isFile) {
  // An exclude match at this node settles the result before includes or child nodes are looked at.
  for (const FilterRule &rule : node.excludeRules)
    if (RuleMatches(rule, parts, from, isFile)) return {true, false};
  bool included = false;
  for (const FilterRule &rule : node.includeRules)
    if (!included && RuleMatches(rule, parts, from, isFile)) included = true;
  if (parts.size() - from > 1) {
    if (const FilterNode *child = node.FindChild(parts[from])) {
      const FilterResult result = CheckFrom(*child, parts, from + 1, isFile);
      // A deeper node that finds a match overrides the include found here. With a included and a\b
      // excluded, a\b\c matches the include at the root, but node a reports the exclude and that
      // is returned.
      if (result.found) return result;
    }
  }
  return {included, included};
}

} // namespace

FilterNode *FilterNode::FindChild(const UString &childName) const {
  for (const std::unique_ptr<FilterNode> &child : children)
    if (platform::EqualNoCase(child->name, childName)) return child.get();
  return nullptr;
}

bool ContainsWildcard(const UString &text) { return text.find_first_of(u"*?") != UString::npos; }

bool WildcardMatch(const UString &pattern, const UString &name) {
  // Iterative matching with one backtrack point: linear in practice, never
  // exponential on hostile patterns.
  size_t p = 0, n = 0, starP = UString::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == u'?' || SameChar(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (starP != UString::npos) {
      // Let the last star take one more character and retry what follows it. For *ab against aab,
      // the first try fails at the second a; the retry starts there and matches.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

void ItemFilter::AddWord(bool include, const UString &text, bool recursive, bool wildcardMatching) {
  words_.push_back(Word{include, text, recursive, wildcardMatching});
}

void ItemFilter::Finalise() {
  for (const Word &word : words_) FinaliseWord(word);
  words_.clear();
}

void ItemFilter::FinaliseWord(const Word &word) {
  if (word.text.empty()) throw "Empty file path";
  std::vector<UString> parts = SplitPathParts(word.text);
  bool forFile = true;
  // An empty last part marks a folder-only word: the rule then covers files inside the folder but
  // not a file of that name.
  if (parts.back().empty()) {
    forFile = false;
    parts.pop_back();
  }
  const size_t absolute = AbsolutePrefixParts(parts);
  size_t numSkip = absolute;
  if (absolute != 0 && absolute < parts.size()) numSkip = parts.size() - 1;
  for (size_t i = absolute; i < parts.size(); ++i) {
    // Dot parts cannot be matched against item names, so they must land in the prefix. If the last
    // part is one, nothing is left and the "*" rule below is used.
    if (parts[i] == u"." || parts[i] == u"..") numSkip = i + 1 == parts.size() ? parts.size() : parts.size() - 1;
  }
  UString prefix;
  size_t skipped = 0;
  for (; skipped < numSkip; ++skipped) {
    if (word.wildcardMatching && skipped >= absolute && ContainsWildcard(parts[skipped])) break;
    prefix += parts[skipped];
    prefix.push_back(u'\\');
  }
  parts.erase(parts.begin(), parts.begin() + static_cast<ptrdiff_t>(skipped));

  Pair *pair = nullptr;
  for (Pair &candidate : pairs_)
    if (platform::EqualNoCase(candidate.prefix, prefix)) pair = &candidate;
  if (!pair) {
    pairs_.push_back(Pair{prefix, std::make_unique<FilterNode>()});
    pair = &pairs_.back();
  }

  FilterRule rule;
  rule.forFolder = true;
  if (parts.empty() || (parts.size() == 1 && parts[0].empty())) {
    // A prefix alone stands for all it contains. The rule needs no recursion: "*" matches the
    // first part, and forFolder extends that to the items below.
    rule.parts = {u"*"};
    rule.forFile = true;
    rule.recursive = false;
    rule.wildcardMatching = true;
  } else {
    rule.parts = std::move(parts);
    rule.forFile = forFile;
    rule.recursive = word.recursive;
    rule.wildcardMatching = word.wildcardMatching;
  }
  AddRule(*pair->root, std::move(rule), word.include);
}

FilterResult CheckItem(const FilterNode &node, const std::vector<UString> &parts, bool isFile) {
  return CheckFrom(node, parts, 0, isFile);
}

bool AllowsEverything(const FilterNode &node) {
  // Recognises just the tree left by a single "*" include. False does not prove that something is
  // filtered out: two such rules also admit everything, yet fail this test.
  if (!node.name.empty() || !node.children.empty() || !node.excludeRules.empty() || node.includeRules.size() != 1)
    return false;
  const FilterRule &rule = node.includeRules[0];
  return rule.forFile && rule.forFolder && rule.wildcardMatching && rule.parts.size() == 1 && rule.parts[0] == u"*";
}

} // namespace selvane
