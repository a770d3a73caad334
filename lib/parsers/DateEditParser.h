// The date-entry grammar's parser: a date, or a date and time, as a user types it becomes an HL7
// timestamp (YYYY, YYYYMM, YYYYMMDD or YYYYMMDDHHMM). Day-first numeric dates, month names,
// 12-hour and 24-hour times; no two-digit years.
#pragma once

#include <cstdint>
#include <string>

#include "parsers/ParserBase.h"
#include "parsers/ParsersExceptions.h"
#include "parsers/SSYacc.h"

namespace halyard {

inline constexpr const char* kDateEditLexResource = "DATEEDITLEX";
inline constexpr const char* kDateEditYaccResource = "DATEEDITYACC";
inline constexpr const char* kDateEditLexClass = "DateeditLexClass";
inline constexpr const char* kDateEditYaccClass = "DateeditYaccClass";
// The two checks the grammar cannot make; %s is the text as typed (date) or the time token.
inline constexpr const char* kInvalidDateFormat = "'%s' is not a valid date";
inline constexpr const char* kInvalidTimeFormat = "'%s' is not a valid time";

// The text value of one grammar symbol.
class TDateEditStackElement : public SSYaccStackElement {
 public:
  const std::string& YaccValue() const { return FYaccValue; }
  void SetYaccValue(std::string value) { FYaccValue = std::move(value); }
  void Clear() override;
  bool Recyclable() const override { return true; }

 private:
  std::string FYaccValue;
};

// The parser of the date grammar; HL7Date is the timestamp of the latest date reduction.
class SSYaccDE : public SSYacc {
 public:
  using SSYacc::SSYacc;
  const std::string& HL7Date() const { return FHL7Date; }
  void SetHL7Date(std::string value) { FHL7Date = std::move(value); }
  TRef<SSYaccStackElement> StackElement() override;
  // Element `index` (from 1) of the production being reduced.
  TDateEditStackElement* El(int index) const;
  TDateEditStackElement* El_1() const { return El(1); }
  TDateEditStackElement* El_2() const { return El(2); }
  TDateEditStackElement* El_3() const { return El(3); }
  TDateEditStackElement* El_4() const { return El(4); }
  TDateEditStackElement* El_5() const { return El(5); }
  TDateEditStackElement* El_6() const { return El(6); }
  TDateEditStackElement* El_7() const { return El(7); }
  TDateEditStackElement* El_8() const { return El(8); }
  TDateEditStackElement* El_9() const { return El(9); }
  TDateEditStackElement* El_10() const { return El(10); }
  TDateEditStackElement* El_11() const { return El(11); }
  TDateEditStackElement* El_12() const { return El(12); }
  TDateEditStackElement* El_13() const { return El(13); }
  TDateEditStackElement* El_14() const { return El(14); }
  TDateEditStackElement* El_15() const { return El(15); }
  TDateEditStackElement* El_16() const { return El(16); }
  // Fires OnError with the lexeme, when one is given, then raises EQDException with the message.
  [[noreturn]] void Err(const std::string& message, const SSLexLexeme* lexeme);

 private:
  std::string FHL7Date;
};

// The generated grammar's parser class: the semantic actions.
class DateeditYaccClass : public SSYaccDE {
 public:
  using SSYaccDE::SSYaccDE;
  TRef<SSYaccStackElement> Reduce(int production, int size) override;
};

class IDateEditParser : public virtual IParser {
 public:
  static constexpr const char* kGuid = "{490A103E-1C46-4F0F-94DA-F2B5BA458D99}";
  virtual SSYaccDE* GetDateEditYacc() = 0;
  // Clears both outputs; true with the timestamp, or false with the failure's message.
  virtual bool DateStringToHL7TS(const std::string& dateString, std::string& hl7TS, std::string& errorText) = 0;
  // The timestamp cut into numbers (Second stays 0); false with the failure's message.
  virtual bool ScanDateString(const std::string& dateString, std::int16_t& year, std::int16_t& month,
                              std::int16_t& day, std::int16_t& hour, std::int16_t& minute, std::int16_t& second,
                              std::string& errorText) = 0;
};

class TDateEditParser : public TParserBase, public virtual IDateEditParser {
 public:
  TDateEditParser();

  void AfterParse() override {}
  void BeforeParse() override {}
  // The base parse; any failure comes out as EDateTimeConvertError with the same message. A date
  // whose day its month does not have fails as "'<text>' is not a valid date".
  bool Parse(const std::string& input) override;
  THighlight SelectTextAttribute(int token) override { return hlNormal; }

  SSYaccDE* GetDateEditYacc() override;
  bool DateStringToHL7TS(const std::string& dateString, std::string& hl7TS, std::string& errorText) override;
  bool ScanDateString(const std::string& dateString, std::int16_t& year, std::int16_t& month, std::int16_t& day,
                      std::int16_t& hour, std::int16_t& minute, std::int16_t& second,
                      std::string& errorText) override;

 private:
  // Parse; false with the failure's message in `errorText`.
  bool TryParse(const std::string& dateString, std::string& errorText);
};

// What a refused date entry is told, in words that say which form to type; %s is the text as
// typed, then (where there is one) the same date in the form the grammar reads.
inline constexpr const char* kDateEntryShortYear =
    "'%s' has a two-digit year: type the year in four digits, as 31/12/1980";
inline constexpr const char* kDateEntryYearFirst =
    "'%s' puts the year first: type the day first, then the month and the year, as %s";
inline constexpr const char* kDateEntryDayBeforeName =
    "'%s' puts the day before the month's name: type the month's name first, as %s";
inline constexpr const char* kDateEntryNoForm =
    "'%s' is not a date: type the day, the month and the year (31/12/1980), or the month's name, "
    "the day and the year (Dec 31 1980)";

// The words for a text the grammar refused: a two-digit year, the year first (1980-03-05) and the
// day before a month's name (5 Mar 1980) are named with the form to type instead; any other text
// gets the forms the grammar reads.
std::string DateEntryAdvice(const std::string& typed);

// A new date parser over the registered date grammar.
TRef<IDateEditParser> CreateDateEditParser();

// Registers the date grammar's tables and classes.
void RegisterDateEditParser();

}  // namespace halyard
