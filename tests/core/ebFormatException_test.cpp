// Formatted exceptions and their kept-alive format parameters.
#include "core/ebException.h"

#include <gtest/gtest.h>

#include "core/ebHaltHandler.h"
#include "support/ScopedEnv.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

HALYARD_EXCEPTION_CLASS(ETestFailure, EQDException);

TEST(FormattedException, KeepsFormatAndArgumentsAfterTheCallerIsGone) {
  // Declared outside the block so that the exception outlives the string it was built from.
  std::unique_ptr<ETestFailure> error;
  {
    std::string local = "patient.hl7";
    error = std::make_unique<ETestFailure>("Cannot open %s (%d)", TArgs{local, 5});
    // Changing the string, which is then destroyed, exposes an argument that merely pointed at it:
    // the checks below would no longer read "patient.hl7".
    local.assign("overwritten");
  }
  EXPECT_STREQ(error->what(), "Cannot open patient.hl7 (5)");
  EXPECT_EQ(error->FormatParams().Fmt(), "Cannot open %s (%d)");
  ASSERT_EQ(error->FormatParams().Args().size(), 2u);
  EXPECT_EQ(error->FormatParams().Args()[0].AsText(), "patient.hl7");
  EXPECT_EQ(error->FormatParams().Text(), "Cannot open patient.hl7 (5)");
  EXPECT_EQ(error->ClassName(), "ETestFailure");
}

TEST(FormattedException, PlainMessageHasEmptyParams) {
  // A message given without arguments is not kept as a format. Code that reads FormatParams must
  // expect an empty Fmt even when what() has text.
  ETestFailure error("just text");
  EXPECT_STREQ(error.what(), "just text");
  EXPECT_TRUE(error.FormatParams().Fmt().empty());
  EXPECT_TRUE(error.FormatParams().Args().empty());
}

TEST(FormattedException, FromParamsHoldingOnlyAMessageHasAnEmptyMessage) {
  // The ready-made message is not taken over from the params: what() is empty, not "finished".
  ETestFailure error(TFormatParams::FromMessage("finished"));
  EXPECT_STREQ(error.what(), "");
}

TEST(FormattedException, MismatchedDirectiveRaisesConvertError) {
  // The text is formatted inside the constructor, so a bad argument raises EConvertError and no
  // ETestFailure comes into being.
  EXPECT_THROW(ETestFailure("%d", TArgs{"text"}), EConvertError);
}

TEST(FormattedException, CloneKeepsClassAndParams) {
  ETestFailure error("code %d", TArgs{12});
  // Cloned through the base type on purpose: the cast below succeeds only if the copy is a full
  // ETestFailure and not just its Exception part.
  std::unique_ptr<Exception> copy = static_cast<const Exception&>(error).Clone();
  auto* typed = dynamic_cast<ETestFailure*>(copy.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->FormatParams().Fmt(), "code %d");
}

TEST(FormattedException, ResourceTextsMadeByNumberOrRecordKeepTheTextAsFormat) {
  const TResStringRec missingFile{64101, "Cannot find %s (%d)"};
  // The look-ups by number below depend on this registration; 64102 is left out so that the last
  // case finds nothing.
  RegisterResString(missingFile);
  struct Case {
    const char* name;
    ETestFailure error;
    const char* message;
    const char* fmt;
    int helpContext;
  };
  // The help context is 0 unless one is passed. An unregistered number does not raise; it gives an
  // empty message and an empty format.
  const Case cases[] = {
      {"by number", ETestFailure(TResStringId{64101}, TArgs{"a.hl7", 2}), "Cannot find a.hl7 (2)",
       "Cannot find %s (%d)", 0},
      {"by record", ETestFailure(missingFile, TArgs{"b.hl7", 3}), "Cannot find b.hl7 (3)",
       "Cannot find %s (%d)", 0},
      {"by number with help", ETestFailure(TResStringId{64101}, TArgs{"c.hl7", 4}, 77),
       "Cannot find c.hl7 (4)", "Cannot find %s (%d)", 77},
      {"by record with help", ETestFailure(missingFile, TArgs{"d.hl7", 5}, 78),
       "Cannot find d.hl7 (5)", "Cannot find %s (%d)", 78},
      {"a number never registered", ETestFailure(TResStringId{64102}, TArgs{}), "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.error.what(), c.message);
    EXPECT_EQ(c.error.FormatParams().Fmt(), c.fmt);
    EXPECT_EQ(c.error.HelpContext(), c.helpContext);
    EXPECT_EQ(c.error.ClassName(), "ETestFailure");
  }
  // The 2 fits %d, so it is the integer 1 meeting %s that raises.
  EXPECT_THROW(ETestFailure(missingFile, TArgs{1, 2}), EConvertError);
}

TEST(FormatParams, PrependPutsNewTextAndArgumentsFirst) {
  TFormatParams params("T2 %d", {5});
  // Text and arguments must both go in front, or the directives lose their arguments: with "x"
  // added at the end, %s would meet the 5.
  params.Prepend("T1 %s ", {"x"});
  EXPECT_EQ(params.Fmt(), "T1 %s T2 %d");
  ASSERT_EQ(params.Args().size(), 2u);
  EXPECT_EQ(params.Args()[0].AsText(), "x");
  EXPECT_EQ(params.Args()[1].AsInt64(), 5);
  EXPECT_EQ(params.Text(), "T1 x T2 5");
}

TEST(FormatParams, EveryChangeClearsTheCachedMessage) {
  using Change = void (*)(TFormatParams&);
  // One entry for each kind of change; every entry runs on fresh params, so an earlier change
  // cannot hide a cache that a later one failed to clear.
  Change changes[] = {
      [](TFormatParams& p) { p.AppendFmt(" more"); },
      [](TFormatParams& p) { p.Append(" %d", {1}); },
      [](TFormatParams& p) { p.Prepend("%d ", {1}); },
      [](TFormatParams& p) { p.AppendArgs({1}); },
      [](TFormatParams& p) { p.AppendStringArg("s"); },
      [](TFormatParams& p) { p.Clear(); },
  };
  for (Change change : changes) {
    TFormatParams params("v=%s", {"a"});
    EXPECT_EQ(params.Text(), "v=a");
    // The cache must be shown to be filled before the change, otherwise the empty result
    // afterwards would prove nothing.
    EXPECT_EQ(params.CachedMessage(), "v=a");
    change(params);
    EXPECT_EQ(params.CachedMessage(), "");
  }
}

TEST(FormatParams, KeptAliveTextKinds) {
  struct Case {
    TVarRec input;
    TVarType expected;
  } cases[] = {
      {TVarRec::Text(TVarType::vtAnsiString, ""), TVarType::vtAnsiString},
      {TVarRec::Text(TVarType::vtUnicodeString, ""), TVarType::vtUnicodeString},
      {TVarRec::Text(TVarType::vtAnsiString, "a"), TVarType::vtUnicodeString},
      {TVarRec::Text(TVarType::vtString, "a"), TVarType::vtUnicodeString},
      {TVarRec::Text(TVarType::vtPChar, "a"), TVarType::vtUnicodeString},
      {TVarRec::Text(TVarType::vtPWideChar, "a"), TVarType::vtUnicodeString},
      {TVarRec::Text(TVarType::vtWideString, ""), TVarType::vtUnicodeString},
      {TVarRec(3), TVarType::vtInteger},
      {TVarRec(2.5), TVarType::vtExtended},
      {TVarRec('c'), TVarType::vtChar},
  };
  for (const Case& c : cases) {
    // Building the params does not format them; if it did, "%s" with the integer 3 would raise
    // EConvertError.
    TFormatParams params("%s", {c.input});
    EXPECT_EQ(params.Args()[0].VType(), c.expected) << static_cast<int>(c.input.VType());
  }
}

TEST(FormatArgs, HelpersConcatenateInOrder) {
  TArgs args = PrependStringArg("sql", {1, 2});
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(args[0].AsText(), "sql");
  EXPECT_EQ(ConcatArgs({1}, {"b", 3}).size(), 3u);
  EXPECT_EQ(MakeFormatParams("%d-%d", {1, 2}).Text(), "1-2");
}

TEST(FatalPathDeathTest, RaiseAsFatalEndsWithExitCode255AndAReport) {
  // In this style the child starts the test program afresh instead of carrying on from a fork,
  // which matters once other threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child runs this test again up to the statement: its folder, made under the one given to
  // it here, goes with this one.
  ScopedFolder reports("reports");
  // Declared after the folder and so destroyed before it, while the path it names still exists.
  ScopedEnv inside("TEST_TMPDIR", reports.Path());
  EXPECT_EXIT(
      {
        SetFatalReportFolder(reports.Path());
        RaiseAsFatal(ETestFailure("broken invariant %d", TArgs{3}));
      },
      ::testing::ExitedWithCode(255),
      "Unrecoverable Fatal Application error - Programmer Please Fix!(.|\n)*ETestFailure(.|\n)*"
      "broken invariant 3");
}

TEST(FatalPath, ReportCarriesTheChain) {
  ETestFailure outer("outer");
  outer.SetInnerException(std::make_shared<EConvertError>("inner"));
  std::string report = BuildFatalReport(outer);
  // Searches for fixed parts instead of comparing the whole report, since the call stack differs
  // between builds.
  EXPECT_NE(report.find(kFatalReportText), std::string::npos);
  EXPECT_NE(report.find("inner exception class: EConvertError"), std::string::npos);
  EXPECT_NE(report.find("call stack:"), std::string::npos);
}

}  // namespace
}  // namespace halyard
