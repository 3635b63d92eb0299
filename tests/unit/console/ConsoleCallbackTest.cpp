// The console's texts, counters, percent line and dialogues, captured as the
// bytes written to standard output and standard error.
#include <gtest/gtest.h>

#include "archive/OpenedArchiveChain.h"
#include "codecs/Codecs.h"
#include "console/ConsoleTexts.h"
#include "console/ExtractCallbackConsole.h"
#include "console/PercentLine.h"
#include "console/UserPrompts.h"
#include "platform/FileSystem.h"

using namespace selvane;

namespace {

// Standard input from a text handed over in one piece, as a pipe does.
StdInLineReader Input(std::string text, bool failing = false) {
  // The remaining text lives behind a shared pointer because the lambda's captures are const;
  // copies of the lambda then also consume the same text.
  auto state = std::make_shared<std::pair<std::string, bool>>(std::move(text), failing);
  return StdInLineReader([state](void *data, uint32_t size, uint32_t &read) {
    // Returning false is a failed read. The end of the input is instead a successful read of 0
    // bytes, which is what an emptied text gives below.
    if (state->second) return false;
    read = static_cast<uint32_t>(std::min<size_t>(size, state->first.size()));
    std::memcpy(data, state->first.data(), read);
    state->first.erase(0, read);
    return true;
  });
}

// The strings are declared before the streams that point to them, so they are built first and
// destroyed last. The reader is a member so that it outlives the Make call that hands it to the
// console.
class ConsoleTest : public ::testing::Test {
protected:
  // Each call replaces `input_`, so a test that calls Make again should be done with the earlier
  // console's input.
  CMyComPtr<CExtractCallbackConsole> Make(std::string input = "") {
    input_ = std::make_unique<StdInLineReader>(Input(std::move(input)));
    return MakeObject<CExtractCallbackConsole>(&outStream_, &errStream_, &outStream_, *input_, false);
  }
  AString out_, err_;
  CStdOutStream outStream_{&out_}, errStream_{&err_};
  std::unique_ptr<StdInLineReader> input_;
};

TEST_F(ConsoleTest, ArchiveAndItemLinesAndTheSuccessSummary) {
  auto console = Make();
  ASSERT_EQ(console->BeginArchive(u"C:\\setup.exe", false), kOk);
  ASSERT_EQ(console->AnnounceItem(u"dir\\a.txt", false, kAskExtract, nullptr, 5), kOk);
  ASSERT_EQ(console->ReportItemResult(kOpOk, false), kOk);
  // The line break in the name is printed as an underscore, so a name from an archive cannot split
  // the output line. Test mode shows as "T " where extraction shows "- ".
  ASSERT_EQ(console->AnnounceItem(u"b\nc", false, kAskTest, nullptr, 5), kOk);
  ASSERT_EQ(console->FinishArchive(kOk), kOk);
  EXPECT_EQ(out_, AString("\n") + text::kExtractArchive + "C:\\setup.exe\n" + text::kExtracting + "- dir\\a.txt\n" +
                      text::kExtracting + "T b_c\n" + text::kAllExtracted + "\n");
  EXPECT_EQ(err_, "");
  EXPECT_EQ(console->NumArchivesWithErrors(), 0u);
  // The Chinese texts are written as code page 936 bytes.
  EXPECT_EQ(AString(text::kAllExtracted), "\xCB\xF9\xD3\xD0\xCE\xC4\xBC\xFE\xB6\xBC\xBD\xE2\xD1\xB9\xB3\xC9\xB9\xA6");
}

TEST_F(ConsoleTest, ItemErrorsAreCountedAndSummarised) {
  auto console = Make();
  ASSERT_EQ(console->BeginArchive(u"a.exe", true), kOk);
  ASSERT_EQ(console->AnnounceItem(u"x.bin", false, kAskExtract, nullptr, 1), kOk);
  ASSERT_EQ(console->ReportItemResult(kOpCrcError, true), kOk);
  // A result code without a text of its own is printed by number.
  ASSERT_EQ(console->ReportItemResult(12, false), kOk);
  // An output file that cannot be made skips its item but is an error too.
  ASSERT_EQ(console->ReportPathError(u"Can not open output file : x", u"x"), kOk);
  // The archive counts as one with errors because of its items, although its own result is kOk and
  // kOk is returned.
  ASSERT_EQ(console->FinishArchive(kOk), kOk);
  EXPECT_EQ(err_, "ERROR: CRC Failed in encrypted file. Wrong password? : x.bin\nERROR: Error #12 : x.bin\n"
                  "ERROR: Can not open output file : x\n");
  EXPECT_NE(out_.find(text::kTestArchive), AString::npos);
  // 21 is the length of the expected tail including both line breaks; a longer text or a two-digit
  // count needs another number here.
  EXPECT_EQ(out_.substr(out_.size() - 21), "\nSub items Errors: 3\n");
  EXPECT_EQ(console->NumItemErrors(), 3u);
  EXPECT_EQ(console->NumArchivesWithErrors(), 1u);
}

TEST_F(ConsoleTest, OperationResultAndFlagTexts) {
  EXPECT_EQ(OperationResultText(kOpDataError, false), "Data Error");
  EXPECT_EQ(OperationResultText(kOpDataError, true), "Data Error in encrypted file. Wrong password?");
  // The encrypted flag adds the password hint only where a wrong key could be the cause: an
  // unsupported method reads the same with or without it.
  EXPECT_EQ(OperationResultText(kOpUnsupportedMethod, true), "Unsupported Method");
  EXPECT_EQ(OperationResultText(kOpDataAfterEnd, false), "There are some data after the end of the payload data");
  // Each known bit gets its own line, and the bits without a name are gathered into one
  // hexadecimal number at the end: 0x1000 and 0x2000 give 0x3000.
  EXPECT_EQ(ArchiveFlagsText(0x1 | 0x20 | 0x400 | 0x3000), "Is not archive\nUnexpected end of archive\nCRC Error\n0x3000");
}

TEST_F(ConsoleTest, UnopenableArchiveIsReportedOnStandardError) {
  auto console = Make();
  CMyComPtr<CCodecs> codecs = MakeObject<CCodecs>();
  ASSERT_EQ(codecs->LoadFormats(), kOk);
  OpenedArchiveChain link;
  // kFalse means the file was not recognised as an archive. It raises the count of archives that
  // failed to open and leaves the count of archives with errors alone.
  ASSERT_EQ(console->ReportOpenResult(*codecs, link, u"C:\\setup.exe", kFalse), kOk);
  EXPECT_EQ(err_, "ERROR: C:\\setup.exe\nCan not open the file as archive\n\n");
  EXPECT_EQ(console->NumArchivesFailedToOpen(), 1u);
  EXPECT_EQ(console->NumArchivesWithErrors(), 0u);
}

TEST_F(ConsoleTest, NoFilesAndFailedArchives) {
  auto console = Make();
  ASSERT_EQ(console->ReportNoFiles(), kOk);
  EXPECT_EQ(out_, "\nNo files to process\n");
  // An abort is handed back so that the run stops, and nothing is printed for it, yet it is one of
  // the four archives counted below.
  EXPECT_EQ(console->FinishArchive(kAbort), kAbort);
  // Running out of memory is reported but turned into kOk, so the run can go on with the next
  // archive.
  EXPECT_EQ(console->FinishArchive(kOutOfMemory), kOk);
  // A full disk is named, and its code still ends the run.
  const AString diskFull = "\nERROR: " + platform::ToConsoleText(platform::GetSystemErrorText(platform::kErrorDiskFull)) + "\n";
  EXPECT_EQ(console->FinishArchive(FromSystemError(platform::kErrorDiskFull)), FromSystemError(platform::kErrorDiskFull));
  // The bare system code, not wrapped as an HRESULT, must give the same message and come back
  // unchanged.
  EXPECT_EQ(console->FinishArchive(static_cast<HRESULT>(platform::kErrorDiskFull)),
            static_cast<HRESULT>(platform::kErrorDiskFull));
  EXPECT_EQ(err_, "\nERROR: Can't allocate required memory!\n" + diskFull + diskFull);
  EXPECT_EQ(console->NumArchivesWithErrors(), 4u);
}

TEST(PercentLine, FormatsPercentMebibytesAndLongNames) {
  AString out;
  CStdOutStream stream(&out);
  PercentLine line(&stream, false);
  // A total of 0 must not lead to a division by zero.
  line.total = 0;
  EXPECT_EQ(line.BuildLine(), "  0%");
  line.total = 200;
  // 84 of 200 is 42 percent, padded to three digits so that the line does not shift as the number
  // grows.
  line.completed = 84;
  line.files = 3;
  line.command = "Open";
  EXPECT_EQ(line.BuildLine(), " 42% 3 Open");
  // Reset also drops the file count and the command. The total is then unknown, which is not the
  // same as 0, so the completed size is shown in mebibytes instead of percent.
  line.Reset();
  line.completed = 5u << 20;
  EXPECT_EQ(line.BuildLine(), "  5M");
  // With values this close to the 64-bit limit, multiplying by 100 before dividing would overflow
  // and give a wrong percentage.
  line.total = ~uint64_t{0} - 1;
  line.completed = line.total;
  EXPECT_EQ(line.BuildLine(), "100%");

  // At 203 characters the name cannot fit; the cut is marked with " . " and the end of the name is
  // kept.
  line.fileName = UString(200, u'x') + u"END";
  const AString shortened = line.BuildLine();
  EXPECT_LE(shortened.size(), PercentLine::kMaxLineLength);
  EXPECT_NE(shortened.find(" . "), AString::npos);
  EXPECT_EQ(shortened.substr(shortened.size() - 3), "END");

  // Erase returns to the line start, overwrites as many characters as were drawn with spaces and
  // returns again, so that following output starts on a blank line.
  line.Draw();
  line.Erase();
  EXPECT_EQ(out, shortened + "\r" + AString(shortened.size(), ' ') + "\r");
}

TEST(UserPrompts, OverwriteAnswersAreReadLineByLine) {
  AString out;
  CStdOutStream stream(&out);
  // One read brings every line; each question takes exactly one answer.
  StdInLineReader in = Input("yes\n\n  Y \r\nu\nq\n");
  EXPECT_EQ(ScanOverwriteAnswer(&stream, in), AnswerCode::kYes);
  // "yes" and the empty line are no valid answers, so the letters are printed again for each,
  // while "  Y " is accepted with its blanks and carriage return trimmed. The leading question
  // mark appears just once.
  EXPECT_EQ(out, AString("? ") + text::kAnswerLetters + text::kAnswerLetters + text::kAnswerLetters);
  EXPECT_EQ(ScanOverwriteAnswer(nullptr, in), AnswerCode::kAutoRenameAll);
  EXPECT_EQ(ScanOverwriteAnswer(nullptr, in), AnswerCode::kQuit);
  EXPECT_EQ(ScanOverwriteAnswer(nullptr, in), AnswerCode::kEnd);

  // The length is given because a plain C string would end at the zero byte. A line holding a zero
  // is an error even though it starts with a valid letter.
  StdInLineReader zero = Input(std::string("a\0\n", 3));
  EXPECT_EQ(ScanOverwriteAnswer(nullptr, zero), AnswerCode::kError);
  StdInLineReader broken = Input("", true);
  EXPECT_EQ(ScanOverwriteAnswer(nullptr, broken), AnswerCode::kError);
}

TEST(UserPrompts, PasswordsAreTakenAsTyped) {
  AString out;
  CStdOutStream stream(&out);
  // Spaces belong to the password and only the line ending is removed. An empty line is a valid
  // empty password, and a last line without a line break still counts; only the end of the input
  // aborts.
  StdInLineReader in = Input(" s3cret \r\n\nlast");
  UString password;
  ASSERT_EQ(ReadPassword(&stream, in, password), kOk);
  EXPECT_EQ(password, u" s3cret ");
  EXPECT_EQ(out, "\nEnter password (will not be echoed):\n");
  ASSERT_EQ(ReadPassword(nullptr, in, password), kOk);
  EXPECT_EQ(password, u"");
  ASSERT_EQ(ReadPassword(nullptr, in, password), kOk);
  EXPECT_EQ(password, u"last");
  EXPECT_EQ(ReadPassword(nullptr, in, password), kAbort);
}

TEST_F(ConsoleTest, OverwriteQuestionMapsLettersToAnswers) {
  auto console = Make("n\na\ns\nu\ny\nq\n");
  int32_t answer = -1;
  // In the order of the typed letters n, a, s, u and y.
  const int32_t expected[] = {kAnswerNo, kAnswerYesToAll, kAnswerNoToAll, kAnswerAutoRename, kAnswerYes};
  for (int32_t e : expected) {
    ASSERT_EQ(console->ConfirmOverwrite(u"C:\\out\\a", nullptr, nullptr, u"a", nullptr, nullptr, &answer, nullptr), kOk);
    EXPECT_EQ(answer, e);
  }
  // Quitting sets the answer to cancel and also returns kAbort. The call after it finds the input
  // used up, which aborts in the same way.
  EXPECT_EQ(console->ConfirmOverwrite(u"C:\\out\\a", nullptr, nullptr, u"a", nullptr, nullptr, &answer, nullptr), kAbort);
  EXPECT_EQ(answer, kAnswerCancel);
  EXPECT_EQ(console->ConfirmOverwrite(u"C:\\out\\a", nullptr, nullptr, u"a", nullptr, nullptr, &answer, nullptr), kAbort);
  const AString question = AString("\n") + text::kFile + "\"C:\\out\\a\"" + text::kAlreadyExists + "\n" +
                           text::kWithNewFile + "\"a\"" + text::kOverwrite + "\n? " + text::kAnswerLetters;
  // Only the first question is compared, plus the line break that must follow its answer letters.
  EXPECT_EQ(out_.substr(0, question.size() + 1), question + "\n");
}

TEST_F(ConsoleTest, PasswordIsAskedOnceAndKept) {
  auto console = Make("pw\nother\n");
  UString password;
  ASSERT_EQ(console->CryptoGetTextPassword(0, &password), kOk);
  EXPECT_EQ(password, u"pw");
  EXPECT_TRUE(console->PasswordWasRequested());
  ASSERT_EQ(console->GetOpenPassword(&password), kOk);
  EXPECT_EQ(password, u"pw");
  // Clearing the request also makes the console forget the typed password, so the next call reads
  // the second line.
  console->ClearPasswordRequested();
  ASSERT_EQ(console->GetOpenPassword(&password), kOk);
  EXPECT_EQ(password, u"other");

  // The input is empty, so asking would end in kAbort; success shows that a password set
  // beforehand is used without a question.
  auto given = Make("");
  given->SetPassword(true, u"from -p");
  ASSERT_EQ(given->GetOpenPassword(&password), kOk);
  EXPECT_EQ(password, u"from -p");
}

} // namespace
