/*
 * Typed dates are run through the date edit parser and checked as HL7 timestamps, as separate
 * numbers and as error texts. Each test registers the parsers first and then gets its parser from
 * CreateDateEditParser. The same input can be given to Parse, which raises on failure, or to
 * DateStringToHL7TS and ScanDateString, which return false and fill an error string. Other tests
 * cover the token names offered while a date is incomplete and the lexer's names for token
 * numbers.
 */
#include "parsers/DateEditParser.h"

#include <gtest/gtest.h>

#include "parsers/RegisterParsers.h"
#include "parsers/SSLex.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

class DateEditParserTest : public ::testing::Test {
 protected:
  // Registration comes before the parser is created in each test.
  void SetUp() override { RegisterParsers(); }
};

TEST_F(DateEditParserTest, TypedDatesBecomeHL7Timestamps) {
  // Numeric dates are read day first, so 1/2/2021 is 20210201 and 6/13/2021 fails for want of a
  // month 13. The timestamp is only as long as what was typed: "2021" stays four digits and
  // "6-2021" gives six. In twelve-hour times 12:30 am becomes 0030, 12:30PM stays 1230 and 9:30 pm
  // becomes 2130.
  struct Case {
    std::string input;
    std::string expected;  // the timestamp, or the failure's message
    bool ok;
  } cases[] = {
      {"13/6/2021", "20210613", true},
      {"5.6.2021", "20210605", true},
      {"6-2021", "202106", true},
      {"Jan 2021", "202101", true},
      {"march 3rd 2021", "20210303", true},
      {"13/06/2021 9:05", "202106130905", true},
      {"01/02/2021", "20210201", true},
      {"1/2/2021", "20210201", true},
      {"JAN 15 2021", "20210115", true},
      {"JANUARY 15th 2021", "20210115", true},
      {"jan 5 2021", "20210105", true},
      {"03/04/2021 12:30PM", "202104031230", true},
      {"03/04/2021 12:30 am", "202104030030", true},
      {"03/04/2021 9:30   pm", "202104032130", true},
      {"03/04/2021 14:30", "202104031430", true},
      {"2021", "2021", true},
      {"29/02/2020", "20200229", true},
      {"31/12/1999 0:00", "199912310000", true},
      {"6/13/2021", "SSYacc0105e: SyncErr failed, no valid token", false},
      {"05/06/21", "SSYacc0105e: SyncErr failed, no valid token", false},  // 21 is a day
      {"15 JAN 2021", "SSYacc0105e: SyncErr failed, no valid token", false},
      {"03/04/2021 24:00", "SSYacc0105e: SyncErr failed, no valid token", false},  // 24 is a day
      {"", "SSYacc0106e: SyncErr failed, eof", false},
      {"1,2", "SSLex0105e: Invalid token, Line 1, Offset 2, ,", false},
      {"12:30 am", "SSYacc0105e: SyncErr failed, no valid token", false},
      // No impossible calendar dates and no guessed minutes.
      {"31/02/2021", "'31/02/2021' is not a valid date", false},
      {"29/02/2021", "'29/02/2021' is not a valid date", false},
      {"31/4/2021 10:00", "'31/4/2021 10:00' is not a valid date", false},
      {"13/06/2021 9:5", "'9:5' is not a valid time", false},
  };
  // One parser serves all the cases, so state left behind by a failed input would spoil the next
  // one.
  TRef<IDateEditParser> parser = CreateDateEditParser();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // Both strings start filled, which shows that the one not in use is cleared: the error on
    // success, the timestamp on failure.
    std::string ts = "stale", error = "stale";
    EXPECT_EQ(parser->DateStringToHL7TS(c.input, ts, error), c.ok);
    EXPECT_EQ(c.ok ? ts : error, c.expected);
    EXPECT_EQ(c.ok ? error : ts, "");
    // A fresh parser per check, as the edit controls make them, gives the same answer.
    std::string freshTs, freshError;
    CreateDateEditParser()->DateStringToHL7TS(c.input, freshTs, freshError);
    EXPECT_EQ(freshTs + freshError, ts + error);
  }
}

TEST_F(DateEditParserTest, ParseRaisesDateTimeConvertErrors) {
  TRef<IDateEditParser> parser = CreateDateEditParser();
  ExpectRaises<EDateTimeConvertError>([&] { parser->Parse("6/13/2021"); },
                                      "SSYacc0105e: SyncErr failed, no valid token");
  ExpectRaises<EDateTimeConvertError>([&] { parser->Parse("31/02/2021"); }, "'31/02/2021' is not a valid date");
  // The last day of January passes where 31/02 raised, so the day is checked against its month.
  EXPECT_TRUE(parser->Parse("31/01/2021"));
}

TEST_F(DateEditParserTest, ScanDateStringCutsTheTimestamp) {
  TRef<IDateEditParser> parser = CreateDateEditParser();
  // The nines prove that each value is written, also on failure and for parts that were not typed.
  std::int16_t year = 9, month = 9, day = 9, hour = 9, minute = 9, second = 9;
  std::string error = "stale";
  EXPECT_TRUE(parser->ScanDateString("2021", year, month, day, hour, minute, second, error));
  // Parts that were not typed come back as 0, so a month or day of 0 means absent.
  EXPECT_EQ((std::vector<int>{year, month, day, hour, minute, second}), (std::vector<int>{2021, 0, 0, 0, 0, 0}));
  EXPECT_EQ(error, "");
  EXPECT_TRUE(parser->ScanDateString("03/04/2021 2:07pm", year, month, day, hour, minute, second, error));
  EXPECT_EQ((std::vector<int>{year, month, day, hour, minute, second}), (std::vector<int>{2021, 4, 3, 14, 7, 0}));
  // A failure sets all six numbers to 0, wiping the values of the successful call before it.
  EXPECT_FALSE(parser->ScanDateString("32/1/2021", year, month, day, hour, minute, second, error));
  EXPECT_EQ((std::vector<int>{year, month, day, hour, minute, second}), (std::vector<int>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(error, "SSYacc0105e: SyncErr failed, no valid token");  // "3" "2": two months
}

TEST_F(DateEditParserTest, CodeInsightNamesExactlyTheAcceptableTokens) {
  TRef<IDateEditParser> parser = CreateDateEditParser();
  std::vector<std::string> offered;
  parser->SetOnCodeInsight([&](const TStringList& names) {
    for (int i = 0; i < names.Count(); ++i) offered.push_back(names[i]);
  });
  // 13 can only be a day, so after the slash a month is the one token that fits. The callback gets
  // the names during the parse, before the exception leaves it.
  EXPECT_THROW(parser->Parse("13/"), EDateTimeConvertError);
  EXPECT_EQ(offered, std::vector<std::string>{"Month"});
}

TEST_F(DateEditParserTest, TokenNames) {
  TRef<IDateEditParser> parser = CreateDateEditParser();
  parser->Parse("2021");
  SSLex* lex = parser->GetLexer();
  // 73 and 79 lie just past the named tokens 72 and 78 and must give the fallback text, while -1
  // and -2 have names of their own.
  struct Case {
    int token;
    std::string name;
  } cases[] = {{52, "Day"}, {58, "Time24"}, {60, "Time12_2"}, {61, "JAN"}, {72, "DEC"}, {77, "AM"}, {78, "PM"},
               {73, "Token Not Found"}, {79, "Token Not Found"}, {-1, "eof"}, {-2, "%error"}, {5, "Token Not Found"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(lex->TokenToString(c.token), c.name);
  }
}

}  // namespace
}  // namespace halyard
