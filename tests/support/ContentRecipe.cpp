// A small recursive-descent reader of the content recipes.
#include "ContentRecipe.h"

#include <cctype>
#include <stdexcept>
#include <vector>

namespace selvane::test {

namespace {

// Reads the recipe from left to right: each method consumes its part and moves the shared position
// on, and a mismatch throws with that position.
class RecipeReader {
public:
  explicit RecipeReader(const std::string &text) : text_(text) {}

  // Accepts repeated "ab", a single quoted text, 3 x "ab" or 3 x [...]. Only the repeated form
  // uses the size; the others set their own length.
  std::string Content(uint64_t size) {
    SkipSpaces();
    if (Word("repeated")) {
      const std::string unit = Quoted();
      End();
      // An empty unit would never reach the size, and the loop below would not end.
      if (unit.empty()) Fail("empty repeated text");
      std::string out;
      while (out.size() < size) out += unit;
      // The last copy may be cut: "abc" at size 7 gives "abcabca".
      out.resize(static_cast<size_t>(size));
      return out;
    }
    if (Peek() == '"') {
      std::string out = Quoted();
      End();
      return out;
    }
    const uint64_t count = Number();
    SkipSpaces();
    Expect('x');
    SkipSpaces();
    std::string out;
    if (Peek() == '"') {
      const std::string unit = Quoted();
      for (uint64_t i = 0; i < count; ++i) out += unit;
    } else {
      Expect('[');
      const size_t recordStart = pos_;
      for (uint64_t i = 0; i < count; ++i) {
        // The record's text is parsed again for each index, so that terms with i get their new
        // value.
        pos_ = recordStart;
        out += Record(static_cast<uint32_t>(i));
      }
    }
    End();
    return out;
  }

private:
  // One record of N x [...]: quoted texts, hex bytes and u32le(...) terms,
  // joined by '+' or spaces; leaves the position after the closing ']'.
  std::string Record(uint32_t index) {
    std::string out;
    for (;;) {
      SkipSpaces();
      const char c = Peek();
      if (c == ']') {
        ++pos_;
        return out;
      }
      if (c == '+') {
        ++pos_;
      } else if (c == '"') {
        out += Quoted();
      } else if (Word("u32le")) {
        Expect('(');
        const uint64_t v = Expression(index);
        Expect(')');
        // Lowest byte first, so 258 gives 02 01 00 00; bits above the 32nd are dropped.
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>((v >> (8 * b)) & 0xFF));
      } else if (std::isxdigit(static_cast<unsigned char>(c)) &&
                 std::isxdigit(static_cast<unsigned char>(pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0'))) {
        // Two hex digits make one byte, and pairs need no separator: 4D5A gives two bytes.
        out.push_back(static_cast<char>(std::stoul(text_.substr(pos_, 2), nullptr, 16)));
        pos_ += 2;
      } else {
        Fail("record part expected");
      }
    }
  }

  // Products and remainders of i, numbers and parenthesised terms, left to right.
  uint64_t Expression(uint32_t index) {
    // Both operators have the same rank: 7 * 3 % 4 is 21 % 4 = 1, and 5 % 3 * 2 is 4. Products
    // wrap at 64 bits.
    uint64_t v = Term(index);
    for (;;) {
      SkipSpaces();
      const char op = Peek();
      if (op != '*' && op != '%') return v;
      ++pos_;
      const uint64_t rhs = Term(index);
      if (op == '%' && rhs == 0) Fail("remainder by zero");
      v = op == '*' ? v * rhs : v % rhs;
    }
  }

  // Calls back into Expression for parentheses, which is how a recipe overrides the left-to-right
  // order.
  uint64_t Term(uint32_t index) {
    SkipSpaces();
    if (Peek() == '(') {
      ++pos_;
      const uint64_t v = Expression(index);
      SkipSpaces();
      Expect(')');
      return v;
    }
    if (Peek() == 'i') {
      ++pos_;
      return index;
    }
    return Number();
  }

  std::string Quoted() {
    SkipSpaces();
    Expect('"');
    std::string out;
    while (pos_ < text_.size() && text_[pos_] != '"') {
      char c = text_[pos_++];
      if (c == '\\' && pos_ < text_.size()) {
        const char e = text_[pos_++];
        // Any other escaped character stands for itself, which is how a quote or a backslash gets
        // into the text.
        c = e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
      }
      out.push_back(c);
    }
    Expect('"');
    return out;
  }

  uint64_t Number() {
    SkipSpaces();
    // Checked first because stoull would also accept a sign. A number too large for 64 bits throws
    // std::out_of_range instead of the usual invalid_argument.
    if (!std::isdigit(static_cast<unsigned char>(Peek()))) Fail("number expected");
    size_t used = 0;
    const uint64_t v = std::stoull(text_.substr(pos_), &used);
    pos_ += used;
    return v;
  }

  // On a mismatch the position stays put, so the caller can try another form.
  bool Word(const char *word) {
    const std::string w(word);
    if (text_.compare(pos_, w.size(), w) != 0) return false;
    pos_ += w.size();
    SkipSpaces();
    return true;
  }

  // Does not skip spaces; callers do that first where spaces are allowed.
  void Expect(char c) {
    if (Peek() != c) Fail(std::string("'") + c + "' expected");
    ++pos_;
  }

  void End() {
    SkipSpaces();
    if (pos_ != text_.size()) Fail("unexpected text");
  }

  // The zero byte at the end equals none of the expected characters, so callers need no bounds
  // check of their own.
  char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void SkipSpaces() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  [[noreturn]] void Fail(const std::string &why) const {
    throw std::invalid_argument("content recipe: " + why + " at " + std::to_string(pos_) + " in: " + text_);
  }

  // Only a reference, so the recipe string must outlive the reader.
  const std::string &text_;
  size_t pos_ = 0;
};

// "low byte of xorshift32 state, seed S, N steps: ...": the state after each
// step contributes its low byte.
std::optional<std::string> Xorshift(const std::string &recipe) {
  const size_t seedAt = recipe.find("seed ");
  const size_t stepsAt = recipe.find(" steps");
  if (seedAt == std::string::npos || stepsAt == std::string::npos)
    throw std::invalid_argument("content recipe: xorshift32 without seed or steps: " + recipe);
  // Parsing stops at the first non-digit, such as the comma. Seed 0 would give only zero bytes, as
  // the state never leaves 0.
  uint32_t s = static_cast<uint32_t>(std::stoul(recipe.substr(seedAt + 5)));
  // The count is the word right before " steps": in "seed 7, 100 steps" the search backwards stops
  // at the space before 100.
  const size_t stepsStart = recipe.rfind(' ', stepsAt - 1) + 1;
  const uint64_t steps = std::stoull(recipe.substr(stepsStart, stepsAt - stepsStart));
  std::string out;
  out.reserve(static_cast<size_t>(steps));
  for (uint64_t i = 0; i < steps; ++i) {
    // The shifts must keep this order. From state 1 they give 8193, 8193 and 270369 (0x42021), so
    // the first byte is 0x21.
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    out.push_back(static_cast<char>(s & 0xFF));
  }
  return out;
}

} // namespace

std::optional<std::string> ContentFromRecipe(const std::string &recipe, uint64_t size) {
  if (recipe.empty() || recipe == "declared") return std::nullopt;
  // Tested before the reader, whose grammar has no such form.
  if (recipe.find("xorshift32") != std::string::npos) return Xorshift(recipe);
  return RecipeReader(recipe).Content(size);
}

} // namespace selvane::test
