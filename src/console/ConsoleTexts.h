// The console's own texts in Chinese, stored as the bytes written to the
// console (code page 936). Each comment gives the meaning.
#pragma once

namespace selvane::text {

constexpr char kAllExtracted[] = "\xCB\xF9\xD3\xD0\xCE\xC4\xBC\xFE\xB6\xBC\xBD\xE2\xD1\xB9\xB3\xC9\xB9\xA6";  // all files extracted successfully
constexpr char kTestArchive[] = "\xB2\xE2\xCA\xD4 \xD1\xB9\xCB\xF5\xB0\xFC: ";        // test archive:
constexpr char kExtractArchive[] = "\xBD\xE2\xD1\xB9 \xD1\xB9\xCB\xF5\xB0\xFC: ";     // extract archive:
constexpr char kExtracting[] = "\xD5\xFD\xD4\xDA\xBD\xE2\xD1\xB9 ";                   // extracting
constexpr char kPathLabel[] = "\xC2\xB7\xBE\xB6\xA3\xBA";                             // path:
constexpr char kTypeLabel[] = "\xC0\xE0\xD0\xCD\xA3\xBA";                             // type:
constexpr char kFile[] = "\xCE\xC4\xBC\xFE ";                                         // file
constexpr char kAlreadyExists[] = " \xD2\xD1\xBE\xAD\xB4\xE6\xD4\xDA";                // already exists
constexpr char kWithNewFile[] = "\xD3\xC3\xD0\xC2\xCE\xC4\xBC\xFE ";                  // with the new file
constexpr char kOverwrite[] = " \xB8\xB2\xB8\xC7\xC2\xF0\xA3\xBF";                    // overwrite?
// (Y) yes / (N) no / (A) all / (S) skip all / (u) rename all / (Q) quit?
constexpr char kAnswerLetters[] =
    "(Y)\xCA\xC7 / (N)\xB7\xF1 / (A)\xC8\xAB\xCA\xC7 / (S)\xCC\xF8\xB9\xFD\xCB\xF9\xD3\xD0 / "
    "(u)\xC8\xAB\xB2\xBF\xD6\xD8\xC3\xFC\xC3\xFB / (Q)\xCD\xCB\xB3\xF6? ";

} // namespace selvane::text
