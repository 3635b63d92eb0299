// Runs a program on a pseudo-terminal, as a user at a terminal would: its
// standard input, output and error are the terminal, so Wine gives a
// Windows program a real console. Answers are typed once the screen shows
// what they answer.
#pragma once
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace selvane::test {

struct TypedAnswer {
  std::string after;  // typed once TerminalText of the output holds this
  std::string text;   // the keys, UTF-8 ("\r" is Enter)
};

struct TerminalRun {
  int exitCode = -1;  // -1 when ended by a signal or killed at the time limit
  bool timedOut = false;
  std::string output;  // what the program wrote to the terminal, raw
};

TerminalRun RunInTerminal(const std::vector<std::string> &argv, const std::vector<TypedAnswer> &answers,
                          const std::filesystem::path &workingDirectory,
                          std::chrono::seconds timeout = std::chrono::seconds(60));

// The text of terminal output: escape sequences and carriage returns
// dropped (cursor moves forward become the spaces they pass over), so lines
// read as they were written.
std::string TerminalText(const std::string &raw);

} // namespace selvane::test
