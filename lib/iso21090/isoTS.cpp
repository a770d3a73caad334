// The behaviour of TS: reading and writing the text form, keeping the value string and the
// measure in step, comparisons and arithmetic over the units engine.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>

#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "iso21090/isoCast.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/OCLExceptions.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLImpl.h"
#include "rtti/model/RTTITypes.h"
#include "util/ebTimeZone.h"

namespace halyard {

namespace {

constexpr int kNewTSDigits = 20;
constexpr int kTodayDigits = 14;
constexpr int kDateDigits = 8;
constexpr double kSecondsPerDay = 86400.0;
constexpr std::int64_t kMSecsPerDay = 86400000;

TRef<IGelloMeasureUnits> SecondUnits() {
  return GetUnitsByName(kTSSecondUnits);
}
TRef<IGelloMeasureUnits> DayUnits() {
  return GetUnitsByName(kTSDayUnits);
}

TRef<ITS> NullTS() {
  return TRef<ITS>(TTS::CreateNullFlavor(kNullFlavorNI).get());
}

// "NI" made by a failure carries its message; a limit's (a year past the calendar) makes it a
// failed value (OCLValueFailed), told apart from a value the record lacks.
template <class T>
TRef<T> NullWithFailure(const std::exception& error) {
  TRef<T> made = T::CreateNullFlavor(kNullFlavorNI);
  const auto* own = dynamic_cast<const Exception*>(&error);
  const std::string message = own ? own->Message() : std::string(error.what());
  if (OCLLimitRaised(error))
    made->AddFailure(message);
  else
    made->AddException(message);
  return made;
}

TRef<ITS> FailedTS(const std::exception& error) { return TRef<ITS>(NullWithFailure<TTS>(error).get()); }

TRef<IPQ> NullDuration() {
  return TRef<IPQ>(TPQ::CreateNullFlavor(kNullFlavorNI).get());
}

// The precision letter of a digit count, 0 for a count without one.
char16_t LetterOf(std::int32_t digits) {
  switch (digits) {
    case 4: return u'Y';
    case 6: return u'L';
    case 8: return u'D';
    case 10: return u'H';
    case 12: return u'M';
    case 14: return u'S';
    default: return digits >= 15 && digits <= 20 ? u's' : 0;
  }
}

// How many of the parts year, month, day, hour, minute, second, millisecond the letter writes;
// 0 for a letter that is none of the seven.
int PartsOf(char16_t letter) {
  switch (letter) {
    case u'Y': return 1;
    case u'L': return 2;
    case u'D': return 3;
    case u'H': return 4;
    case u'M': return 5;
    case u'S': return 6;
    case u's': return 7;
    default: return 0;
  }
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if (a % b != 0 && (a < 0) != (b < 0)) --q;
  return q;
}

// The first and the day after the last day the calendar writes (0001-01-01, 10000-01-01), as
// milliseconds since 1899-12-30 00:00.
double FirstWrittenMSecs() {
  return EncodeDate(1, 1, 1) * static_cast<double>(kMSecsPerDay);
}
double EndWrittenMSecs() {
  return (EncodeDate(9999, 12, 31) + 1) * static_cast<double>(kMSecsPerDay);
}

// Seconds since 1899-12-30 00:00, counted straight on also before it, as the date-time serial
// the time-zone routines take (whose days before it count their time of day forward: -1.25 is
// 1899-12-29 06:00, -64800 s). The machine's zone is known over the calendar's years; beyond
// them the nearest day's offset holds.
TDateTime SerialOfSeconds(double seconds) {
  const double within = std::clamp(seconds, EncodeDate(1, 1, 2) * kSecondsPerDay,
                                   EncodeDate(9999, 12, 30) * kSecondsPerDay);
  return UnixMsToDateTime(static_cast<std::int64_t>(std::nearbyint(within * 1000.0)) +
                          DateTimeToUnixMs(0.0));
}

// The machine's offset east of UTC, in seconds, in force at a local clock time (LocalTimeToUTC:
// in the hour a clock change repeats the earlier instant's, in the hour it skips the one before
// the change).
double LocalOffsetSeconds(double seconds) {
  if (!std::isfinite(seconds)) return 0;
  const TDateTime local = SerialOfSeconds(seconds);
  const std::int64_t offsetMs = DateTimeToUnixMs(local) - DateTimeToUnixMs(LocalTimeToUTC(local));
  return std::nearbyint(static_cast<double>(offsetMs) / 1000.0);
}

// The clock time of `measure` as the instant in UTC, in seconds and exactly: less the zone offset
// `zone` (minutes, when there is one), or, for local time, less the offset arithmetic left it
// with, else less the machine's offset in force then.
TRef<IGelloMeasure> UTCInstant(IGelloMeasure* measure, std::optional<int> zone,
                               std::optional<int> localOffset) {
  TRef<IGelloMeasure> clock = measure->Convert(SecondUnits().get());
  double offset = 0;
  if (zone)
    offset = *zone * 60.0;
  else if (localOffset)
    offset = *localOffset;
  else
    offset = LocalOffsetSeconds(clock->Value());
  return clock->OperatorMinus(offset);
}

TRef<IGelloMeasure> Seconds(double value) {
  return NewGelloMeasure(value, SecondUnits().get());
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// Construction

TTS::TTS() = default;

TRef<TTS::TReading> TTS::Held() const {
  if (TRef<TReading> held = FReading.Load()) return held;
  // A new point in time's, held for good.
  static TReading* const unset = [] {
    auto* made = new TReading;
    made->_AddRef();
    return made;
  }();
  return TRef<TReading>(unset);
}

template <class TChange, class TDue, class TNoMemory>
TRef<TTS::TReading> TTS::Change(TChange&& change, TDue&& due, TNoMemory&& noMemory) {
  std::exception_ptr raised;
  TRef<TReading> changed = FReading.LoadChanged([&](TReading* held) -> TRef<TReading> {
    if (!due()) return nullptr;
    TRef<TReading> made;
    try {
      made = TRef<TReading>(held ? new TReading(*held) : new TReading);
      change(*made);
      return made;
    } catch (const std::bad_alloc&) {
      raised = std::current_exception();
      noMemory();
      return nullptr;
    } catch (...) {
      raised = std::current_exception();
      return made;
    }
  });
  if (raised) std::rethrow_exception(raised);
  return changed ? changed : Held();
}

TRef<TTS> TTS::CreateValued(const TRef<IOCLString>& value) {
  auto made = MakeRef<TTS>();
  made->Setvalue(value);
  return made;
}

TRef<TTS> TTS::CreateValued(TDateTime dateTime, std::int32_t precision) {
  auto made = MakeRef<TTS>();
  made->SetasDateTime(dateTime);
  made->Setdigits(precision);
  return made;
}

TRef<TTS> TTS::CreateValued(const TRef<IGelloMeasure>& measure) {
  auto made = MakeRef<TTS>();
  if (measure) made->SetasMeasure(measure->Convert(SecondUnits().get()));
  return made;
}

TRef<TTS> TTS::CreateValued(const std::string& text) {
  auto made = MakeRef<TTS>();
  made->SetvalueText(text);
  return made;
}

TRef<TTS> TTS::CreateNullFlavor(const std::string& code) {
  TRef<TTS> made = CreateNullFlavorOf<TTS>(code);
  made->Change([](TReading& reading) {
    reading.Digits = 0;
    reading.Letter = 0;
  });
  return made;
}

TRef<TTS> TTS::InZone(const TReading& zone, const TRef<IGelloMeasure>& measure,
                      std::int32_t digits, std::optional<int> localOffset) {
  const char16_t letter = LetterOf(digits);
  if (!letter) throw EQDException(kTSBadPrecision, {digits});
  auto made = MakeRef<TTS>();
  made->PutMeasure(
      measure->Convert(SecondUnits().get()),
      [&](TReading& reading) {
        reading.Zone = zone.Zone;
        reading.ZoneMinutes = zone.ZoneMinutes;
        reading.Digits = digits;
        reading.Letter = letter;
      },
      [&](TReading& reading) { reading.LocalOffset = localOffset; });
  return made;
}

// A stamp and a duration are both seconds: a stamp with a time moves by the elapsed time, across
// a clock change too (Sydney's spring night: 01:00 + 2 h is 04:00). A date alone is local
// midnight of that date: whole days move the date, any other duration is elapsed time from that
// midnight.
TRef<TTS> TTS::Moved(const TReading& mine, const TRef<IGelloMeasure>& duration, bool earlier) {
  if (mine.DateOnly()) {
    if (const std::optional<std::int64_t> days = WholeCountOf(duration.get(), DayUnits().get())) {
      const double step = static_cast<double>(*days) * kSecondsPerDay;
      const double clock = mine.Measure->Convert(SecondUnits().get())->Value();
      return InZone(mine, Seconds(earlier ? clock - step : clock + step), kDateDigits);
    }
  }
  // A zone keeps one offset: its clock moves by the duration itself.
  if (!mine.Zone.empty()) {
    return InZone(mine,
                  earlier ? mine.Measure->OperatorMinus(duration.get())
                          : mine.Measure->OperatorPlus(duration.get()),
                  kNewTSDigits);
  }
  TRef<IGelloMeasure> utc = UTCInstant(mine.Measure.get(), std::nullopt, mine.LocalOffset);
  TRef<IGelloMeasure> moved =
      earlier ? utc->OperatorMinus(duration.get()) : utc->OperatorPlus(duration.get());
  const double instant = moved->Value();
  if (!std::isfinite(instant)) throw Exception(kTSValueTooLarge);
  const int offset = UTCOffsetAt(SerialOfSeconds(instant));
  TRef<IGelloMeasure> clock = moved->OperatorPlus(static_cast<double>(offset));
  // In the hour a clock change repeats the clock reads alike twice: the result keeps the offset
  // it is at, where reading its clock back would take the other one.
  std::optional<int> kept;
  if (UTCInstant(clock->Convert(SecondUnits().get()).get(), std::nullopt, std::nullopt)
          ->CompareTo(moved.get()) != 0)
    kept = offset;
  return InZone(mine, clock, kNewTSDigits, kept);
}

TRef<TTS> TTS::CreateNow() {
  return CreateValued(Now(), kNewTSDigits);
}

TRef<TTS> TTS::CreateToday() {
  return CreateValued(Date(), kTodayDigits);
}

TRef<TTS> TTS::CreateFromText(const TRef<IOCLString>& text) {
  if (!text) return CreateNullFlavor(kNullFlavorNI);
  const std::string words = text->GetasString();
  if (words == kTSNowText) return CreateNow();
  if (words == kTSTodayText) return CreateToday();
  return CreateValued(text);
}

// ----------------------------------------------------------------------------------------------
// The value string, the measure and the precision

double TTS::GetasDateTime() {
  TRef<IGelloMeasure> measure = GetasMeasure();
  if (!measure) return 0;
  const double seconds = measure->Convert(SecondUnits().get())->Value();
  if (!std::isfinite(seconds)) return seconds / kSecondsPerDay;
  // The measure counts straight on before 1899-12-30; a date-time's days before it count their
  // time of day forward (-1.25 is 1899-12-29 06:00).
  return UnixMsToDateTime(static_cast<std::int64_t>(std::nearbyint(seconds * 1000.0)) +
                          DateTimeToUnixMs(0.0));
}

TRef<IOCLString> TTS::Getvalue() {
  if (!Loaded()) EnsureLoaded();
  return Fvalue;
}

TOCLAny::TFieldLender TTS::FieldLender(const TNativeInterfaceDesc& desc, int getter) {
  if (&desc == &ITSDesc && getter == kITS_Getvalue && typeid(*this) == typeid(TTS))
    return OCLFieldLender<TTS, &TTS::Fvalue>();
  return TTSGen<TQTY, TTS>::FieldLender(desc, getter);
}

TRef<IGelloMeasure> TTS::GetasMeasure() {
  return Current()->Measure;
}

TRef<TTS::TReading> TTS::Current() {
  TRef<TReading> held = Held();
  if (!held->Measure && !Loaded()) {
    EnsureLoaded();
    held = Held();
  }
  // A value held as its text alone has no String a caller could have changed.
  if (!Fvalue || Fvalue.HoldsTextAlone()) return held;
  // The flags are read, and the new reading put in, while the reading is held: a read that
  // follows a change in place sees it even when another read cleared the flag.
  return Change([this](TReading& reading) { ReadText(reading, Fvalue->GetasString()); },
                [this] {
                  const bool due = FRereadDue.exchange(false, std::memory_order_relaxed);
                  return Fvalue->WasModified() || due;
                },
                [this] { FRereadDue.store(true, std::memory_order_relaxed); });
}

TRef<IOCLInteger> TTS::precision() {
  return OCLNewInteger(Getdigits());
}

void TTS::SetasDateTime(double value) {
  const double seconds =
      std::isfinite(value)
          ? static_cast<double>(DateTimeToUnixMs(value) - DateTimeToUnixMs(0.0)) / 1000.0
          : value * kSecondsPerDay;
  // A date-time of the program is local time.
  PutMeasure(
      NewGelloMeasure(seconds, SecondUnits().get()),
      [](TReading& reading) {
        reading.Zone = TOCLText();
        reading.ZoneMinutes = 0;
      },
      [](TReading& reading) { reading.Letter = u's'; });
}

void TTS::Setvalue(const TRef<IOCLString>& value) {
  Fvalue = value;
  FRereadDue.store(false, std::memory_order_relaxed);
  if (value)
    SetasString(value->GetasString());
  else
    Change([](TReading& reading) { reading.Measure = nullptr; });
}

void TTS::SetvalueText(std::string_view text) {
  Fvalue.SetText(text);
  FRereadDue.store(false, std::memory_order_relaxed);
  SetasString(std::string(text));
}

void TTS::SetasMeasure(const TRef<IGelloMeasure>& value) {
  PutMeasure(value, [](TReading&) {}, [](TReading&) {});
}

template <class TBefore, class TAfter>
void TTS::PutMeasure(const TRef<IGelloMeasure>& value, TBefore&& before, TAfter&& after) {
  // The text of the measure given, not one re-read from a value string changed meanwhile.
  std::string text;
  Change([&](TReading& reading) {
    before(reading);
    reading.Measure = value;
    reading.LocalOffset.reset();
    if (value) text = TextOf(reading, value.get());
    after(reading);
  });
  if (!value)
    Fvalue = nullptr;
  else if (Fvalue)
    Fvalue->SetasString(text);
  else
    Fvalue = OCLNewString(text);
}

void TTS::Setdigits(std::int32_t value) {
  const char16_t letter = LetterOf(value);
  Change([&](TReading& reading) {
    reading.Digits = value;
    if (letter) reading.Letter = letter;
  });
  if (!letter) throw EQDException(kTSBadPrecision, {value});
}

// ----------------------------------------------------------------------------------------------
// Text form

void TTS::SetasString(const std::string& value) {
  Change([&](TReading& reading) { ReadText(reading, value); });
}

void TTS::ReadText(TReading& reading, const std::string& value) {
  const std::string text = Trim(value);
  if (text.empty()) {
    reading.Measure = nullptr;
    reading.LocalOffset.reset();
    reading.Zone = TOCLText();
    reading.ZoneMinutes = 0;
    return;
  }
  if (text.size() > kTSMaxText) throw EQDException(kTSNotEnoughDigits, {text.substr(0, kTSMaxText)});
  std::size_t at = 0;
  auto digitNext = [&] { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
  auto part = [&](int width) {
    int result = 0;
    for (int i = 0; i < width; ++i) {
      if (!digitNext()) throw EQDException(kTSNotEnoughDigits, {text});
      result = result * 10 + (text[at++] - '0');
    }
    return result;
  };
  auto reach = [&](char16_t letter, std::int32_t digits) {
    reading.Letter = letter;
    reading.Digits = digits;
  };

  reach(u'Y', 4);
  const int year = part(4);
  int month = 1, day = 1, hour = 0, minute = 0, second = 0, milliSecond = 0;
  if (digitNext()) {
    reach(u'L', 6);
    month = part(2);
    if (digitNext()) {
      reach(u'D', 8);
      day = part(2);
      if (digitNext()) {
        reach(u'H', 10);
        hour = part(2);
        if (digitNext()) {
          reach(u'M', 12);
          minute = part(2);
          if (digitNext()) {
            reach(u'S', 14);
            second = part(2);
            if (at < text.size() && text[at] == '.') {
              reach(u's', 14);
              ++at;
              int fraction = 0, count = 0;
              for (; count < 4 && digitNext(); ++count) {
                fraction = fraction * 10 + (text[at++] - '0');
                ++reading.Digits;
              }
              // Digits past the fourth are below the precision kept.
              while (digitNext()) ++at;
              // Milliseconds: a fourth digit is dropped, missing ones count as zeros.
              static constexpr int kScale[] = {0, 100, 10, 1};
              milliSecond = count == 4 ? fraction / 10 : fraction * kScale[count];
            }
          }
        }
      }
    }
  }
  // Only a zone offset may follow ("+1000"), and only a date or a date and time: after a year or
  // a month alone ("2020-0304") it would be a date written with separators.
  const std::string rest = text.substr(at);
  int zoneMinutes = 0;
  if (!rest.empty()) {
    const bool zone = rest.size() == 5 && (rest[0] == '+' || rest[0] == '-') &&
                      rest.find_first_not_of("0123456789", 1) == std::string::npos;
    if (!zone || reading.Digits < 8) throw EQDException(kTSNotADateTime, {text});
    const int hours = (rest[1] - '0') * 10 + (rest[2] - '0');
    const int minutes = (rest[3] - '0') * 10 + (rest[4] - '0');
    if (minutes >= 60 || hours * 60 + minutes > kTSMaxZoneMinutes)
      throw EQDException(kTSBadZone, {text});
    zoneMinutes = (rest[0] == '-' ? -1 : 1) * (hours * 60 + minutes);
  }
  // An impossible date or time is refused, never moved to a nearby one (month or day 0, hour 24
  // or 25, second 60): the conversion errors of the date and the time.
  const TDateTime date = EncodeDate(year, month, day);
  (void)EncodeTime(hour, minute, second, milliSecond);
  // Counted in whole milliseconds and divided once, so the measure is the decimal the text
  // writes (36001.902 s, not the double that adding its parts rounds to): two texts of one
  // instant in different zones then lie exactly their offsets apart.
  const std::int64_t msecs =
      (static_cast<std::int64_t>(date) * 86400 + hour * 3600 + minute * 60 + second) * 1000 +
      milliSecond;
  TOCLText zone(rest);
  reading.Measure = NewGelloMeasure(static_cast<double>(msecs) / 1000.0, SecondUnits().get());
  reading.Zone = std::move(zone);
  reading.ZoneMinutes = zoneMinutes;
  reading.LocalOffset.reset();
}

std::string TTS::GetasString() {
  if (!Loaded()) EnsureLoaded();
  const TRef<TReading> reading = Current();
  if (!reading->Measure) return std::string();
  return TextOf(*reading, reading->Measure.get());
}

std::string TTS::TextOf(const TReading& reading, IGelloMeasure* measure) {
  const double seconds = measure->Value();
  const int parts = PartsOf(reading.Letter);
  if (!std::isfinite(seconds) || parts == 0) {
    TRef<IGelloMeasureUnits> units = measure->MeasureUnit();
    return RealToString(seconds, false, -1) + " " + (units ? units->ToString() : std::string());
  }
  // The instant to the nearest millisecond, split into its day and the time of that day (before
  // 1899-12-30 too: the day is counted down, the time of day forward).
  const double msecs = std::nearbyint(seconds * 1000.0);
  // The calendar's bounds: a limit.
  if (msecs < FirstWrittenMSecs()) throw EOCLLimitException(kTSValueNegative);
  if (msecs >= EndWrittenMSecs()) throw EOCLLimitException(kTSValueTooLarge);
  const auto total = static_cast<std::int64_t>(msecs);
  const std::int64_t days = FloorDiv(total, kMSecsPerDay);
  std::int64_t time = total - days * kMSecsPerDay;
  int year = 0, month = 0, day = 0;
  DecodeDate(static_cast<double>(days), year, month, day);
  const int milliSecond = static_cast<int>(time % 1000);
  time /= 1000;
  const int values[] = {year, month, day, static_cast<int>(time / 3600),
                        static_cast<int>(time / 60 % 60), static_cast<int>(time % 60), milliSecond};
  static constexpr const char* kFormats[] = {"%04d", "%02d", "%02d", "%02d", "%02d", "%02d", ".%03d"};
  std::string text;
  char buffer[16];
  for (int i = 0; i < parts; ++i) {
    std::snprintf(buffer, sizeof buffer, kFormats[i], values[i]);
    text += buffer;
  }
  // The zone as it was read; a year or a month alone cannot carry one.
  if (parts >= 3) text += reading.Zone.View();
  return text;
}

// ----------------------------------------------------------------------------------------------
// Comparison

std::pair<TRef<TTS::TReading>, bool> TTS::ReadingOf(ITS* other) {
  if (auto* ts = dynamic_cast<TTS*>(other)) return {ts->Current(), true};
  TRef<TReading> reading(new TReading);
  if (other) reading->Measure = other->GetasMeasure();
  return {reading, false};
}

std::pair<TRef<IGelloMeasure>, TRef<IGelloMeasure>> TTS::Aligned(const TReading& mine,
                                                                 const TReading& theirs,
                                                                 bool theirsIsTS) {
  if (theirsIsTS && mine.DateOnly() && theirs.DateOnly() && mine.Zone.View() == theirs.Zone.View())
    return {mine.Measure->Convert(SecondUnits().get()), theirs.Measure->Convert(SecondUnits().get())};
  const auto zoneOf = [](const TReading& reading) {
    return reading.Zone.empty() ? std::nullopt : std::optional<int>(reading.ZoneMinutes);
  };
  // A point in time of another class is a local time of the machine's zone.
  return {UTCInstant(mine.Measure.get(), zoneOf(mine), mine.LocalOffset),
          theirsIsTS ? UTCInstant(theirs.Measure.get(), zoneOf(theirs), theirs.LocalOffset)
                     : UTCInstant(theirs.Measure.get(), std::nullopt, std::nullopt)};
}

int TTS::Compare(const TRef<ITS>& other) {
  const TRef<TReading> mine = Current();
  const auto [theirs, theirsIsTS] = ReadingOf(other.get());
  if (!mine->Measure) return theirs->Measure ? -1 : 0;
  if (!theirs->Measure) return 1;
  const auto [left, right] = Aligned(*mine, *theirs, theirsIsTS);
  return left->CompareTo(right.get());
}

TRef<ITS> TTS::min(const TRef<ITS>& other) {
  return Compare(other) > 0 ? other : TRef<ITS>(this);
}

TRef<ITS> TTS::max(const TRef<ITS>& other) {
  return Compare(other) < 0 ? other : TRef<ITS>(this);
}

#define HALYARD_TS_COMPARE(OP, TEST, MESSAGE)                    \
  TRef<IOCLBoolean> TTS::OP(const TRef<ITS>& other) {            \
    const int c = Compare(other);                                \
    return TOCLBoolean::BooleanValue(TEST);                      \
  }                                                              \
  TRef<IOCLBoolean> TTS::OP(const TRef<IQTY>& other) {           \
    TRef<ITS> ts = IsoQuery<ITS>(other.get());                   \
    if (!ts) throw EOCLException(MESSAGE);                       \
    return OP(ts);                                               \
  }
HALYARD_TS_COMPARE(_LT_, c < 0, kTSLtIncompatible)
HALYARD_TS_COMPARE(_LE_, c <= 0, kTSLeIncompatible)
HALYARD_TS_COMPARE(_GE_, c >= 0, kTSGeIncompatible)
HALYARD_TS_COMPARE(_GT_, c > 0, kTSGtIncompatible)
#undef HALYARD_TS_COMPARE

TRef<IBL> TTS::equals(const TRef<ITS>& other) {
  return TBL::BooleanValue(Compare(other) == 0);
}

bool TTS::isEqual(const TRef<IOCLAny>& other) {
  TRef<ITS> ts = IsoQuery<ITS>(other.get());
  return ts && Compare(ts) == 0;
}

bool TTS::_LessThan(const TRef<IOCLAny>& other) {
  TRef<ITS> ts = IsoQuery<ITS>(other.get());
  return ts && Compare(ts) < 0;
}

// ----------------------------------------------------------------------------------------------
// Arithmetic and conversions

TRef<ITS> TTS::_PLUS_(const TRef<IPQ>& other) {
  try {
    const TRef<TReading> mine = Current();
    TRef<IGelloMeasure> theirs = other ? other->GetasMeasure() : nullptr;
    if (mine->Measure && theirs) return TRef<ITS>(Moved(*mine, theirs, false).get());
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    // Any failure (a duration of another dimension, NaN, a year the text cannot hold) is "NI",
    // with the failure's message.
    return FailedTS(error);
  }
  return NullTS();
}

TRef<ITS> TTS::_MINUS_(const TRef<IPQ>& other) {
  try {
    const TRef<TReading> mine = Current();
    TRef<IGelloMeasure> theirs = other ? other->GetasMeasure() : nullptr;
    if (mine->Measure && theirs) return TRef<ITS>(Moved(*mine, theirs, true).get());
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    // As for _PLUS_.
    return FailedTS(error);
  }
  return NullTS();
}

TRef<IPQ> TTS::_MINUS_(const TRef<ITS>& other) {
  if (!other) return NullDuration();
  try {
    const TRef<TReading> mine = Current();
    const auto [theirs, theirsIsTS] = ReadingOf(other.get());
    if (!mine->Measure || !theirs->Measure) return NullDuration();
    // Two dates alone in one zone are their calendar days apart, 86,400 s each. Otherwise both
    // as instants, also when neither has a zone: local times are this machine's, so on the night
    // the clocks go forward 01:00 to 03:00 is one hour.
    const auto [left, right] = Aligned(*mine, *theirs, theirsIsTS);
    return TRef<IPQ>(TPQ::CreateValued(left->OperatorMinus(right.get())).get());
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    // "NI", with the failure's message.
    return TRef<IPQ>(NullWithFailure<TPQ>(error).get());
  }
  return NullDuration();
}

TRef<IIVL_TS> TTS::toInterval() {
  throw EOCLException(kTSToInterval);
}

TRef<IPQ> TTS::toPQ() {
  TRef<IGelloMeasure> measure = GetasMeasure();
  if (!measure) return NullDuration();
  return TRef<IPQ>(TPQ::CreateValued(measure).get());
}

}  // namespace halyard
