// Fixed-width fields, the date forms, the display markers and the display-PIT cut.
#include "pit/PathUtil.h"

#include <gtest/gtest.h>

#include "PITTestSupport.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "hl7/types/HL7DateTime.h"
#include "support/TestHelpers.h"
#include "util/ebStringBuffer.h"

namespace halyard {
namespace {

std::string Normalised(const std::string& source) {
  TStringBuffer target(64, 64);
  NormaliseDisplayMarkers(target, source);
  return target.Data();
}

TEST(PathUtilTest, MadPadCutsOrFillsToTheWidth) {
  struct Case {
    const char* Source;
    int Width;
    const char* Expected;
  } cases[] = {
      {"7", 4, "7   "},
      {"abcdef", 3, "abc"},
      {"", 2, "  "},
      {"xxx", 5, "xxx  "},
      {"abc", 0, ""},
      // Widths count characters: a two-byte letter takes one column and is never split.
      {"\xC3\xA9t\xC3\xA9", 2, "\xC3\xA9t"},
      {"\xC3\xA9", 3, "\xC3\xA9  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Source);
    EXPECT_EQ(MadPad(c.Source, c.Width), c.Expected);
  }
  ExpectRaises<EAssertionFailed>([] { MadPad("x", -1); }, "Failure in MadPad");
}

TEST(PathUtilTest, DatesAndTimesOrBlanksForTheEmptyValue) {
  const TDateTime value = EncodeDate(2024, 3, 1) + EncodeTime(7, 5, 9, 0);
  EXPECT_EQ(FormatDateOrBlanks(value), "01/03/2024");
  EXPECT_EQ(FormatTimeOrBlanks(value), "07:05:09");
  EXPECT_EQ(FormatShortTimeOrBlanks(value), "07:05");
  EXPECT_EQ(FormatDateOrBlanks(kHL7NullDate), std::string(10, ' '));
  EXPECT_EQ(FormatTimeOrBlanks(kHL7NullDate), std::string(8, ' '));
  EXPECT_EQ(FormatShortTimeOrBlanks(kHL7NullDate), std::string(5, ' '));
}

TEST(PathUtilTest, ControlCharactersBecomeMarkers) {
  EXPECT_EQ(ControlCharsToMarkers(std::string("a\x02"
                                              "b\x03"
                                              "c\x0E"
                                              "d\x0F"
                                              "e\x10"
                                              "f\x11"
                                              "g")),
            "a~SBLD~b~EBLD~c~BG04~d~BG99~e~SUND~f~EUND~g");
  // 14 is the background marker, not the highlight.
  EXPECT_EQ(ControlCharsToMarkers("\x0E"), "~BG04~");
  EXPECT_EQ(ControlCharsToMarkers("\x01\x04\t"), "\x01\x04\t");
  EXPECT_EQ(ControlCharsToMarkers(""), "");
}

TEST(PathUtilTest, MarkerNormalisationPairsBoldAndHighlight) {
  struct Case {
    const char* Label;
    const char* Source;
    const char* Expected;
  } cases[] = {
      {"second opener and second closer dropped", "a~SBLD~b~SBLD~c~EBLD~d~EBLD~e\r\n",
       "a~SBLD~bc~EBLD~de\r\n"},
      {"open bold closed before the final break", "301 a~SBLD~b\r\n", "301 a~SBLD~b~EBLD~\r\n"},
      {"open highlight closed before the final break", "301 ~FG04~x\r\n", "301 ~FG04~x~FG99~\r\n"},
      // Both open: both closed, so the colour does not run into the next report.
      {"bold and highlight both open", "301 ~FG04~~SBLD~x\r\n",
       "301 ~FG04~~SBLD~x~EBLD~~FG99~\r\n"},
      {"unpaired closers dropped", "~EBLD~a~FG99~\r\n", "a\r\n"},
      {"second highlight passes", "~FG04~a~FG04~b~FG99~\r\n", "~FG04~a~FG04~b~FG99~\r\n"},
      {"other markers unchanged", "~BG04~a~SUND~b~EUND~~BG99~\r\n",
       "~BG04~a~SUND~b~EUND~~BG99~\r\n"},
      {"spans run across lines", "301 ~SBLD~a\r\n301 b~EBLD~\r\n",
       "301 ~SBLD~a\r\n301 b~EBLD~\r\n"},
      {"a lone tilde keeps its text", "301 about ~5\r\n", "301 about ~5\r\n"},
      // A stray tilde takes nothing of the marker after it.
      {"a stray tilde before a marker", "301 ~5 ~SBLD~x\r\n", "301 ~5 ~SBLD~x~EBLD~\r\n"},
      {"tildes around a marker", "301 ~~SBLD~a~EBLD~~\r\n", "301 ~~SBLD~a~EBLD~~\r\n"},
      // Text that would make a marker with the closer put after it, or with what follows a
      // dropped marker, is kept apart from it by a blank.
      {"a marker's start before the closer", "301 ~SBLD~x\r\n301 ~SBLD\r\n",
       "301 ~SBLD~x\r\n301 ~SBLD ~EBLD~\r\n"},
      {"a marker's start before a dropped one", "301 ~SBL~EBLD~D~ x\r\n", "301 ~SBL D~ x\r\n"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    EXPECT_EQ(Normalised(c.Source), c.Expected);
  }
}

TEST(PathUtilTest, DisplayPITIsTheFirstReportBlock) {
  const std::string listing =
      "001 lab\r\n029 -\r\n100 Start Patient  :      A\r\n101 x\r\n390 End of Report  :\r\n"
      "399 -\r\n100 Start Patient  :      B\r\n390 End of Report  :\r\n999 END\r\n";
  EXPECT_EQ(DisplayPITOfListing(listing),
            "100 Start Patient  :      A\r\n101 x\r\n390 End of Report  :\r\n");
  EXPECT_EQ(DisplayPITOfListing("001 lab\r\n999 END\r\n"), "");
}

TEST(PathUtilTest, TheClockIsTheTestsUntilReset) {
  SetPITClock(PITTestNow);
  EXPECT_EQ(PITNow(), PITTestNow());
  SetPITClock(nullptr);
  EXPECT_NE(PITNow(), PITTestNow());
}

}  // namespace
}  // namespace halyard
