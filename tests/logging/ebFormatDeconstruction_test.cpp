// Tests of format-string deconstruction: patterns made from formats, the registry's rules and
// the arguments recovered from finished messages.
#include "logging/ebFormatDeconstruction.h"

#include <gtest/gtest.h>

#include "core/SysUtils.h"

namespace halyard {
namespace {

// Leaves the process-wide registry empty after each test.
class FormatDeconstruction : public ::testing::Test {
 protected:
  // The registry is static and shared by all tests, and several of them compare its total count. A
  // leftover entry would change those counts and could match a later message.
  void TearDown() override {
    for (const auto& entry : TFormatStringDeconstructor::ToArray())
      TFormatStringDeconstructor::UnRegisterFormatString(entry.first);
  }
};

// Specifier letters work in either case. A percent sign followed by another character adds nothing
// to the pattern, and both characters are dropped: "50% off" becomes "50off". Regex metacharacters
// in the plain text are escaped.
TEST_F(FormatDeconstruction, TurnsFormatsIntoPatterns) {
  struct Case {
    std::string format;
    std::string pattern;
  };
  const Case cases[] = {
      {"%s", "(.+?)"},
      {"%S%D%U", "(.+?)(-?[0-9]+)([0-9]+)"},
      {"%x%X%p%P", "([0-9A-Fa-f]+)([0-9A-Fa-f]+)([0-9A-Fa-f]+)([0-9A-Fa-f]+)"},
      {"%f", "([+-]?[0-9]*\\.?[0-9]+([eE][+-]?[0-9]+)?)"},
      {"%.2f", "2f"},
      {"100%%", "100"},
      {"50% off", "50off"},
      {"end%", "end"},
      {"$()*+.?[\\]^{|}", "\\$\\(\\)\\*\\+\\.\\?\\[\\\\\\]\\^\\{\\|\\}"},
      {"a-b/c: d", "a-b/c: d"},
      {"I/O error %d", "I/O error (-?[0-9]+)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(TFormatStringDeconstructor::FormatToPattern(c.format), c.pattern);
  }
}

// Matching is not tied to the ends of the message, so a format is also found inside longer text,
// as in the "1x" row.
TEST_F(FormatDeconstruction, RecoversArguments) {
  struct Case {
    std::string format;
    std::string message;
    // One entry per regex group, not per specifier. The float pattern has an inner group for the
    // exponent, so "1e5" also gives "e5". An unused inner group is empty between other arguments
    // and is dropped at the end. String groups take as little as possible, so a final %s gets a
    // single character, as "A" from "Access is denied."
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"'%s' is not a valid integer value", "'abc' is not a valid integer value", {"abc"}},
      {"'%s' is not a valid integer value",
       "Error: '1x' is not a valid integer value (line 4)",
       {"1x"}},
      {"Win32 Error.  Code: %d.\n%s", "Win32 Error.  Code: 5.\nAccess is denied.", {"5", "A"}},
      {"Value %f out of range", "Value 2.5 out of range", {"2.5"}},
      {"Value %f out of range", "Value 1e5 out of range", {"1e5", "e5"}},
      {"%f of %s", "2.5 of x", {"2.5", "", "x"}},
      {"%s (%s, line %d)",
       "Assertion failed (ebUnit, line 12)",
       {"Assertion failed", "ebUnit", "12"}},
      {"External exception %x", "External exception C000001D", {"C000001D"}},
      {"I/O error %d", "I/O error -103", {"-103"}},
      // "%." takes the dot and appends nothing, so the width digits stay as plain text.
      {"Invalid variant operation ($%.8x)", "Invalid variant operation ($8x)", {}},
      {"Exception %s in module %s at %p.\r\n%s%s\r\n",
       "Exception EFoo in module app at 0040A000.\r\nBroken.\r\n",
       {"EFoo", "app", "0040A000", "B", "roken."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Just one format is registered at a time, so an earlier row cannot claim the message.
    TFormatStringDeconstructor::RegisterFormatString(c.format);
    // The stale values show that a match replaces the outputs and does not add to them.
    std::string format = "stale";
    std::vector<std::string> args = {"stale"};
    EXPECT_TRUE(TFormatStringDeconstructor::TryDeconstructMessage(c.message, format, args));
    EXPECT_EQ(format, c.format);
    EXPECT_EQ(args, c.args);
    TFormatStringDeconstructor::UnRegisterFormatString(c.format);
  }
}

// Callers can rely on both outputs being empty after a failed match, whatever they held before.
TEST_F(FormatDeconstruction, NoMatchClearsBothOutputs) {
  TFormatStringDeconstructor::RegisterFormatString("'%s' is not a valid date");
  std::string format = "stale";
  std::vector<std::string> args = {"stale"};
  EXPECT_FALSE(TFormatStringDeconstructor::TryDeconstructMessage("All good", format, args));
  EXPECT_EQ(format, "");
  EXPECT_TRUE(args.empty());
  // A group never runs across a line break, whichever kind.
  EXPECT_FALSE(TFormatStringDeconstructor::TryDeconstructMessage("'a\r\nb' is not a valid date",
                                                                 format, args));
}

// A format without any argument is ignored, since nothing could be recovered from its messages.
// Registering a format twice keeps a single entry, so three strings give a count of 2.
TEST_F(FormatDeconstruction, RegistersOnlyUsableNewFormats) {
  TFormatStringDeconstructor::RegisterFormatString("Done");
  TFormatStringDeconstructor::RegisterFormatString("%%");
  TFormatStringDeconstructor::RegisterFormatString("%");
  EXPECT_EQ(TFormatStringDeconstructor::GetCount(), 0);

  TFormatStringDeconstructor::RegisterFormatStrings({"a %s", "b %d", "a %s"});
  EXPECT_EQ(TFormatStringDeconstructor::GetCount(), 2);
  const auto entries = TFormatStringDeconstructor::ToArray();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].first, "a %s");
  EXPECT_EQ(entries[0].second.Pattern, "a (.+?)");
  EXPECT_NE(entries[0].second.Regex, nullptr);

  EXPECT_FALSE(TFormatStringDeconstructor::UnRegisterFormatString("never %s"));
  EXPECT_TRUE(TFormatStringDeconstructor::UnRegisterFormatString("a %s"));
  // The second removal returns false, so the result tells whether an entry was really removed.
  EXPECT_FALSE(TFormatStringDeconstructor::UnRegisterFormatString("a %s"));
  TFormatStringDeconstructor::UnRegisterFormatStrings({"b %d"});
  EXPECT_EQ(TFormatStringDeconstructor::GetCount(), 0);
}

TEST_F(FormatDeconstruction, RegistersTheRunTimeLibraryFormats) {
  EXPECT_EQ(RunTimeLibraryMessageFormats().size(), 48u);
  RegisterRunTimeLibraryMessageFormats();
  // Equal numbers show that no format in the list was rejected or counted as a duplicate.
  EXPECT_EQ(TFormatStringDeconstructor::GetCount(), 48);

  std::string format;
  std::vector<std::string> args;
  // The message is built with Format itself, so this is a full round trip. With the whole list
  // registered, the right format has to be picked, and the braces in the argument must come back
  // unchanged.
  const std::string message = Format("'%s' is not a valid GUID value", {"{bad}"});
  EXPECT_TRUE(TFormatStringDeconstructor::TryDeconstructMessage(message, format, args));
  EXPECT_EQ(format, "'%s' is not a valid GUID value");
  EXPECT_EQ(args, std::vector<std::string>{"{bad}"});

  UnRegisterRunTimeLibraryMessageFormats();
  EXPECT_EQ(TFormatStringDeconstructor::GetCount(), 0);
}

// Ten lazy groups must be followed by "!", but the message has its only one at the front. The ways
// to divide 3000 letters among the groups are far too many to try, so the search has to give up
// and report no match.
TEST_F(FormatDeconstruction, GivesUpOnARunawayMatch) {
  TFormatStringDeconstructor::RegisterFormatString("%s%s%s%s%s%s%s%s%s%s!");
  std::string format;
  std::vector<std::string> args;
  EXPECT_FALSE(TFormatStringDeconstructor::TryDeconstructMessage("!" + std::string(3000, 'a'),
                                                                 format, args));
  // The same format still works afterwards: ten letters before the "!" leave exactly one for each
  // group.
  EXPECT_TRUE(TFormatStringDeconstructor::TryDeconstructMessage("abcdefghij!", format, args));
  EXPECT_EQ(args.size(), 10u);
}

}  // namespace
}  // namespace halyard
