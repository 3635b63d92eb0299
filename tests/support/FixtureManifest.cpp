// Reading the two fixture manifests into one list of archives.
#include "FixtureManifest.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "ContentRecipe.h"

namespace fs = std::filesystem;

namespace selvane::test {

namespace {

// Empty columns are kept, so "a\t\tb" gives three strings and an empty line gives one; the readers
// rely on this when they check the number of columns.
std::vector<std::string> SplitTabs(const std::string &line) {
  std::vector<std::string> cols;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    // For the last column `tab` is npos, so the length is far too large and substr cuts it at the
    // end of the line.
    cols.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return cols;
    start = tab + 1;
  }
}

// Splits at `sep` outside parentheses, brackets and quotes: recipes contain
// both separators.
std::vector<std::string> SplitTopLevel(const std::string &text, char sep) {
  // With ';' the text "a:3 (x;y);b:1" gives "a:3 (x;y)" and "b:1". Parts are not trimmed, and an
  // empty text gives one empty part.
  std::vector<std::string> parts;
  std::string current;
  int depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // An escaped character is copied together with its backslash, so that \" inside quotes does
      // not end the quoted stretch.
      if (c == '\\' && i + 1 < text.size()) {
        current.push_back(c);
        current.push_back(text[++i]);
        continue;
      }
      if (c == '"') quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '(' || c == '[') {
      ++depth;
    } else if (c == ')' || c == ']') {
      --depth;
    } else if (c == sep && depth == 0) {
      parts.push_back(current);
      current.clear();
      continue;
    }
    current.push_back(c);
  }
  parts.push_back(current);
  return parts;
}

std::string Trim(const std::string &s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

bool StartsWith(const std::string &s, const char *prefix) { return s.rfind(prefix, 0) == 0; }

[[noreturn]] void Unreadable(const std::string &what, const std::string &line) {
  throw std::runtime_error("fixture manifest: " + what + ": " + line);
}

// Further volumes of a set whose first volume is name.001, as far as they exist.
std::vector<std::string> FollowingVolumes(const fs::path &dir, const std::string &name) {
  std::vector<std::string> volumes;
  // The length is tested first because size() - 4 would wrap around for a shorter name.
  if (name.size() < 4 || name.compare(name.size() - 4, 4, ".001") != 0) return volumes;
  // Only the digits are cut and the dot stays: "x.7z.001" gives "x.7z.".
  const std::string base = name.substr(0, name.size() - 3);
  for (int n = 2; n < 1000; ++n) {
    std::string number = std::to_string(n);
    // Pads to three digits, 2 to "002" and 10 to "010"; the min keeps the subtraction from
    // wrapping.
    number.insert(0, 3 - std::min<size_t>(3, number.size()), '0');
    // The first gap ends the set: with .002 and .004 present but no .003, only .002 is returned.
    if (!fs::exists(dir / (base + number))) break;
    volumes.push_back(base + number);
  }
  return volumes;
}

void ReadMainManifest(const fs::path &dir, std::vector<FixtureArchive> &out) {
  std::ifstream in(dir / "manifest.tsv");
  if (!in) throw std::runtime_error("fixture manifest missing in " + dir.string());
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const auto cols = SplitTabs(line);
    if (cols.size() != 6) Unreadable("six columns expected", line);
    const std::string name = "archives/" + cols[0];
    // Only the last entry is compared, so the rows of one archive must stand together. Its
    // password and volumes come from the first of those rows; the later ones add just items or an
    // outcome.
    if (out.empty() || out.back().name != name) {
      FixtureArchive a;
      a.name = name;
      a.volumes = FollowingVolumes(dir, name);
      a.password = cols[1];
      a.expectation = "extracts as listed";
      out.push_back(a);
    }
    FixtureArchive &a = out.back();
    // A '*' row speaks for the whole archive: it sets the outcome and the expectation and adds no
    // item.
    if (cols[2] == "*") {
      if (cols[3] == "unlisted") a.outcome = FixtureOutcome::kExtractsUnlisted;
      else if (cols[3] == "none") a.outcome = FixtureOutcome::kNoItems;
      else Unreadable("unknown kind of a '*' row", line);
      a.expectation = cols[3] == "none" ? "no items" : "every item extracts without an error";
      continue;
    }
    ExpectedItem item;
    item.path = cols[2];
    // A folder leaves size and sha256 unset, which tells later checks that they are unknown rather
    // than zero.
    if (cols[3] == "dir") {
      item.isFolder = true;
    } else if (cols[3] == "file") {
      item.size = std::stoull(cols[4]);
      item.sha256 = cols[5];
    } else {
      Unreadable("unknown kind", line);
    }
    a.items.push_back(item);
  }
}

// "12345678 (first.txt), other-password (second.txt)" gives each named item
// its password; a plain value is every item's password.
void AssignPasswords(const std::string &column, FixtureArchive &a, const std::string &line) {
  // Items are looked up by path here, so they must already be in `a`. An empty column leaves the
  // archive without a password.
  if (column.find('(') == std::string::npos) {
    a.password = column;
    return;
  }
  for (const std::string &part : SplitTopLevel(column, ',')) {
    const std::string p = Trim(part);
    const size_t open = p.find(" (");
    // A blank part has no " (", so the first test also keeps back() from being called on an empty
    // string.
    if (open == std::string::npos || p.back() != ')') Unreadable("password per item", line);
    const std::string password = p.substr(0, open);
    // For "12345678 (first.txt)", 20 characters long, `open` is 8: the password is the first 8
    // characters and the path the 9 from position 10.
    const std::string path = p.substr(open + 2, p.size() - open - 3);
    auto it = std::find_if(a.items.begin(), a.items.end(), [&](const ExpectedItem &i) { return i.path == path; });
    if (it == a.items.end()) Unreadable("password for an unlisted item", line);
    it->password = password;
    // The first password listed also becomes the archive's own.
    if (a.password.empty()) a.password = password;
  }
}

void ReadEdgeManifest(const fs::path &dir, std::vector<FixtureArchive> &out) {
  std::ifstream in(dir / "edge" / "manifest.tsv");
  if (!in) throw std::runtime_error("edge manifest missing in " + dir.string());
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const auto cols = SplitTabs(line);
    if (cols.size() != 5) Unreadable("five columns expected", line);
    FixtureArchive a;
    a.name = "edge/" + cols[0];
    // Any other word leaves headerEncrypted empty, meaning unknown.
    if (cols[2] == "yes" || cols[2] == "no") a.headerEncrypted = cols[2] == "yes";
    a.expectation = cols[3];
    // The first match decides, so a text that starts with "error" counts as an error even if it
    // also mentions out-of-memory. Free wording is accepted only when the password column names
    // items in parentheses; otherwise the row is refused.
    if (cols[3] == "ok") a.outcome = FixtureOutcome::kExtracts;
    else if (StartsWith(cols[3], "unsupported method")) a.outcome = FixtureOutcome::kUnsupportedMethod;
    else if (StartsWith(cols[3], "error")) a.outcome = FixtureOutcome::kError;
    else if (cols[3].find("out-of-memory") != std::string::npos) a.outcome = FixtureOutcome::kExtractsOrOutOfMemory;
    else if (cols[1].find('(') != std::string::npos) a.outcome = FixtureOutcome::kExtracts;
    else Unreadable("unknown expectation", line);

    if (cols[4] != "-") {
      for (const std::string &entry : SplitTopLevel(cols[4], ';')) {
        const size_t colon = entry.find(':');
        if (colon == std::string::npos) Unreadable("path:size expected", line);
        ExpectedItem item;
        item.path = entry.substr(0, colon);
        const std::string rest = entry.substr(colon + 1);
        size_t used = 0;
        // `used` is where the number ended. For "notes.txt:12 (abc)" the size is 12 and `used` is
        // 2, and the rest, trimmed and without its parentheses, is the recipe "abc".
        item.size = std::stoull(rest, &used);
        std::string recipe = Trim(rest.substr(used));
        if (!recipe.empty()) {
          if (recipe.front() != '(' || recipe.back() != ')') Unreadable("recipe in parentheses expected", line);
          recipe = recipe.substr(1, recipe.size() - 2);
        }
        // A damaged archive's sizes are what its header claims, not what it holds.
        if (a.outcome != FixtureOutcome::kError) {
          // The content stays empty where no bytes come back for the recipe. Where they do, their
          // number must equal the listed size, so a misread recipe stops the reading here and not
          // in a later comparison.
          item.content = ContentFromRecipe(recipe, *item.size);
          if (item.content && item.content->size() != *item.size)
            Unreadable("recipe gives " + std::to_string(item.content->size()) + " bytes", line);
        }
        a.items.push_back(item);
      }
    }
    AssignPasswords(cols[1], a, line);
    out.push_back(a);
  }
}

} // namespace

std::vector<std::string> FixtureArchive::Passwords() const {
  std::vector<std::string> all;
  if (!password.empty()) all.push_back(password);
  // The archive's password comes first and repeats are dropped. The search is linear, which keeps
  // the order of the items.
  for (const ExpectedItem &i : items)
    if (!i.password.empty() && std::find(all.begin(), all.end(), i.password) == all.end()) all.push_back(i.password);
  return all;
}

std::vector<FixtureArchive> ReadFixtureManifests(const fs::path &fixturesDir) {
  std::vector<FixtureArchive> all;
  ReadMainManifest(fixturesDir, all);
  ReadEdgeManifest(fixturesDir, all);
  return all;
}

// The result refers into `all`, so the list must outlive it; do not pass a temporary.
const FixtureArchive &FindFixture(const std::vector<FixtureArchive> &all, const std::string &name) {
  for (const FixtureArchive &a : all)
    if (a.name == name) return a;
  throw std::runtime_error("no fixture " + name);
}

} // namespace selvane::test
