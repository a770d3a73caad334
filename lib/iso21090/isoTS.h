// TS, the ISO point in time: its clock time held as seconds since 1899-12-30 00:00 (unit "s" of
// the units engine), the zone offset that clock time is in when the text gave one, the precision
// it is known to (digits and letter) and its compact text form YYYY[MM[DD[HH[MM[SS[.mmm]]]]]][+/-ZZZZ].
// A point in time with a zone is an instant: it compares, orders and measures durations in UTC.
// One without a zone is the machine's local time, turned into UTC with the machine's zone (the
// offset in force then; in the hour a change skips, the offset before the change) when it is
// compared or measured. Included by
// iso21090/iso_21090_datatypesImpl.h, after QTY; included on its own, it brings that header in
// first (whose own include of this one is then passed over), so that QTY stands before TS. An
// include guard rather than "#pragma once": the guard holds also where this file is the one
// being compiled, which a pragma does not.
#ifndef HALYARD_ISO21090_ISOTS_H
#define HALYARD_ISO21090_ISOTS_H

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/AtomicRef.h"
#include "core/DateUtils.h"
#ifndef HALYARD_ISO21090_DATATYPES_IMPL_H
#include "iso21090/isoStringField.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/OCLText.h"
#endif

namespace halyard {

// Messages of reading and writing the text form and of the operations.
inline constexpr const char* kTSNotEnoughDigits = "string -> TS: not enough digits component (%s)";
// Text after the date-time that is no zone offset ("2020-03-04"), or a zone after a year or a
// month alone ("2020-0304").
inline constexpr const char* kTSNotADateTime = "string -> TS: not an HL7 date-time (%s)";
// A zone offset past +/-14:00 or with 60 minutes or more ("+2500", "+0960").
inline constexpr const char* kTSBadZone = "string -> TS: time zone offset out of range (%s)";
// The widest zone offsets there are, in minutes east of UTC.
inline constexpr int kTSMaxZoneMinutes = 14 * 60;
inline constexpr const char* kTSBadPrecision = "bad TS precision %d";
inline constexpr const char* kTSValueNegative = "TS conversion error: value is negative.";
inline constexpr const char* kTSValueTooLarge = "TS conversion error: value is too large.";
inline constexpr const char* kTSToInterval = "TS.toInterval not implemented yet.";
inline constexpr const char* kTSLtIncompatible = "TS.LT(QTY) - incompatible types";
inline constexpr const char* kTSLeIncompatible = "TS.LE(QTY) incompatible types";
inline constexpr const char* kTSGeIncompatible = "TS.GE(QTY) incompatible types";
inline constexpr const char* kTSGtIncompatible = "TS.GT(QTY) incompatible types";
// The words of the factory's TS for the current instant and for today at 00:00 (exact case).
inline constexpr const char* kTSNowText = "now";
inline constexpr const char* kTSTodayText = "today";
inline constexpr const char* kTSSecondUnits = "s";
inline constexpr const char* kTSDayUnits = "d";
// The longest text read: "YYYYMMDDHHMMSS.ffff+zzzz"; a longer (trimmed) text is refused.
inline constexpr std::size_t kTSMaxText = 24;

class TTS : public TTSGen<TQTY, TTS> {
 public:
  using TQTY::_MINUS_;
  using TQTY::_PLUS_;
  using TANY::equals;

  // Digits 20, letter 's', no value.
  TTS();

  // Keeps `value` (the very object) and reads its text.
  static TRef<TTS> CreateValued(const TRef<IOCLString>& value);
  // The date-time as the instant, then the precision (`Setdigits`).
  static TRef<TTS> CreateValued(TDateTime dateTime, std::int32_t precision);
  // The measure converted to seconds; a unit that is not a time raises the units' conversion
  // error. No measure gives a point in time without value.
  static TRef<TTS> CreateValued(const TRef<IGelloMeasure>& measure);
  // The text in a new OCL string.
  static TRef<TTS> CreateValued(const std::string& text);
  // Only the null flavour `code`: no measure, no value string, digits 0, no letter.
  static TRef<TTS> CreateNullFlavor(const std::string& code);
  // The current local date and time, digits 20; today's local date at 00:00, digits 14.
  static TRef<TTS> CreateNow();
  static TRef<TTS> CreateToday();
  // The factory's TS of a text: "now", "today", otherwise the text read (CreateValued, which
  // raises for a text it refuses); "NI" without a text.
  static TRef<TTS> CreateFromText(const TRef<IOCLString>& text);

  // Seconds / 86400 (a date-time serial); 0 without a measure.
  double GetasDateTime() override;
  TRef<IOCLString> Getvalue() override;
  // The measure, first re-reading the value string when it was changed in place since it was
  // read: the reading of the new text (measure, precision, zone) takes the old one's place at
  // once, and a thread answered the old measure before reads it unchanged.
  TRef<IGelloMeasure> GetasMeasure() override;
  TRef<IOCLInteger> precision() override;
  // The instant of the date-time serial, in local time (no zone); the letter becomes 's' after
  // the text is written.
  void SetasDateTime(double value) override;
  // Keeps `value` and reads its text; no value clears the measure.
  void Setvalue(const TRef<IOCLString>& value) override;
  // As Setvalue with a String of `text`, made when the value is first read.
  void SetvalueText(std::string_view text);
  // Keeps `value` unchanged as the clock time in this point in time's zone and writes its text
  // form into the value string (a new one when there is none); no measure clears the value string.
  void SetasMeasure(const TRef<IGelloMeasure>& value);
  std::int32_t Getdigits() const { return Held()->Digits; }
  // The precision letter follows: 4 Y, 6 L, 8 D, 10 H, 12 M, 14 S, 15 to 20 s; another count
  // raises "bad TS precision %d" and is kept.
  void Setdigits(std::int32_t value);
  char16_t Gethl7precision() const { return Held()->Letter; }
  // The zone offset as read ("+1000", "-0330"), empty for local time; in minutes east of UTC.
  std::string GetZone() const { return std::string(Held()->Zone.View()); }
  int GetZoneMinutes() const { return Held()->ZoneMinutes; }
  // The offset east of UTC, in seconds, of a local clock time that arithmetic reached in the hour
  // a clock change repeats (which of the two readings it is); none otherwise, and none once the
  // time is set or read again.
  std::optional<int> GetLocalOffset() const { return Held()->LocalOffset; }
  // A year, a month or a day alone (letter Y, L or D).
  bool DateOnly() const { return Held()->DateOnly(); }

  // Reads YYYY[MM[DD[HH[MM[SS[.ffff]]]]]][+/-ZZZZ] after trimming; a zone may follow a date or a
  // date and time, and is kept. An empty text clears the measure. Raises "string -> TS: not
  // enough digits component (%s)" for a part short of digits or a text over kTSMaxText characters,
  // "string -> TS: not an HL7 date-time (%s)" for anything else after the parts, "string -> TS:
  // time zone offset out of range (%s)" for a zone past +/-14:00 or of 60 minutes or more, and
  // "Invalid argument to date encode" for an impossible date; a refused text leaves the measure,
  // the zone and the value string as they were.
  void SetasString(const std::string& value) override;
  // The text of the precision letter, then the zone when there is one and the day is written;
  // empty without a measure.
  std::string GetasString() override;

  // Durations (PQ of a time unit) added or taken away, in the same zone: a point in time with a
  // time moves by that elapsed time, across a clock change too, with digits 20; a date alone
  // (a year, month or day) is local midnight of that date: whole days move the date (digits 8),
  // any other duration is elapsed time from that midnight (digits 20). Any failure answers a TS
  // with null flavour "NI".
  TRef<ITS> _PLUS_(const TRef<IPQ>& other) override;
  TRef<ITS> _MINUS_(const TRef<IPQ>& other) override;
  // The duration from other to this in seconds: two dates alone in one zone are their calendar
  // days apart (86,400 s each); otherwise the elapsed time between the instants (local times in
  // the machine's zone). "NI" when either has no instant.
  TRef<IPQ> _MINUS_(const TRef<ITS>& other) override;
  // One of the two (this on a tie).
  TRef<ITS> min(const TRef<ITS>& other) override;
  TRef<ITS> max(const TRef<ITS>& other) override;
  // Raises "TS.toInterval not implemented yet.".
  TRef<IIVL_TS> toInterval() override;
  // The instant as a PQ of seconds; "NI" without one.
  TRef<IPQ> toPQ() override;
  TRef<IOCLBoolean> _LT_(const TRef<ITS>& other) override;
  TRef<IOCLBoolean> _LE_(const TRef<ITS>& other) override;
  TRef<IOCLBoolean> _GE_(const TRef<ITS>& other) override;
  TRef<IOCLBoolean> _GT_(const TRef<ITS>& other) override;
  // The QTY forms take a TS only ("TS.LT(QTY) - incompatible types" ...).
  TRef<IOCLBoolean> _LT_(const TRef<IQTY>& other) override;
  TRef<IOCLBoolean> _LE_(const TRef<IQTY>& other) override;
  TRef<IOCLBoolean> _GE_(const TRef<IQTY>& other) override;
  TRef<IOCLBoolean> _GT_(const TRef<IQTY>& other) override;
  TRef<IBL> equals(const TRef<ITS>& other) override;
  // Equal instants (precision plays no part); earlier.
  bool isEqual(const TRef<IOCLAny>& other) override;
  bool _LessThan(const TRef<IOCLAny>& other) override;

  // -1, 0 or +1 of the instants; a point in time without value sorts before every valued one
  // and a missing other counts as one without value. Two dates alone in one zone compare their
  // dates; otherwise both are taken to UTC (local times with the machine's zone), so the order is
  // always the sign of the difference (_MINUS_).
  int Compare(const TRef<ITS>& other);

 protected:
  // The value's getter reads its field as a generated getter does: it is lent so too.
  TOCLAny::TFieldLender FieldLender(const TNativeInterfaceDesc& desc, int getter) override;

 private:
  // The count of a reading, which a copy starts afresh.
  struct TReadingCount {
    std::atomic<std::int32_t> Value{0};
    TReadingCount() noexcept = default;
    TReadingCount(const TReadingCount&) noexcept {}
    TReadingCount& operator=(const TReadingCount&) noexcept { return *this; }
  };
  // What the value string reads as: the clock time (seconds), the precision, the zone, and the
  // offset arithmetic left a local time with. A reading other threads may hold is never changed:
  // a change is a copy put in its place (Change).
  struct TReading {
    TRef<IGelloMeasure> Measure;
    std::int32_t Digits = 20;
    char16_t Letter = u's';
    TOCLText Zone;
    int ZoneMinutes = 0;
    std::optional<int> LocalOffset;

    bool DateOnly() const { return Letter == u'Y' || Letter == u'L' || Letter == u'D'; }
    std::int32_t _AddRef() noexcept { return Count.Value.fetch_add(1, std::memory_order_relaxed) + 1; }
    std::int32_t _Release() noexcept {
      const std::int32_t left = Count.Value.fetch_sub(1, std::memory_order_acq_rel) - 1;
      if (left == 0) delete this;
      return left;
    }
    TReadingCount Count;
  };

  // The reading held: a new point in time's (digits 20, letter 's', nothing else) until one is
  // put in.
  TRef<TReading> Held() const;
  // The reading held after the value string, when changed in place since it was read, is read
  // into a new one.
  TRef<TReading> Current();
  // Puts in a copy of the reading held as `change` leaves it, while the slot is held, and
  // answers it; `due`, run first and also while the slot is held, answers whether to change at
  // all (the held reading is answered when not). A change that runs out of memory puts nothing
  // in (`noMemory` is called, still while the slot is held); one that raises anything else puts
  // the copy in as it was left (what a refused text leaves, the part read so far), and the
  // exception goes on to the caller.
  template <class TChange, class TDue, class TNoMemory>
  TRef<TReading> Change(TChange&& change, TDue&& due, TNoMemory&& noMemory);
  template <class TChange>
  TRef<TReading> Change(TChange&& change) {
    return Change(change, [] { return true; }, [] {});
  }
  // The text form read into `reading` (SetasString).
  static void ReadText(TReading& reading, const std::string& value);
  // `value` put in as the measure after `before` changes the reading (the local offset goes),
  // the text form at that reading's precision and zone written into the value string; `after`
  // changes the reading once the text is made. No measure clears the value string.
  template <class TBefore, class TAfter>
  void PutMeasure(const TRef<IGelloMeasure>& value, TBefore&& before, TAfter&& after);
  // The text form of `measure` at the reading's precision and in its zone.
  static std::string TextOf(const TReading& reading, IGelloMeasure* measure);
  // The reading of `other` (its own when it is a TTS, else its measure alone, with no zone) and
  // whether it is a TTS's.
  static std::pair<TRef<TReading>, bool> ReadingOf(ITS* other);
  // A new point in time of `measure` (converted to seconds) in the zone of `zone`, with those
  // digits and that local offset.
  static TRef<TTS> InZone(const TReading& zone, const TRef<IGelloMeasure>& measure,
                          std::int32_t digits, std::optional<int> localOffset = std::nullopt);
  // What a comparison and a difference take of two readings (`theirs` of a TTS or not): two dates
  // alone in one zone as their clock times, otherwise the instants in UTC.
  static std::pair<TRef<IGelloMeasure>, TRef<IGelloMeasure>> Aligned(const TReading& mine,
                                                                     const TReading& theirs,
                                                                     bool theirsIsTS);
  // The point in time of reading `mine` moved later or earlier by `duration`.
  static TRef<TTS> Moved(const TReading& mine, const TRef<IGelloMeasure>& duration, bool earlier);

  TAtomicRef<TReading> FReading;
  TIsoStringField Fvalue;
  // A reading of the value string changed in place that ran out of memory: the next read tries
  // again, the String's own flag being cleared.
  std::atomic<bool> FRereadDue{false};
};

}  // namespace halyard

#endif  // HALYARD_ISO21090_ISOTS_H
