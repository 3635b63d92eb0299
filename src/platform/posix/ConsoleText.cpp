// POSIX: terminals, files and pipes all take bytes; wide texts go out as
// UTF-8, the program's own texts as stored.
#include "platform/ConsoleText.h"

#include "platform/FileSystem.h"

namespace selvane::platform {

void WriteStandardText(StandardStream stream, const AString &text) {
  WriteStandardBytes(stream, text.data(), text.size());
}

void WriteStandardText(StandardStream stream, const UString &text) {
  const AString bytes = ToConsoleText(text);
  WriteStandardBytes(stream, bytes.data(), bytes.size());
}

bool ReadStandardInputText(void *data, uint32_t size, uint32_t &read) { return ReadStandardInput(data, size, read); }

UString FromStandardInputText(const AString &line) { return FromConsoleText(line); }

} // namespace selvane::platform
