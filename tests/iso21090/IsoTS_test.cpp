// TS, the point in time: reading and writing the text form by precision, refused texts, "now"
// and "today", the value string kept in step with the measure, comparisons across precisions,
// durations, the conversions and ST's toTimestamp.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/DateUtils.h"
#include "core/Exception.h"
#include "support/ThreadsAtOnce.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "json/JSONParser.h"
#include "ocl/OCLExceptions.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLJSON.h"
#include "ocl/ebOCLString.h"
#include "ocl/units/ebGelloMeasure.h"
#include "support/ScopedEnv.h"
#include "support/alloc/FailingAllocations.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

class IsoTS : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterISO21090();
    CreateOCLRegistry();
  }
  void TearDown() override { ReleaseOCLRegistry(); }
};

TRef<TTS> Read(const std::string& text) {
  return TTS::CreateValued(text);
}
TRef<ITS> TS(const std::string& text) {
  return TRef<ITS>(Read(text).get());
}
TRef<IPQ> Duration(double value, const std::string& unit) {
  return TRef<IPQ>(TPQ::CreateValued(value, unit).get());
}
double SecondsOf(const TRef<IGelloMeasure>& measure) {
  return measure ? measure->Value() : std::nan("");
}
std::string FlavorOf(IANY* value) {
  TRef<INullFlavor> flavor = value ? value->GetnullFlavor() : nullptr;
  return flavor ? flavor->GetasString() : std::string("-");
}
template <class F>
std::string RaisedBy(F call) {
  try {
    call();
  } catch (const Exception& e) {
    return e.ClassName() + ": " + e.what();
  }
  return "(nothing raised)";
}
bool IsBoolean(const TRef<IOCLBoolean>& value, bool expected) {
  return value.get() == TOCLBoolean::BooleanValue(expected).get();
}

// ----------------------------------------------------------------------------------------------
// Reading and writing

TEST_F(IsoTS, TextFormsByPrecision) {
  struct Case {
    const char* text;
    char16_t letter;
    int digits;
    const char* written;
    int milliSecond;
  };
  const Case cases[] = {
      {"2020", u'Y', 4, "2020", 0},
      {"202003", u'L', 6, "202003", 0},
      {"20200304", u'D', 8, "20200304", 0},
      {"2020030412", u'H', 10, "2020030412", 0},
      {"202003041230+1000", u'M', 12, "202003041230+1000", 0},  // the zone is kept
      {"20200304123045", u'S', 14, "20200304123045", 0},
      {"20200304123045.5", u's', 15, "20200304123045.500", 500},
      {"20200304123045.12", u's', 16, "20200304123045.120", 120},
      {"20200304123045.123", u's', 17, "20200304123045.123", 123},
      {"20200304123045.12345", u's', 18, "20200304123045.123", 123},  // fifth digit ignored
      {"20200304123045.", u's', 14, "20200304123045.000", 0},         // a bare full stop
      {"20200304123045.1234+1000", u's', 18, "20200304123045.123+1000", 123},  // 24 characters
      {"20200304235959", u'S', 14, "20200304235959", 0},
      {"202003041230-0330", u'M', 12, "202003041230-0330", 0},
      {"20200304-0000", u'D', 8, "20200304-0000", 0},
      {" \t20200304\r\n", u'D', 8, "20200304", 0},
      {"99991231235959.999", u's', 17, "99991231235959.999", 999},
      {"00010101", u'D', 8, "00010101", 0},
      {"18991229", u'D', 8, "18991229", 0},
      // Before 1899-12-30 the time of day still counts forward from the day's start.
      {"189912290600", u'M', 12, "189912290600", 0},
      {"17760704093015.250", u's', 17, "17760704093015.250", 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TRef<TTS> ts = Read(c.text);
    EXPECT_EQ(ts->Gethl7precision(), c.letter);
    EXPECT_EQ(ts->Getdigits(), c.digits);
    EXPECT_EQ(ts->precision()->GetasInt64(), c.digits);
    EXPECT_EQ(ts->GetasString(), c.written);
    // Milliseconds of the second, counted forward before 1899-12-30 too.
    const long long msecs = std::llround(SecondsOf(ts->GetasMeasure()) * 1000);
    EXPECT_EQ((msecs % 1000 + 1000) % 1000, c.milliSecond);
    EXPECT_EQ(ts->GetasMeasure()->MeasureUnit()->Name(), "s");
    // The text written reads back to the same instant.
    EXPECT_EQ(Read(c.written)->Compare(TRef<ITS>(ts.get())), 0) << c.written;
    // The value string is the one read, unchanged.
    EXPECT_EQ(ts->Getvalue()->GetasString(), c.text);
  }
  EXPECT_DOUBLE_EQ(SecondsOf(Read("189912290600")->GetasMeasure()), -64800);
  EXPECT_DOUBLE_EQ(SecondsOf(Read("18991230")->GetasMeasure()), 0);
  EXPECT_DOUBLE_EQ(SecondsOf(Read("18991231000001.5")->GetasMeasure()), 86401.5);
}

TEST_F(IsoTS, RefusedTexts) {
  struct Case {
    const char* text;
    const char* raised;
    char16_t letter;  // left by the part being read
    int digits;
  };
  const std::string tooLong = "20200304123045.1234+10000";  // 25 characters
  const Case cases[] = {
      {"202013", "EConvertError: Invalid argument to date encode", u'L', 6},
      {"00000101", "EConvertError: Invalid argument to date encode", u'D', 8},
      {"20200230", "EConvertError: Invalid argument to date encode", u'D', 8},
      {"20210229", "EConvertError: Invalid argument to date encode", u'D', 8},
      // Nothing impossible is moved to a possible neighbour.
      {"20200300", "EConvertError: Invalid argument to date encode", u'D', 8},
      {"20200000", "EConvertError: Invalid argument to date encode", u'D', 8},
      {"202000", "EConvertError: Invalid argument to date encode", u'L', 6},
      {"2020030424", "EConvertError: Invalid argument to time encode", u'H', 10},
      {"2020030425", "EConvertError: Invalid argument to time encode", u'H', 10},
      {"202003041260", "EConvertError: Invalid argument to time encode", u'M', 12},
      {"20200304125960", "EConvertError: Invalid argument to time encode", u'S', 14},
      // Text after the date-time that is no zone offset.
      {"2020-03-04", "EQDException: string -> TS: not an HL7 date-time (2020-03-04)", u'Y', 4},
      {"20200304x", "EQDException: string -> TS: not an HL7 date-time (20200304x)", u'D', 8},
      {"20200304+10", "EQDException: string -> TS: not an HL7 date-time (20200304+10)", u'D', 8},
      // A zone after a year or a month alone is a date with separators, not a zone.
      {"2020-0304", "EQDException: string -> TS: not an HL7 date-time (2020-0304)", u'Y', 4},
      {"202003-0400", "EQDException: string -> TS: not an HL7 date-time (202003-0400)", u'L', 6},
      // Zones past +/-14:00, or with 60 minutes or more.
      {"202003041230+9999", "EQDException: string -> TS: time zone offset out of range (202003041230+9999)",
       u'M', 12},
      {"202003041230+2500", "EQDException: string -> TS: time zone offset out of range (202003041230+2500)",
       u'M', 12},
      {"202003041230-1401", "EQDException: string -> TS: time zone offset out of range (202003041230-1401)",
       u'M', 12},
      {"20200304+0960", "EQDException: string -> TS: time zone offset out of range (20200304+0960)", u'D', 8},
      {"202", "EQDException: string -> TS: not enough digits component (202)", u'Y', 4},
      {"2020031", "EQDException: string -> TS: not enough digits component (2020031)", u'D', 8},
      {" 2020031 ", "EQDException: string -> TS: not enough digits component (2020031)", u'D', 8},
      {"202003041", "EQDException: string -> TS: not enough digits component (202003041)", u'H', 10},
      {"Now", "EQDException: string -> TS: not enough digits component (Now)", u'Y', 4},
      {"-2020", "EQDException: string -> TS: not enough digits component (-2020)", u'Y', 4},
      {tooLong.c_str(),
       "EQDException: string -> TS: not enough digits component (20200304123045.1234+1000)", u'S',
       14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // From a valued point in time of precision S: a refused text leaves the measure as it was.
    TRef<TTS> ts = Read("19990102030405");
    TRef<IGelloMeasure> before = ts->GetasMeasure();
    EXPECT_EQ(RaisedBy([&] { ts->SetasString(c.text); }), c.raised);
    EXPECT_EQ(ts->Gethl7precision(), c.letter);
    EXPECT_EQ(ts->Getdigits(), c.digits);
    EXPECT_EQ(ts->GetasMeasure().get(), before.get());
    EXPECT_EQ(RaisedBy([&] { TTS::CreateValued(std::string(c.text)); }), c.raised);
  }
  // A long text is refused without reading it whole into the message.
  const std::string huge(100000, '2');
  EXPECT_EQ(RaisedBy([&] { Read(huge); }),
            "EQDException: string -> TS: not enough digits component (" + huge.substr(0, 24) + ")");
}

TEST_F(IsoTS, EmptyTextHasNoValue) {
  for (const char* text : {"", "   ", "\t\r\n"}) {
    SCOPED_TRACE(testing::Message() << "'" << text << "'");
    TRef<TTS> ts = Read(text);
    EXPECT_FALSE(ts->GetasMeasure());
    EXPECT_EQ(ts->GetasString(), "");
    EXPECT_EQ(ts->GetasDateTime(), 0);
    EXPECT_EQ(FlavorOf(ts.get()), "-");
    // Digits and letter keep what they held: a new point in time's 20 and 's'.
    EXPECT_EQ(ts->Getdigits(), 20);
    EXPECT_EQ(ts->Gethl7precision(), u's');
  }
  // Reading an empty text clears an instant; digits and letter stay.
  TRef<TTS> ts = Read("20200304");
  ts->SetasString(" ");
  EXPECT_FALSE(ts->GetasMeasure());
  EXPECT_EQ(ts->Getdigits(), 8);
}

TEST_F(IsoTS, AsDateTimeKeepsTheDayAndHourOnEitherSideOfTheFirstDayNumber) {
  // A date-time before 30 December 1899 counts its time of day away from zero, as its date does.
  struct Case {
    const char* Text;
    int Year, Month, Day, Hour, Minute;
  };
  const Case cases[] = {{"189806151300", 1898, 6, 15, 13, 0},
                        {"189912292359", 1899, 12, 29, 23, 59},
                        {"189912300600", 1899, 12, 30, 6, 0},
                        {"000101011200", 1, 1, 1, 12, 0},
                        {"202001050730", 2020, 1, 5, 7, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    const TDateTime expected = EncodeDateTime(c.Year, c.Month, c.Day, c.Hour, c.Minute, 0, 0);
    EXPECT_EQ(Read(c.Text)->GetasDateTime(), expected);
    auto made = MakeRef<TTS>();
    made->SetasDateTime(expected);
    EXPECT_EQ(made->GetasString().substr(0, 12), c.Text);
  }
}

TEST_F(IsoTS, WritingOutsideTheCalendarRaises) {
  TRef<TTS> ts = Read("99991231");
  // One day on: the year 10000 cannot be written. The set itself writes the text form.
  EXPECT_EQ(RaisedBy([&] { ts->SetasDateTime(EncodeDate(9999, 12, 31) + 1); }),
            "EOCLLimitException: TS conversion error: value is too large.");
  EXPECT_EQ(RaisedBy([&] { ts->GetasString(); }),
            "EOCLLimitException: TS conversion error: value is too large.");
  // Arithmetic past the end answers "NI", with the limit's message: a failed value, told apart
  // from a time the record lacks.
  TRef<ITS> later = Read("99991231")->_PLUS_(Duration(1, "d"));
  EXPECT_EQ(FlavorOf(later.get()), "NI");
  EXPECT_EQ(later->GetExceptionMessage(), "TS conversion error: value is too large.");
  EXPECT_TRUE(OCLValueFailed(TRef<IOCLAny>(later.get())));
  EXPECT_FALSE(OCLValueFailed(TRef<IOCLAny>(Read("20200101")->_PLUS_(TRef<IPQ>()).get())));
  EXPECT_EQ(FlavorOf(Read("00010101")->_MINUS_(Duration(1, "s")).get()), "NI");
  auto early = MakeRef<TTS>();
  EXPECT_EQ(RaisedBy([&] { early->SetasDateTime(EncodeDate(1, 1, 1) - 1); }),
            "EOCLLimitException: TS conversion error: value is negative.");
  // A letter outside the seven, or an infinite instant, gives the real form and the unit.
  auto infinite = MakeRef<TTS>();
  infinite->SetasMeasure(NewGelloMeasure(std::numeric_limits<double>::infinity(),
                                         GetUnitsByName("s").get()));
  EXPECT_EQ(infinite->GetasString(), "INF s");
  // A NaN measure is the units' error.
  auto nan = MakeRef<TTS>();
  EXPECT_EQ(RaisedBy([&] { nan->SetasMeasure(NewGelloMeasure()); }),
            "EGelloMeasureException: invalid use of NaN number");
}

// ----------------------------------------------------------------------------------------------
// Construction, precision and the value string

TEST_F(IsoTS, NowAndToday) {
  const TDateTime before = Now();
  TRef<TTS> now = TTS::CreateFromText(OCLNewString("now"));
  const TDateTime after = Now();
  EXPECT_EQ(now->Getdigits(), 20);
  EXPECT_EQ(now->Gethl7precision(), u's');
  EXPECT_GE(now->GetasDateTime(), before - OneMillisecond);
  EXPECT_LE(now->GetasDateTime(), after + OneMillisecond);
  EXPECT_EQ(now->GetasString().size(), 18u);

  const TDateTime dayBefore = Date();
  TRef<TTS> today = TTS::CreateFromText(OCLNewString("today"));
  const TDateTime dayAfter = Date();
  EXPECT_EQ(today->Getdigits(), 14);
  EXPECT_EQ(today->Gethl7precision(), u'S');
  EXPECT_TRUE(today->GetasDateTime() == dayBefore || today->GetasDateTime() == dayAfter);
  EXPECT_EQ(today->GetasString().substr(8), "000000");
  EXPECT_EQ(today->GetasString(), FormatDateTime("yyyymmdd", today->GetasDateTime()) + "000000");

  // Only the exact words; another text is read as a time stamp.
  EXPECT_EQ(RaisedBy([] { TTS::CreateFromText(OCLNewString("Now")); }),
            "EQDException: string -> TS: not enough digits component (Now)");
  TRef<IOCLString> text = OCLNewString("20200304");
  TRef<TTS> read = TTS::CreateFromText(text);
  EXPECT_EQ(read->Getvalue().get(), text.get());
  EXPECT_EQ(FlavorOf(TTS::CreateFromText(nullptr).get()), "NI");
}

TEST_F(IsoTS, ConstructorsAndPrecision) {
  auto made = MakeRef<TTS>();
  EXPECT_EQ(made->Getdigits(), 20);
  EXPECT_EQ(made->Gethl7precision(), u's');
  EXPECT_FALSE(made->GetasMeasure());
  EXPECT_FALSE(made->Getvalue());

  TRef<TTS> flavoured = TTS::CreateNullFlavor("NI");
  EXPECT_EQ(flavoured->Getdigits(), 0);
  EXPECT_EQ(flavoured->Gethl7precision(), 0);
  EXPECT_FALSE(flavoured->GetasMeasure());
  EXPECT_FALSE(flavoured->Getvalue());
  EXPECT_EQ(flavoured->isNull().get(), TBL::BooleanValue(true).get());

  TRef<TTS> fromDate = TTS::CreateValued(EncodeDateTime(2020, 3, 4, 12, 30, 0, 0), 12);
  EXPECT_EQ(fromDate->GetasString(), "202003041230");
  EXPECT_EQ(fromDate->Gethl7precision(), u'M');
  EXPECT_EQ(RaisedBy([] { TTS::CreateValued(EncodeDate(2020, 3, 4), 7); }),
            "EQDException: bad TS precision 7");

  // The measure form converts to seconds; a unit that is no time is the units' error.
  TRef<TTS> fromDays = TTS::CreateValued(NewGelloMeasure(2, GetUnitsByName("d").get()));
  EXPECT_DOUBLE_EQ(SecondsOf(fromDays->GetasMeasure()), 172800);
  EXPECT_EQ(fromDays->GetasString(), "19000101000000.000");
  EXPECT_THROW(TTS::CreateValued(NewGelloMeasure(2, GetUnitsByName("kg").get())),
               EGelloMeasureException);
  EXPECT_FALSE(TTS::CreateValued(TRef<IGelloMeasure>())->GetasMeasure());

  struct Digits {
    int digits;
    char16_t letter;
  };
  for (Digits d : {Digits{4, u'Y'}, Digits{6, u'L'}, Digits{8, u'D'}, Digits{10, u'H'},
                   Digits{12, u'M'}, Digits{14, u'S'}, Digits{15, u's'}, Digits{16, u's'},
                   Digits{20, u's'}}) {
    made->Setdigits(d.digits);
    EXPECT_EQ(made->Gethl7precision(), d.letter) << d.digits;
  }
  for (int bad : {13, 0, 5, 21, -4}) {
    EXPECT_EQ(RaisedBy([&] { made->Setdigits(bad); }),
              "EQDException: bad TS precision " + std::to_string(bad));
    EXPECT_EQ(made->Getdigits(), bad);
  }
}

TEST_F(IsoTS, ValueStringFollowsTheMeasure) {
  TRef<IOCLString> value = OCLNewString("20200304");
  TRef<TTS> ts = TTS::CreateValued(value);
  EXPECT_EQ(ts->Getvalue().get(), value.get());
  // A new instant writes the text at the letter held before, then the letter becomes 's'.
  ts->SetasDateTime(EncodeDateTime(2021, 5, 6, 14, 30, 0, 0));
  EXPECT_EQ(value->GetasString(), "20210506");
  EXPECT_EQ(ts->Gethl7precision(), u's');
  // The next read of the measure re-reads the changed string.
  EXPECT_EQ(ts->GetasString(), "20210506");
  EXPECT_EQ(ts->Gethl7precision(), u'D');
  EXPECT_EQ(ts->Getdigits(), 8);
  EXPECT_DOUBLE_EQ(ts->GetasDateTime(), EncodeDate(2021, 5, 6));

  // A text set on the string from outside is read on the next use.
  value->SetasString("202107");
  EXPECT_EQ(ts->GetasString(), "202107");
  EXPECT_EQ(ts->Getdigits(), 6);

  // A measure given while the string was changed is the one kept.
  value->SetasString("19990101");
  ts->SetasMeasure(NewGelloMeasure(86400, GetUnitsByName("s").get()));
  EXPECT_EQ(value->GetasString(), "189912");
  EXPECT_EQ(ts->GetasString(), "189912");

  // Without a value string a new one is made; clearing the measure clears it.
  auto fresh = MakeRef<TTS>();
  fresh->SetasDateTime(EncodeDate(2020, 3, 4) + 0.5);
  ASSERT_TRUE(fresh->Getvalue());
  EXPECT_EQ(fresh->Getvalue()->GetasString(), "20200304120000.000");
  EXPECT_FALSE(fresh->Getvalue()->WasModified());
  fresh->SetasMeasure(nullptr);
  EXPECT_FALSE(fresh->Getvalue());
  // Setting no value clears the measure.
  ts->Setvalue(nullptr);
  EXPECT_FALSE(ts->GetasMeasure());
  EXPECT_EQ(ts->GetasString(), "");
}

// A value string changed in place is read on the next use, measure, precision and zone at once;
// a measure answered before keeps what it had. A reading that runs out of memory, at any of its
// allocations, leaves the point in time as it was and the next read reads the text.
TEST_F(IsoTS, ValueStringChangedInPlaceIsReadOnceAndWhole) {
  struct Reading {
    double seconds;
    int digits;
    std::string zone;
  };
  const auto readingOf = [](const TRef<TTS>& ts) {
    return Reading{SecondsOf(ts->GetasMeasure()), ts->Getdigits(), ts->GetZone()};
  };
  const auto expectReading = [](const Reading& seen, const Reading& expected) {
    EXPECT_EQ(seen.seconds, expected.seconds);
    EXPECT_EQ(seen.digits, expected.digits);
    EXPECT_EQ(seen.zone, expected.zone);
  };
  const Reading before{SecondsOf(Read("20200304+1000")->GetasMeasure()), 8, "+1000"};
  const Reading after{SecondsOf(Read("202107051230-0330")->GetasMeasure()), 12, "-0330"};

  const TRef<IOCLString> value = OCLNewString("20200304+1000");
  TRef<TTS> ts = TTS::CreateValued(value);
  const TRef<IGelloMeasure> first = ts->GetasMeasure();
  value->SetasString("202107051230-0330");
  expectReading(readingOf(ts), after);
  EXPECT_EQ(ts->GetasString(), "202107051230-0330");
  EXPECT_EQ(first->Value(), before.seconds);

  if (!alloctest::kAllocationsCanFail) GTEST_SKIP() << alloctest::kWhyAllocationsCannotFail;
  bool failed = true;
  for (int k = 0; failed; ++k) {
    SCOPED_TRACE(k);
    const TRef<IOCLString> changed = OCLNewString("20200304+1000");
    TRef<TTS> held = TTS::CreateValued(changed);
    const TRef<IGelloMeasure> old = held->GetasMeasure();
    changed->SetasString("202107051230-0330");
    failed = false;
    {
      alloctest::TArmed armed;
      alloctest::FailOnce(k + 1);
      try {
        held->GetasMeasure();
      } catch (const std::bad_alloc&) {
        failed = true;
      }
    }
    if (failed) {
      // Nothing of the new text was put in.
      EXPECT_EQ(held->Getdigits(), before.digits);
      EXPECT_EQ(held->GetZone(), before.zone);
    }
    expectReading(readingOf(held), after);
    EXPECT_EQ(old->Value(), before.seconds);
  }
}

// Threads reading points in time at once, first after their value strings were changed in place,
// are answered one reading per point in time, of the new text; a thread holding the measures of
// before reads them unchanged meanwhile.
TEST_F(IsoTS, ValueStringChangedInPlaceReadOnSeveralThreadsIsOneReading) {
  constexpr int kStamps = 300;
  constexpr int kThreads = 4;
  const auto textOf = [](int k, int year) {
    char text[24];
    std::snprintf(text, sizeof text, "%04d%02d%02d%s", year, 1 + k % 12, 1 + k % 28,
                  k % 3 == 0 ? "" : (k % 3 == 1 ? "1230+1000" : "-0330"));
    return std::string(text);
  };
  std::vector<TRef<IOCLString>> values;
  std::vector<TRef<TTS>> stamps;
  std::vector<TRef<IGelloMeasure>> before;
  for (int k = 0; k < kStamps; ++k) {
    values.push_back(OCLNewString(textOf(k, 2020)));
    stamps.push_back(TTS::CreateValued(values.back()));
    before.push_back(stamps.back()->GetasMeasure());
  }
  std::vector<double> beforeSeconds;
  for (const TRef<IGelloMeasure>& measure : before) beforeSeconds.push_back(measure->Value());
  for (int k = 0; k < kStamps; ++k) values[k]->SetasString(textOf(k, 2031));

  std::vector<std::vector<TRef<IGelloMeasure>>> seen(kThreads);
  std::vector<std::vector<std::string>> texts(kThreads);
  std::vector<std::vector<std::string>> zones(kThreads);
  std::vector<double> held;
  RunThreadsAtOnce(kThreads + 1, [&](int t) {
    if (t == kThreads) {
      for (const TRef<IGelloMeasure>& measure : before) held.push_back(measure->Value());
      return;
    }
    // Half the threads ask for the text first, half for the measure.
    for (const TRef<TTS>& ts : stamps) {
      if (t % 2) texts[t].push_back(ts->GetasString());
      seen[t].push_back(ts->GetasMeasure());
      zones[t].push_back(ts->GetZone());
      if (t % 2 == 0) texts[t].push_back(ts->GetasString());
    }
  });
  for (int k = 0; k < kStamps; ++k) {
    SCOPED_TRACE(textOf(k, 2031));
    const std::string text = textOf(k, 2031);
    for (int t = 0; t < kThreads; ++t) {
      ASSERT_EQ(seen[t][k].get(), seen[0][k].get());
      EXPECT_EQ(texts[t][k], text);
      EXPECT_EQ(zones[t][k], text.size() > 8 ? text.substr(text.size() - 5) : std::string());
    }
    EXPECT_EQ(SecondsOf(seen[0][k]), SecondsOf(Read(text)->GetasMeasure()));
    EXPECT_EQ(held[k], beforeSeconds[k]);
  }
}

// ----------------------------------------------------------------------------------------------
// Comparison

TEST_F(IsoTS, ComparisonsAcrossPrecisions) {
  struct Case {
    const char* a;
    const char* b;
    int compare;
  };
  const Case cases[] = {
      {"20200304", "2020030400", 0},
      {"20200304", "20200304000000.000", 0},
      {"2020", "20200101000000", 0},  // precision plays no part
      {"202003041230+1000", "202003040230+0000", 0},
      {"20200304", "20200303", 1},
      {"20200304123045.001", "20200304123045", 1},
      {"18991229", "18991230", -1},
      {"189912290600", "18991229", 1},
      {"", "00010101", -1},  // no value sorts first
      {"", " ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    TRef<ITS> a = TS(c.a), b = TS(c.b);
    EXPECT_EQ(Read(c.a)->Compare(b), c.compare);
    EXPECT_TRUE(IsBoolean(a->_LT_(b), c.compare < 0));
    EXPECT_TRUE(IsBoolean(a->_LE_(b), c.compare <= 0));
    EXPECT_TRUE(IsBoolean(a->_GE_(b), c.compare >= 0));
    EXPECT_TRUE(IsBoolean(a->_GT_(b), c.compare > 0));
    EXPECT_TRUE(IsBoolean(b->_GT_(a), c.compare < 0));
    EXPECT_EQ(a->equals(b).get(), TBL::BooleanValue(c.compare == 0).get());
    EXPECT_EQ(a->isEqual(TRef<IOCLAny>(b.get())), c.compare == 0);
    EXPECT_EQ(a->_LessThan(TRef<IOCLAny>(b.get())), c.compare < 0);
    // Through ANY's equality too.
    EXPECT_EQ(TRef<IANY>(a.get())->equals(TRef<IANY>(b.get())).get(), TBL::BooleanValue(c.compare == 0).get());
    // The QTY forms take a TS.
    EXPECT_TRUE(IsBoolean(TRef<IQTY>(a.get())->_LT_(TRef<IQTY>(b.get())), c.compare < 0));
  }
}

// A point in time with a zone is an instant: two compare, sort and measure durations in UTC; one
// without a zone is the machine's local time and meets a zoned one as the instant it is there.
TEST_F(IsoTS, ZonesAreInstants) {
  TScopedTimeZone zone("Australia/Sydney");  // +11:00 in March (daylight saving), +10:00 in July
  struct Case {
    const char* a;
    const char* b;
    int compare;
    double seconds;  // a minus b
  };
  const Case cases[] = {
      // One clock time in two zones: +10:00 is 20 hours before -10:00.
      {"202003041230+1000", "202003041230-1000", -1, -72000},
      // 02:30 UTC is half an hour before 03:00 UTC.
      {"202003041230+1000", "202003040300+0000", -1, -1800},
      {"202003041230+1000", "202003040230+0000", 0, 0},
      {"202003041230+1000", "202003041330+1100", 0, 0},
      {"202003042359-0100", "20200305", 1, 11 * 3600 + 59 * 60},
      {"202003040000+1400", "202003030000-1000", 0, 0},
      // Local time meets a zone with the machine's offset of that day.
      {"202003041230", "202003041230+1100", 0, 0},
      {"202003041230", "202003040130+0000", 0, 0},
      {"202007041230", "202007040230+0000", 0, 0},
      {"202007041230", "202007041230+1100", 1, 3600},
      {"20200304", "20200304+1100", 0, 0},
      // Two local times compare as clock times; their difference is that of the instants, an
      // hour of summer time between them.
      {"202003041230", "202007041230", -1, -122 * 86400.0 - 3600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    TRef<ITS> a = TS(c.a), b = TS(c.b);
    EXPECT_EQ(Read(c.a)->Compare(b), c.compare);
    EXPECT_EQ(Read(c.b)->Compare(a), -c.compare);
    EXPECT_TRUE(IsBoolean(a->_LT_(b), c.compare < 0));
    EXPECT_TRUE(IsBoolean(a->_GE_(b), c.compare >= 0));
    EXPECT_EQ(a->equals(b).get(), TBL::BooleanValue(c.compare == 0).get());
    EXPECT_EQ(a->isEqual(TRef<IOCLAny>(b.get())), c.compare == 0);
    EXPECT_EQ(a->_LessThan(TRef<IOCLAny>(b.get())), c.compare < 0);
    EXPECT_DOUBLE_EQ(a->_MINUS_(b)->GetasMeasure()->Value(), c.seconds);
    // The zone is written back as it was read.
    EXPECT_EQ(a->GetasString(), c.a);
  }
  // A duration keeps the zone, and the text form carries it.
  TRef<ITS> later = TS("202003041230+1000")->_PLUS_(Duration(1, "h"));
  EXPECT_EQ(later->GetasString(), "20200304133000.000+1000");
  EXPECT_EQ(Read(later->GetasString())->Compare(later), 0);
  EXPECT_EQ(TS("202003041230-0330")->_MINUS_(Duration(30, "min"))->GetasString(),
            "20200304120000.000-0330");
  // The widest zones there are read.
  EXPECT_EQ(TS("202003041230+1400")->GetasString(), "202003041230+1400");
  EXPECT_EQ(TS("202003041230-1200")->GetasString(), "202003041230-1200");
  // A date-time of the program is local time: it drops the zone.
  TRef<TTS> set = Read("202003041230+1000");
  set->SetasDateTime(EncodeDate(2021, 5, 6));
  EXPECT_EQ(set->GetZone(), "");
  EXPECT_EQ(set->GetasString(), "202105060000");
  // The clock time stays the one written: asDateTime is not moved into the machine's zone.
  EXPECT_DOUBLE_EQ(TS("202003041230+1000")->GetasDateTime(), EncodeDate(2020, 3, 4) + 0.5 + 1.0 / 48);
}

TEST_F(IsoTS, MinMaxAndMissingOthers) {
  TRef<ITS> early = TS("20200303"), late = TS("20200304"), alsoLate = TS("2020030400");
  EXPECT_EQ(early->min(late).get(), early.get());
  EXPECT_EQ(late->min(early).get(), early.get());
  EXPECT_EQ(early->max(late).get(), late.get());
  EXPECT_EQ(late->min(alsoLate).get(), late.get());  // a tie answers the receiver
  EXPECT_EQ(late->max(alsoLate).get(), late.get());
  // A missing argument counts as a point in time without value.
  EXPECT_EQ(late->min(nullptr).get(), nullptr);
  EXPECT_EQ(late->max(nullptr).get(), late.get());
  EXPECT_TRUE(IsBoolean(late->_GT_(nullptr), true));
  EXPECT_TRUE(IsBoolean(late->_LT_(nullptr), false));
  EXPECT_EQ(late->equals(TRef<ITS>()).get(), TBL::BooleanValue(false).get());
  TRef<ITS> none = TS("");
  EXPECT_EQ(none->equals(TRef<ITS>()).get(), TBL::BooleanValue(true).get());
  EXPECT_TRUE(IsBoolean(none->_LT_(late), true));
  // Other kinds: the QTY comparisons refuse them, the general ordering says false.
  TRef<IQTY> pq(Duration(1, "s").get());
  TRef<IQTY> lateQTY(late.get());
  EXPECT_EQ(RaisedBy([&] { lateQTY->_LT_(pq); }), "EOCLException: TS.LT(QTY) - incompatible types");
  EXPECT_EQ(RaisedBy([&] { lateQTY->_LE_(pq); }), "EOCLException: TS.LE(QTY) incompatible types");
  EXPECT_EQ(RaisedBy([&] { lateQTY->_GE_(pq); }), "EOCLException: TS.GE(QTY) incompatible types");
  EXPECT_EQ(RaisedBy([&] { lateQTY->_GT_(pq); }), "EOCLException: TS.GT(QTY) incompatible types");
  EXPECT_FALSE(late->isEqual(TRef<IOCLAny>(pq.get())));
  EXPECT_FALSE(late->_LessThan(TRef<IOCLAny>(pq.get())));
  EXPECT_FALSE(late->_LessThan(nullptr));
}

// ----------------------------------------------------------------------------------------------
// Durations and conversions

TEST_F(IsoTS, Durations) {
  TScopedTimeZone zone("Australia/Sydney");
  struct Case {
    const char* from;
    double amount;
    const char* unit;
    bool plus;
    const char* written;  // or "NI"
    int digits = 20;
  };
  const Case cases[] = {
      // Whole days move a date alone, which stays a date.
      {"20200304", 1, "d", true, "20200305", 8},
      {"20200304", 86400, "s", false, "20200303", 8},
      {"20200228", 1, "d", true, "20200229", 8},
      {"20200304", 1, "d", false, "20200303", 8},
      {"20200304", 48, "h", true, "20200306", 8},
      {"2020", 31, "d", true, "20200201", 8},
      {"202003", 1, "d", false, "20200229", 8},
      // Any other duration, and any duration on a time, is a time.
      {"2020030412", 90, "min", true, "20200304133000.000"},
      {"20200304", 1500, "ms", true, "20200304000001.500"},
      {"20200304", 0.5, "d", true, "20200304120000.000"},
      {"2020030400", 1, "d", true, "20200305000000.000"},
      {"20200304", 1, "kg", true, "NI"},  // not a duration
      {"", 1, "d", true, "NI"},           // no instant
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + (c.plus ? " + " : " - ") + c.unit);
    TRef<ITS> ts = TS(c.from);
    TRef<ITS> result = c.plus ? ts->_PLUS_(Duration(c.amount, c.unit)) : ts->_MINUS_(Duration(c.amount, c.unit));
    ASSERT_TRUE(result);
    if (std::string(c.written) == "NI") {
      EXPECT_EQ(FlavorOf(result.get()), "NI");
      EXPECT_FALSE(result->GetasMeasure());
      EXPECT_EQ(dynamic_cast<TTS*>(result.get())->Getdigits(), 0);
    } else {
      EXPECT_EQ(result->GetasString(), c.written);
      EXPECT_EQ(result->precision()->GetasInt64(), c.digits);
      EXPECT_EQ(result->Getvalue()->GetasString(), c.written);
    }
    EXPECT_EQ(ts->GetasString(), Read(c.from)->GetasString());  // the receiver is unchanged
  }
  EXPECT_EQ(FlavorOf(TS("20200304")->_PLUS_(nullptr).get()), "NI");
  EXPECT_EQ(FlavorOf(TS("20200304")->_MINUS_(TRef<IPQ>()).get()), "NI");
  EXPECT_EQ(FlavorOf(TS("20200304")->_PLUS_(TRef<IPQ>(TPQ::CreateNullFlavor("NI").get())).get()),
            "NI");

  // A point in time minus another is the duration in seconds.
  TRef<IPQ> span = TS("20200304")->_MINUS_(TS("20200303"));
  EXPECT_EQ(span->GetasString(), "86400 s");
  EXPECT_DOUBLE_EQ(TS("202003030600")->_MINUS_(TS("20200304"))->GetasMeasure()->Value(), -64800);
  EXPECT_EQ(FlavorOf(TS("20200304")->_MINUS_(TRef<ITS>()).get()), "NI");
  EXPECT_EQ(FlavorOf(TS("20200304")->_MINUS_(TS("")).get()), "NI");
  EXPECT_EQ(FlavorOf(TS("")->_MINUS_(TS("20200304")).get()), "NI");
  // The duration read back moves the earlier point in time onto the later, exactly to the
  // millisecond also between the calendar's ends.
  EXPECT_TRUE(IsBoolean(TS("20200303")->_PLUS_(span)->_EQ_(TRef<IOCLAny>(TS("20200304").get())), true));
  for (const auto& [from, to] : {std::pair{"18991230235959.999", "9999"},
                                 {"00010101000000.001", "99991231235959.999"},
                                 {"20200304123045.123", "20200304123045.124"},
                                 // Between a local time and one in a zone, exactly too.
                                 {"200201010300", "18991230000001.902-0000"},
                                 {"18991230000001.902-0000", "200201010300"},
                                 {"18991230000001.902", "200201010300+1030"},
                                 {"18991230235959.999", "18991230235959.999"},
                                 {"20200304123045.123", "20200304123045.123"}}) {
    const TRef<ITS> start = TS(from);
    const TRef<ITS> reached = start->_PLUS_(TS(to)->_MINUS_(start));
    EXPECT_EQ(Read(to)->Compare(reached), 0) << from << " to " << to << ": " << reached->GetasString();
  }
}

TEST_F(IsoTS, Conversions) {
  TRef<ITS> ts = TS("20200304120000");
  EXPECT_DOUBLE_EQ(ts->GetasDateTime(), EncodeDate(2020, 3, 4) + 0.5);
  TRef<IPQ> pq = ts->toPQ();
  EXPECT_DOUBLE_EQ(pq->GetasMeasure()->Value(), (EncodeDate(2020, 3, 4) + 0.5) * 86400);
  EXPECT_EQ(pq->GetUnits(), "s");
  EXPECT_NE(pq->GetasMeasure().get(), ts->GetasMeasure().get());  // a copy
  // Without a value: a PQ with null flavour "NI".
  TRef<IPQ> none = TS("")->toPQ();
  EXPECT_EQ(FlavorOf(none.get()), "NI");
  EXPECT_EQ(FlavorOf(TRef<ITS>(TTS::CreateNullFlavor("NI").get())->toPQ().get()), "NI");
  EXPECT_EQ(RaisedBy([&] { ts->toInterval(); }), "EOCLException: TS.toInterval not implemented yet.");
  // toString is the text form.
  EXPECT_EQ(ts->toString()->GetasString(), "20200304120000");
}

TEST_F(IsoTS, ClassAndJSONForm) {
  TRef<ITS> ts = TS("20200304");
  ASSERT_TRUE(ts->GetInstanceType());
  EXPECT_EQ(OCLClassName(ts->GetInstanceType()), "iso_21090_datatypes::TS");
  EXPECT_EQ(OCLClassName(TS("")->toPQ()->GetInstanceType()), "iso_21090_datatypes::PQ");
  const std::string text = ts->GetasCompactJSON()->GetcompactText();
  EXPECT_NE(text.find(R"("value":"20200304")"), std::string::npos) << text;
  TRef<ITS> read(InterfaceCast<ITS>(OCLCreateFromJSON(ParseJSONText(text), ts->GetInstanceType()).get()));
  ASSERT_TRUE(read) << text;
  EXPECT_EQ(read->GetasString(), "20200304");
  EXPECT_EQ(read->equals(ts).get(), TBL::BooleanValue(true).get());
}

// ----------------------------------------------------------------------------------------------
// ST

TEST_F(IsoTS, STToTimestamp) {
  struct Case {
    const char* value;
    const char* written;  // or "NI"
  };
  const Case cases[] = {
      {"20200304", "20200304"},
      {"202003041230+1000", "202003041230+1000"},
      {"2020-03-04", "NI"},
      {"2020-0304", "NI"},
      {"2020030425", "NI"},
      {"", ""},  // no instant, and nothing refused
      {"202013", "NI"},
      {"42", "NI"},
      {"Now", "NI"},
      {"20200304123045.1234+10000", "NI"},
      {nullptr, "NI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(no value)");
    TRef<IST> st(TST::CreateValued(nullptr, nullptr, c.value ? OCLNewString(c.value) : nullptr).get());
    TRef<ITS> ts = st->toTimestamp();
    ASSERT_TRUE(ts);
    EXPECT_EQ(OCLClassName(ts->GetInstanceType()), "iso_21090_datatypes::TS");
    if (std::string(c.written) == "NI") {
      EXPECT_EQ(FlavorOf(ts.get()), "NI");
      continue;
    }
    EXPECT_EQ(FlavorOf(ts.get()), "-");
    EXPECT_EQ(ts->GetasString(), c.written);
    // The point in time has a string of its own: changing it leaves the ST as it was.
    ts->SetasDateTime(EncodeDate(2001, 1, 1));
    EXPECT_EQ(st->Getvalue()->GetasString(), c.value);
  }
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

// A zone's summer-time rules as its law writes them: the standard offset, and the days and
// clock hours on which the clocks go forward and back an hour.
struct TZoneRules {
  const char* Zone;
  int StandardHours;
  bool SouthernSummer;  // summer time spans the new year
  std::chrono::year_month_day (*Forward)(std::chrono::year);
  std::chrono::year_month_day (*Back)(std::chrono::year);
  int ForwardHour;  // the clock hour that is skipped
  int BackHour;     // the clock hour that comes twice
  int Since;        // the first year these rules hold
};

using namespace std::chrono;

const TZoneRules kZones[] = {
    // The European Union: last Sunday of March and of October, at 01:00 UTC.
    {"Europe/Berlin", 1, false, [](year y) { return year_month_day{sys_days{y / March / Sunday[last]}}; },
     [](year y) { return year_month_day{sys_days{y / October / Sunday[last]}}; }, 2, 2, 1996},
    // New South Wales: forward on the first Sunday of October at 02:00, back on the first Sunday
    // of April at 03:00.
    {"Australia/Sydney", 10, true, [](year y) { return year_month_day{sys_days{y / October / Sunday[1]}}; },
     [](year y) { return year_month_day{sys_days{y / April / Sunday[1]}}; }, 2, 2, 2008},
    // The United States: second Sunday of March and first of November, at 02:00.
    {"America/New_York", -5, false, [](year y) { return year_month_day{sys_days{y / March / Sunday[2]}}; },
     [](year y) { return year_month_day{sys_days{y / November / Sunday[1]}}; }, 2, 1, 2007},
};

// A local clock time as minutes from the epoch, read as if it were UTC.
using TClock = sys_time<minutes>;

// The zone's offset at a local clock time in hours, none in the skipped or the doubled hour.
std::optional<int> OffsetAt(const TZoneRules& zone, TClock clock) {
  const year y = year_month_day{floor<days>(clock)}.year();
  const TClock forward = sys_days{zone.Forward(y)} + hours{zone.ForwardHour};
  const TClock back = sys_days{zone.Back(y)} + hours{zone.BackHour};
  if (clock >= forward && clock < forward + hours{1}) return std::nullopt;
  if (clock >= back && clock < back + hours{1}) return std::nullopt;
  const bool summer = zone.SouthernSummer ? (clock < back || clock >= forward + hours{1})
                                          : (clock >= forward + hours{1} && clock < back);
  return zone.StandardHours + (summer ? 1 : 0);
}

std::string TSText(TClock clock) {
  const year_month_day date{floor<days>(clock)};
  const hh_mm_ss<minutes> time{clock - floor<days>(clock)};
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02u%02u%02d%02d", static_cast<int>(date.year()),
                unsigned(date.month()), unsigned(date.day()), static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()));
  return text;
}

// Two local times on a change night, or on a night a week before, are as far apart as the
// instants they are in the machine's zone: 01:00 to 03:00 when the clocks go forward is one hour.
TEST_F(IsoTS, LocalTimesAcrossTheSummerTimeChange) {
  for (const TZoneRules& zone : kZones) {
    TScopedTimeZone scoped(zone.Zone);
    for (int y = 2010; y <= 2030; ++y)
      for (const year_month_day night : {zone.Forward(year{y}), zone.Back(year{y})})
        for (const days before : {days{0}, days{7}}) {
          const TClock midnight = sys_days{night} - before;
          std::vector<TClock> times;
          for (TClock t = midnight - hours{2}; t <= midnight + hours{6}; t += minutes{30})
            if (OffsetAt(zone, t)) times.push_back(t);
          std::string wrong;
          for (const TClock a : times)
            for (const TClock b : times) {
              const double expected =
                  static_cast<double>(duration_cast<seconds>(a - b).count()) -
                  3600.0 * (*OffsetAt(zone, a) - *OffsetAt(zone, b));
              const double span = TS(TSText(a))->_MINUS_(TS(TSText(b)))->GetasMeasure()->Value();
              if (span != expected && wrong.empty())
                wrong = TSText(a) + " - " + TSText(b) + " = " + std::to_string(span) + " s, not " +
                        std::to_string(expected);
            }
          EXPECT_EQ(wrong, "") << zone.Zone << " " << TSText(midnight);
        }
  }
  TScopedTimeZone berlin("Europe/Berlin");
  EXPECT_EQ(TS("202403310300")->_MINUS_(TS("202403310100"))->GetasString(), "3600 s");
  EXPECT_EQ(TS("202410270400")->_MINUS_(TS("202410270100"))->GetasString(), "14400 s");
}

// The zone's offset in hours at a UTC instant: summer time from the instant the clocks go forward
// (the skipped hour's start in standard time) to the instant they go back (the doubled hour's end
// in summer time).
int OffsetAtUTC(const TZoneRules& zone, TClock utc) {
  const year y = year_month_day{floor<days>(utc)}.year();
  const TClock forward = sys_days{zone.Forward(y)} + hours{zone.ForwardHour - zone.StandardHours};
  const TClock back = sys_days{zone.Back(y)} + hours{zone.BackHour - zone.StandardHours};
  const bool summer = zone.SouthernSummer ? (utc < back || utc >= forward) : (utc >= forward && utc < back);
  return zone.StandardHours + (summer ? 1 : 0);
}

// A local time of the zone (not in the skipped or the doubled hour) as its UTC instant.
TClock UTCOf(const TZoneRules& zone, TClock local) {
  return local - hours{*OffsetAt(zone, local)};
}

// What the clock reads at a UTC instant.
TClock ClockAt(const TZoneRules& zone, TClock utc) {
  return utc + hours{OffsetAtUTC(zone, utc)};
}

// A stamp with a time plus or minus a duration is that elapsed time later or earlier, across the
// nights the clocks change too: on Sydney's spring night 01:00 + 2 h reads 04:00, and 09:00 + 1 d
// on the autumn night reads 08:00 the next day. What the clock reads is the zone's law's; the
// result read back, less the duration, is where it started, and minus the start is the duration,
// also where it lands in the doubled hour.
TEST_F(IsoTS, DurationsAreElapsedTimeAcrossTheSummerTimeChange) {
  struct TDuration {
    double amount;
    const char* unit;
    minutes elapsed;
  };
  const TDuration durations[] = {{30, "min", minutes{30}}, {1, "h", hours{1}}, {1.5, "h", minutes{90}},
                                 {2, "h", hours{2}},        {3, "h", hours{3}}, {1, "d", hours{24}},
                                 {7200, "s", hours{2}}};
  for (const TZoneRules& zone : kZones) {
    TScopedTimeZone scoped(zone.Zone);
    for (int y = 2019; y <= 2023; ++y)
      for (const year_month_day night : {zone.Forward(year{y}), zone.Back(year{y})}) {
        std::string wrong;
        auto check = [&](bool ok, const std::string& what) {
          if (!ok && wrong.empty()) wrong = what;
        };
        const TClock midnight = sys_days{night};
        for (TClock start = midnight - hours{26}; start <= midnight + hours{6}; start += minutes{30}) {
          if (!OffsetAt(zone, start)) continue;
          const TRef<ITS> t = TS(TSText(start));
          TRef<ITS> previous;
          for (const TDuration& d : durations)
            for (const bool later : {true, false}) {
              const TRef<IPQ> span = Duration(d.amount, d.unit);
              const TRef<ITS> moved = later ? t->_PLUS_(span) : t->_MINUS_(span);
              const TClock instant = UTCOf(zone, start) + (later ? d.elapsed : -d.elapsed);
              const std::string what = TSText(start) + (later ? " + " : " - ") + std::to_string(d.amount) + " " + d.unit;
              check(moved->GetasString() == TSText(ClockAt(zone, instant)) + "00.000",
                    what + " reads " + moved->GetasString());
              const double elapsed = static_cast<double>(duration_cast<std::chrono::seconds>(d.elapsed).count());
              check(SecondsOf(moved->_MINUS_(t)->GetasMeasure()) == (later ? elapsed : -elapsed),
                    what + ", minus the start, is not the duration");
              const TRef<ITS> back = later ? moved->_MINUS_(span) : moved->_PLUS_(span);
              check(back->GetasString() == TSText(start) + "00.000" && Read(TSText(start))->Compare(back) == 0,
                    what + " and back reads " + back->GetasString());
              check(dynamic_cast<TTS*>(moved.get())->Compare(t) == (later ? 1 : -1), what + " is not later");
            }
          // Two hours later is an hour later than one hour later, also when both read alike.
          const TRef<ITS> one = t->_PLUS_(Duration(1, "h")), two = t->_PLUS_(Duration(2, "h"));
          check(IsBoolean(one->_LT_(two), true) && SecondsOf(two->_MINUS_(one)->GetasMeasure()) == 3600,
                TSText(start) + ": +1 h is not an hour before +2 h");
        }
        EXPECT_EQ(wrong, "") << zone.Zone << " " << TSText(midnight);
      }
  }
  TScopedTimeZone sydney("Australia/Sydney");
  EXPECT_EQ(TS("202010040100")->_PLUS_(Duration(2, "h"))->GetasString(), "20201004040000.000");
  EXPECT_EQ(TS("202104030900")->_PLUS_(Duration(1, "d"))->GetasString(), "20210404080000.000");
  const TRef<ITS> t = TS("202104040100");
  EXPECT_EQ(t->_PLUS_(Duration(2, "h"))->_MINUS_(t)->GetasString(), "7200 s");
  // A zone keeps one offset: its clock moves by the duration itself.
  EXPECT_EQ(TS("202010040100+1000")->_PLUS_(Duration(2, "h"))->GetasString(), "20201004030000.000+1000");
}

// Around 1899-12-30, the day the seconds count from, stamps with a time measure and move by their
// clock times: the days before it count their time of day forward like every other (in 1899
// neither zone changed its clocks).
TEST_F(IsoTS, DurationsAroundTheFirstDayOfTheCount) {
  for (const char* name : {"UTC", "Australia/Sydney"}) {
    TScopedTimeZone scoped(name);
    const TClock origin = sys_days{year{1899} / December / 30};
    std::string wrong;
    for (TClock a = origin - days{3}; a <= origin + days{3}; a += hours{5})
      for (TClock b = origin - days{3}; b <= origin + days{3}; b += hours{7}) {
        const double expected = static_cast<double>(duration_cast<seconds>(a - b).count());
        const double span = SecondsOf(TS(TSText(a))->_MINUS_(TS(TSText(b)))->GetasMeasure());
        const std::string moved = TS(TSText(b))->_PLUS_(Duration(expected, "s"))->GetasString();
        if ((span != expected || moved != TSText(a) + "00.000") && wrong.empty())
          wrong = TSText(a) + " - " + TSText(b) + " = " + std::to_string(span) + " s; moved " + moved;
      }
    EXPECT_EQ(wrong, "") << name;
    EXPECT_EQ(TS("18991230")->_MINUS_(TS("189912290600"))->GetasString(), "64800 s") << name;
  }
}

// A date alone is local midnight of its date: whole days move the date, two dates are their
// calendar days apart (86,400 s a day), and any other duration, or a difference with a stamp
// that has a time, is elapsed time from that midnight. Every day of 2000 to 2030, against the
// calendar and the zone's law.
TEST_F(IsoTS, DatesAloneCountCalendarDays) {
  auto dateText = [](sys_days day) { return TSText(TClock{day}).substr(0, 8); };
  for (const TZoneRules& zone : kZones) {
    TScopedTimeZone scoped(zone.Zone);
    std::string wrong;
    auto check = [&](bool ok, const std::string& what) {
      if (!ok && wrong.empty()) wrong = what;
    };
    const sys_days first = sys_days{year{2000} / January / 1}, last = sys_days{year{2030} / December / 31};
    for (sys_days day = first; day <= last; day += days{1}) {
      const std::string text = dateText(day);
      const TRef<ITS> date = TS(text);
      check(SecondsOf(TS(dateText(day + days{1}))->_MINUS_(date)->GetasMeasure()) == 86400,
            dateText(day + days{1}) + " - " + text);
      const TRef<ITS> tomorrow = date->_PLUS_(Duration(1, "d"));
      check(tomorrow->GetasString() == dateText(day + days{1}) && tomorrow->precision()->GetasInt64() == 8,
            text + " + 1 d reads " + tomorrow->GetasString());
      if (weekday{day} == Sunday) {
        check(SecondsOf(TS(dateText(day + days{7}))->_MINUS_(date)->GetasMeasure()) == 7 * 86400.0,
              "a week from " + text);
        check(date->_MINUS_(Duration(24, "h"))->GetasString() == dateText(day - days{1}), text + " - 24 h");
        check(SecondsOf(tomorrow->_MINUS_(date)->GetasMeasure()) == 86400, text + " + 1 d - itself");
      }
      // Around the changes the zone's law knows: a stamp with a time at the next midnight is the
      // elapsed time from this one (23 or 25 hours over a change), and two hours on a date are
      // two hours from its midnight.
      const year y = year_month_day{day}.year();
      const bool nearChange = static_cast<int>(y) >= zone.Since &&
                              (std::chrono::abs(day - sys_days{zone.Forward(y)}) <= days{1} ||
                               std::chrono::abs(day - sys_days{zone.Back(y)}) <= days{1});
      if (!nearChange) continue;
      const TClock here{day}, there{day + days{1}};
      const double elapsed = static_cast<double>(duration_cast<seconds>(UTCOf(zone, there) - UTCOf(zone, here)).count());
      check(SecondsOf(TS(TSText(there))->_MINUS_(date)->GetasMeasure()) == elapsed, TSText(there) + " - " + text);
      const std::string twoHours = date->_PLUS_(Duration(2, "h"))->GetasString();
      check(twoHours == TSText(ClockAt(zone, UTCOf(zone, here) + hours{2})) + "00.000", text + " + 2 h reads " + twoHours);
    }
    EXPECT_EQ(wrong, "") << zone.Zone;
  }
  TScopedTimeZone sydney("Australia/Sydney");
  EXPECT_EQ(TS("20201005")->_MINUS_(TS("20201004"))->GetasString(), "86400 s");
  EXPECT_EQ(TS("202010050000")->_MINUS_(TS("20201004"))->GetasString(), "82800 s");
  EXPECT_EQ(TS("2021")->_MINUS_(TS("2020"))->GetasString(), "31622400 s");  // 366 days
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

// A change of the machine's zone's offset, as the C library reads the zone's data: the instant
// it came (Unix seconds) and the offsets east of UTC before and after it, in seconds.
struct TOffsetChange {
  std::int64_t At;
  long Before;
  long After;
  auto operator<=>(const TOffsetChange&) const = default;
};

long SystemOffsetAt(std::int64_t unixSeconds) {
  const std::time_t instant = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  if (localtime_r(&instant, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

// The zone's changes in a year: day by day, each one found to the second.
std::vector<TOffsetChange> ChangesIn(int inYear) {
  using namespace std::chrono;
  const std::int64_t start = sys_seconds{sys_days{year{inYear} / January / 1}}.time_since_epoch().count();
  const std::int64_t end = sys_seconds{sys_days{year{inYear + 1} / January / 1}}.time_since_epoch().count();
  std::vector<TOffsetChange> changes;
  for (std::int64_t day = start; day < end; day += 86400) {
    std::int64_t low = day, high = day + 86400;
    const long before = SystemOffsetAt(low);
    if (SystemOffsetAt(high) == before) continue;
    while (high - low > 1) {
      const std::int64_t middle = low + (high - low) / 2;
      (SystemOffsetAt(middle) == before ? low : high) = middle;
    }
    changes.push_back({high, before, SystemOffsetAt(high)});
  }
  return changes;
}

// Every zone installed, each once: the files of the zone database (TZif); a link (the same bytes
// under another name) and the "posix" and "right" copies are left out. Empty without the data.
std::vector<std::string> InstalledZones() {
  namespace fs = std::filesystem;
  const fs::path root = "/usr/share/zoneinfo";
  std::set<std::string> seen;
  std::vector<std::string> zones;
  std::error_code error;
  for (fs::recursive_directory_iterator entry(root, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (entry->is_directory() && (name == "posix" || name == "right")) {
      entry.disable_recursion_pending();
      continue;
    }
    if (!entry->is_regular_file()) continue;
    std::ifstream file(entry->path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!bytes.starts_with("TZif") || !seen.insert(bytes).second) continue;
    zones.push_back(entry->path().lexically_relative(root).string());
  }
  std::sort(zones.begin(), zones.end());
  return zones;
}

// A clock time (seconds since 1970 read as if UTC, whole minutes) as a TS text; with "+0000" it
// is the instant.
std::string MinuteText(std::int64_t seconds) {
  using namespace std::chrono;
  return TSText(floor<minutes>(sys_seconds{std::chrono::seconds{seconds}}));
}

// The first fault of the quarter hours from two hours before a change of the machine's zone to
// two hours after it, "" when there is none: each reads as the instant the rule gives it (a clock
// time the change skipped with the offset before it, one it repeated as the earlier instant), is
// written so once moved by nothing, and any two agree with themselves: a < b exactly when
// b - a > 0, b - a is the time between their instants, and a + (b - a) = b.
std::string FirstFaultAround(const std::string& zone, const TOffsetChange& change) {
  // The rule, from the change alone.
  auto instantOf = [&](std::int64_t clock) {
    if (clock - change.Before < change.At) return clock - change.Before;
    if (clock - change.After >= change.At) return clock - change.After;
    return clock - change.Before;  // skipped
  };
  auto clockAt = [&](std::int64_t instant) {
    return instant + (instant < change.At ? change.Before : change.After);
  };
  constexpr std::int64_t kQuarter = 900, kHours = 2 * 3600;
  const std::int64_t earliest = change.At + std::min(change.Before, change.After) - kHours;
  const std::int64_t latest = change.At + std::max(change.Before, change.After) + kHours;
  struct TPoint {
    std::int64_t Instant;
    std::string Text;
    TRef<ITS> Ts;
  };
  std::vector<TPoint> points;
  const TRef<IPQ> nothing = Duration(0, "s");
  for (std::int64_t clock = earliest - (earliest % kQuarter + kQuarter) % kQuarter; clock <= latest;
       clock += kQuarter) {
    const std::string text = MinuteText(clock);
    const std::int64_t instant = instantOf(clock);
    const TRef<ITS> ts = TS(text);
    const std::string what = zone + " " + text;
    if (SecondsOf(ts->_MINUS_(TS(MinuteText(instant) + "+0000"))->GetasMeasure()) != 0)
      return what + " is not the instant " + MinuteText(instant) + " UTC";
    const std::string moved = ts->_PLUS_(nothing)->GetasString();
    if (moved != MinuteText(clockAt(instant)) + "00.000") return what + " + 0 s reads " + moved;
    points.push_back({instant, text, ts});
  }
  // Each pair once, in both orders.
  for (std::size_t first = 0; first < points.size(); ++first)
    for (std::size_t second = first; second < points.size(); ++second) {
      const TPoint& a = points[first];
      const TPoint& b = points[second];
      const std::string what = zone + " " + a.Text + " and " + b.Text;
      const TRef<IPQ> span = b.Ts->_MINUS_(a.Ts);
      const double seconds = SecondsOf(span->GetasMeasure());
      if (seconds != static_cast<double>(b.Instant - a.Instant))
        return what + ": b - a = " + std::to_string(seconds) + " s";
      if (!IsBoolean(a.Ts->_LT_(b.Ts), seconds > 0)) return what + ": a < b is not b - a > 0";
      if (!IsBoolean(b.Ts->_LT_(a.Ts), seconds < 0)) return what + ": b < a is not b - a < 0";
      const TRef<ITS> reached = a.Ts->_PLUS_(span);
      if (reached->equals(b.Ts).get() != TBL::BooleanValue(true).get())
        return what + ": a + (b - a) reads " + reached->GetasString();
      const TRef<ITS> back = b.Ts->_MINUS_(span);
      if (back->equals(a.Ts).get() != TBL::BooleanValue(true).get())
        return what + ": b - (b - a) reads " + back->GetasString();
    }
  return "";
}

// Every zone installed, around every change of its clocks in 2020 (FirstFaultAround).
// Zones whose changes are the same instants and offsets are swept once. Each zone is read in a
// child process of its own: the C library keeps the names of every zone it has read and searches
// them on each conversion, which would slow the later zones many times over.
TEST_F(IsoTS, EveryQuarterHourOfEveryChangeNightIsOneInstant) {
  const std::vector<std::string> zones = InstalledZones();
  if (zones.empty()) GTEST_SKIP() << "no time-zone data installed";
  std::set<TOffsetChange> swept;
  std::string wrong;
  for (const std::string& zone : zones) {
    // The child answers one line per change, "At Before After", then the first fault, if any.
    const std::string answer = InForkedChild([&] {
      TScopedTimeZone scoped(zone.c_str());
      std::string lines;
      for (const TOffsetChange& change : ChangesIn(2020)) {
        lines += std::to_string(change.At) + " " + std::to_string(change.Before) + " " +
                 std::to_string(change.After) + "\n";
        if (swept.contains(change)) continue;
        const std::string fault = FirstFaultAround(zone, change);
        if (!fault.empty()) return lines + fault;
      }
      return lines;
    });
    std::istringstream lines(answer);
    for (std::string line; std::getline(lines, line);) {
      TOffsetChange change{};
      std::istringstream fields(line);
      if (fields >> change.At >> change.Before >> change.After && fields.eof())
        swept.insert(change);
      else if (wrong.empty())
        wrong = line;
    }
  }
  EXPECT_FALSE(swept.empty());
  EXPECT_EQ(wrong, "");

  // Sydney's spring night of 2020, when 02:00 became 03:00 (16:00 UTC).
  TScopedTimeZone sydney("Australia/Sydney");
  struct Case {
    const char* a;
    const char* b;
    double seconds;  // a - b
  };
  const Case cases[] = {
      {"202010040230", "202010040159", 1860},
      {"202010040230", "202010040300", 1800},
      {"202010040230", "202010040330", 0},
      {"202010040230", "202010031630+0000", 0},
      {"202010040200", "202010040300", 0},
      {"202010040259", "202010040100", 7140},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " - " + c.b);
    const TRef<ITS> a = TS(c.a), b = TS(c.b);
    EXPECT_EQ(SecondsOf(a->_MINUS_(b)->GetasMeasure()), c.seconds);
    EXPECT_TRUE(IsBoolean(a->_GT_(b), c.seconds > 0));
    EXPECT_TRUE(IsBoolean(b->_LT_(a), c.seconds > 0));
    EXPECT_EQ(a->equals(b).get(), TBL::BooleanValue(c.seconds == 0).get());
  }
  // The text read keeps its clock time; the instant it stands for reads on from 03:30.
  EXPECT_EQ(TS("202010040230")->GetasString(), "202010040230");
  EXPECT_EQ(TS("202010040230")->_PLUS_(Duration(1, "min"))->GetasString(), "20201004033100.000");
  EXPECT_EQ(TS("202010040230")->_MINUS_(Duration(31, "min"))->GetasString(), "20201004015900.000");
}

}  // namespace
}  // namespace halyard
