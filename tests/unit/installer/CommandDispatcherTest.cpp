// The service command grammar and the registry's dispatch rules.
#include <gtest/gtest.h>

#include <map>

#include "installer/actions/Command.h"
#include "driver/CommandDispatcher.h"

using namespace selvane;

namespace {

// Records its parameters when run. Registered before the dispatcher is made,
// it takes the place of the real command of the same name.
class RecordingCommand : public CCommand {
public:
  // Returns true so that Dispatch reports success. The run count shows whether this object, and
  // not another of the same name, was chosen.
  bool Run() override {
    ++runs;
    return true;
  }
  int runs = 0;
};

struct GrammarCase {
  const char16_t *line;
  std::map<UString, UString> params;
  // The text after the command word and its space, kept raw whether or not it parses into
  // parameters.
  const char16_t *argumentText;
};

TEST(CommandDispatcher, ParsesNamedParameters) {
  // The character before a "--" is dropped whatever it is, normally the separating space: both
  // "x--B" and "xy--B" give A the value "x". After a name one space is consumed and further ones
  // belong to the value. A name without a value sets nothing, and a repeated name keeps its last
  // value.
  const GrammarCase cases[] = {
      {u"RunDeleteFile --FileName C:\\My Files\\setup.exe", {{u"FileName", u"C:\\My Files\\setup.exe"}},
       u"--FileName C:\\My Files\\setup.exe"},
      {u"RunDeleteFile", {}, u""},
      {u"RunDeleteFile --FileName", {}, u"--FileName"},
      {u"RunDeleteFile --A one --B two", {{u"A", u"one"}, {u"B", u"two"}}, u"--A one --B two"},
      {u"RunDeleteFile --A x--B y", {{u"A", u"x"}, {u"B", u"y"}}, u"--A x--B y"},
      {u"RunDeleteFile --A xy--B y", {{u"A", u"x"}, {u"B", u"y"}}, u"--A xy--B y"},
      {u"RunDeleteFile --A 1 --A 2", {{u"A", u"2"}}, u"--A 1 --A 2"},
      {u"RunDeleteFile --A  two  spaces", {{u"A", u" two  spaces"}}, u"--A  two  spaces"},
      {u"RunDeleteFile junk --A v", {{u"A", u"v"}}, u"junk --A v"},
  };
  for (const GrammarCase &c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.line));
    RecordingCommand command;
    // Must come before the dispatcher is made, since the first registration of a name wins. The
    // command is also declared first so that it outlives the dispatcher, whose destruction empties
    // the registry for the next round.
    RegisterCommand(u"RunDeleteFile", &command);
    CommandDispatcher dispatcher;
    EXPECT_TRUE(dispatcher.Dispatch(c.line));
    EXPECT_EQ(command.runs, 1);
    EXPECT_EQ(command.GetArgumentText(), c.argumentText);
    // Checks the listed parameters only; an additional one would go unnoticed here.
    for (const auto &p : c.params) {
      ASSERT_NE(command.GetParam(p.first), nullptr) << Utf16ToUtf8(p.first);
      EXPECT_EQ(*command.GetParam(p.first), p.second);
    }
    if (c.params.empty()) {
      // A missing value must read as null, not as an empty string.
      EXPECT_EQ(command.GetParam(u"FileName"), nullptr);
    }
  }
}

TEST(CommandDispatcher, UnknownWordsFallBackToRunDefaultOnly) {
  {
    CommandDispatcher dispatcher;
    // Command names are matched by case, so this is an unknown word. With no RunDefault
    // registered, unknown words make Dispatch return false.
    EXPECT_FALSE(dispatcher.Dispatch(u"rundeletefile --FileName x"));
    EXPECT_FALSE(dispatcher.Dispatch(u"x -oC:\\out"));
    EXPECT_FALSE(dispatcher.Dispatch(u""));
    EXPECT_NE(FindCommand(u"RunDeleteFile"), nullptr) << "the dispatcher registers the program's command";
  }
  EXPECT_EQ(FindCommand(u"RunDeleteFile"), nullptr) << "released with the dispatcher";

  // Registered only after the first dispatcher is gone, so the calls above really ran without a
  // fallback.
  RecordingCommand fallback;
  RegisterCommand(u"RunDefault", &fallback);
  CommandDispatcher dispatcher;
  EXPECT_TRUE(dispatcher.Dispatch(u"x -oC:\\out --A b"));
  EXPECT_EQ(fallback.runs, 1);
  EXPECT_EQ(fallback.GetArgumentText(), u"x -oC:\\out --A b");
  EXPECT_EQ(fallback.GetParam(u"A"), nullptr) << "the fallback gets the line, not parameters";
}

TEST(CommandDispatcher, FirstRegistrationOfANameWins) {
  RecordingCommand first, second;
  RegisterCommand(u"Cmd", &first);
  // The second registration is ignored rather than replacing the first or running after it.
  RegisterCommand(u"Cmd", &second);
  CommandDispatcher dispatcher;
  EXPECT_TRUE(dispatcher.Dispatch(u"Cmd"));
  EXPECT_EQ(first.runs, 1);
  EXPECT_EQ(second.runs, 0);
}

} // namespace
