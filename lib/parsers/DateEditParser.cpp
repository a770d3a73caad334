/*
 * Turns a typed date into an HL7 timestamp and words the advice for entries that are refused.
 * Parse clears the stored timestamp and runs the grammar, whose reductions come to Reduce; there
 * the pieces are put in year-first order and stored with SetHL7Date. DateStringToHL7TS and
 * ScanDateString go through TryParse and then read that stored text, so a parser object holds one
 * result at a time. DateEntryAdvice works apart from the grammar: it cuts the text into words and
 * matches the pattern of their kinds.
 */
#include "parsers/DateEditParser.h"

#include <vector>

#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "parsers/SSException.h"
#include "parsers/SSRegistry.h"
#include "util/ebString.h"

namespace halyard {

void RegisterDateEditGrammar();  // generated from grammars/dateedit.grammar

namespace {

// Production numbers of the date grammar.
enum : int {
  prYear = 1,
  prMonth = 2,
  // Only the ends of the month range are named. Reduce computes the month from the production
  // number, so the twelve must stay consecutive and in calendar order.
  prJanuary = 3,
  prDecember = 14,
  prTime12 = 15,
  prTime12Spaced = 16,
  prDay = 17,
  prSeparatorFirst = 18,
  prSeparatorLast = 20,
  prMonthYear = 21,
  prYearOnly = 22,
  prDayMonthYear = 23,
  prMonthMonthYear = 24,
  prDayMonthYearTime12 = 25,
  prMonthMonthYearTime12 = 26,
  prDayMonthYearTime24 = 27,
  prMonthMonthYearTime24 = 28,
  prNameDayYear = 29,
  prNameMonthYear = 30,
  prNameYear = 31,
};

std::string Pad2(const std::string& text) { return PadLeft(text, 2, '0'); }

// "9:30   pm" -> "9:30pm": the text up to the last non-blank before the final two characters,
// then those two.
std::string RemoveSuffixSpaces(const std::string& text) {
  if (text.size() < 2) return text;
  std::string head = text.substr(0, text.size() - 2);
  // In "9:30   pm" the last non-blank of the head is at index 3, so everything from index 4 is
  // cut. A head of blanks alone is emptied.
  std::size_t last = head.find_last_not_of(' ');
  head.erase(last == std::string::npos ? 0 : last + 1);
  return head + text.substr(text.size() - 2);
}

// Does no checking: the caller must make sure that two digits stand at `at`.
int TwoDigits(const std::string& text, std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

// "hh:mmAM" after padding; 12 AM is 00, PM adds 12 except to 12.
std::string Convert12(const std::string& time) {
  // Padding fixes the positions: "9:30pm" becomes "09:30pm", with the hours at 0, the minutes at 3
  // and the A or P at 5. The result is "2130", while "12:05AM" gives "0005".
  std::string padded = PadLeft(time, 7, '0');
  int hours = TwoDigits(padded, 0);
  bool am = padded[5] == 'A' || padded[5] == 'a';
  if (am) {
    if (hours == 12) hours = 0;
  } else if (hours != 12) {
    hours += 12;
  }
  return Pad2(std::to_string(hours)) + padded.substr(3, 2);
}

// "hh:mm" after padding; a one-digit minute is refused rather than guessed.
std::string Convert24(const std::string& time) {
  std::size_t colon = time.find(':');
  // The padding below needs two minute digits to put the colon at index 2. "9:30" pads to "09:30"
  // and gives "0930", but "12:5" would pad to "012:5" and be cut in the wrong places.
  if (colon == std::string::npos || time.size() - colon - 1 != 2)
    throw EDateTimeConvertError(kInvalidTimeFormat, {time});
  std::string padded = PadLeft(time, 5, '0');
  return padded.substr(0, 2) + padded.substr(3, 2);
}

}  // namespace

void TDateEditStackElement::Clear() {
  SSYaccStackElement::Clear();
  // Elements are reused, and a separator's reduction sets no value, so text left over here could
  // pass for that of the new symbol.
  FYaccValue.clear();
}

// El casts without a check, so the elements on the stack have to be of this type.
TRef<SSYaccStackElement> SSYaccDE::StackElement() { return MakeRef<TDateEditStackElement>(); }

TDateEditStackElement* SSYaccDE::El(int index) const {
  // Productions are numbered from 1 here, but ElementFromProduction counts from 0.
  return static_cast<TDateEditStackElement*>(ElementFromProduction(index - 1));
}

void SSYaccDE::Err(const std::string& message, const SSLexLexeme* lexeme) {
  if (lexeme && OnError) OnError(*lexeme);
  throw EQDException(message);
}

TRef<SSYaccStackElement> DateeditYaccClass::Reduce(int production, int size) {
  TRef<SSYaccStackElement> made = RecycledElement();
  auto* result = static_cast<TDateEditStackElement*>(made.get());
  // A token carries its text in its lexeme; a symbol already reduced has no lexeme and carries the
  // value that an earlier Reduce stored.
  auto value = [this](int index) -> std::string {
    TDateEditStackElement* element = El(index);
    const SSLexLexeme* lexeme = element->Lexeme();
    return lexeme ? lexeme->GetValue() : element->YaccValue();
  };
  std::string date;
  switch (production) {
    case prYear:
    case prMonth:
    case prTime12:
    case prDay:
      result->SetYaccValue(value(1));
      return made;
    case prTime12Spaced:
      result->SetYaccValue(RemoveSuffixSpaces(value(1)));
      return made;
    // Element 2 is the separator: "3/1980" gives "198003".
    case prMonthYear: date = value(3) + Pad2(value(1)); break;
    case prYearOnly: date = value(1); break;
    case prDayMonthYear:
    // Elements 2 and 4 are separators, so "5/3/1980" gives "19800305".
    case prMonthMonthYear: date = value(5) + Pad2(value(3)) + Pad2(value(1)); break;
    case prDayMonthYearTime12:
    // The time follows the year with no separator element between them, hence element 6: "5/3/1980
    // 9:30pm" gives "198003052130".
    case prMonthMonthYearTime12: date = value(5) + Pad2(value(3)) + Pad2(value(1)) + Convert12(value(6)); break;
    case prDayMonthYearTime24:
    case prMonthMonthYearTime24: date = value(5) + Pad2(value(3)) + Pad2(value(1)) + Convert24(value(6)); break;
    case prNameDayYear:
    // The month's name has already been reduced to two digits, so only the day needs padding: "Mar
    // 5 1980" gives "19800305".
    case prNameMonthYear: date = value(3) + value(1) + Pad2(value(2)); break;
    case prNameYear: date = value(2) + value(1); break;
    default:
      if (production >= prJanuary && production <= prDecember) {
        // March is production 5, and 5 - 3 + 1 gives "03".
        result->SetYaccValue(Pad2(std::to_string(production - prJanuary + 1)));
      }
      // The separators carry no value.
      return made;
  }
  result->SetYaccValue(date);
  // Reached by the date productions only; the pieces returned earlier and leave the timestamp
  // alone.
  SetHL7Date(date);
  return made;
}

TDateEditParser::TDateEditParser()
    : TParserBase(tsResource, kDateEditLexResource, kDateEditYaccResource, kDateEditLexClass, kDateEditYaccClass) {}

// The cast holds because RegisterDateEditParser registers DateeditYaccClass, which derives from
// SSYaccDE, under the name given to the constructor.
SSYaccDE* TDateEditParser::GetDateEditYacc() { return static_cast<SSYaccDE*>(GetParser()); }

bool TDateEditParser::Parse(const std::string& input) {
  bool parsed = false;
  try {
    // Keeps the timestamp of an earlier input from being taken for this one's.
    GetDateEditYacc()->SetHL7Date("");
    parsed = TParserBase::Parse(input);
  } catch (const EDateTimeConvertError&) {
    // Errors such as Convert24's already have the right type and message, so they pass through
    // before the general handler can wrap them.
    throw;
  } catch (const std::exception& e) {
    RaiseInPlaceOf(EDateTimeConvertError(e.what()));
  }
  const std::string& date = GetDateEditYacc()->HL7Date();
  // A year alone or a year and month has fewer than eight digits and no day to check.
  if (parsed && date.size() >= 8) {
    int year = std::stoi(date.substr(0, 4));
    int month = std::stoi(date.substr(4, 2));
    int day = std::stoi(date.substr(6, 2));
    // "31/4/1980" fits the grammar as 19800431 but fails here, since April has 30 days.
    if (day < 1 || day > DaysInAMonth(year, month)) throw EDateTimeConvertError(kInvalidDateFormat, {input});
  }
  return parsed;
}

bool TDateEditParser::TryParse(const std::string& dateString, std::string& errorText) {
  try {
    if (Parse(dateString)) return true;
    // A parse can fail without throwing; the message is then made here, so the caller gets one
    // either way.
    errorText = Format(kInvalidDateFormat, {dateString});
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    errorText = e.what();
  }
  return false;
}

bool TDateEditParser::DateStringToHL7TS(const std::string& dateString, std::string& hl7TS, std::string& errorText) {
  // `dateString` must not be the same string as either output, because both are emptied before it
  // is parsed.
  hl7TS.clear();
  errorText.clear();
  if (!TryParse(dateString, errorText)) return false;
  hl7TS = GetDateEditYacc()->HL7Date();
  return true;
}

bool TDateEditParser::ScanDateString(const std::string& dateString, std::int16_t& year, std::int16_t& month,
                                     std::int16_t& day, std::int16_t& hour, std::int16_t& minute,
                                     std::int16_t& second, std::string& errorText) {
  // Parts missing from the timestamp, and all parts after a failure, are reported as 0.
  year = month = day = hour = minute = second = 0;
  errorText.clear();
  if (!TryParse(dateString, errorText)) return false;
  const std::string& date = GetDateEditYacc()->HL7Date();
  auto cut = [&date](std::size_t from) { return static_cast<std::int16_t>(std::stoi(date.substr(from, 2))); };
  // Each part is cut only if its last digit is there: "198003" gives year 1980, month 3 and day 0,
  // while a 12-digit stamp also fills the hour from 8 and the minute from 10.
  if (date.size() > 3) year = static_cast<std::int16_t>(std::stoi(date.substr(0, 4)));
  if (date.size() > 5) month = cut(4);
  if (date.size() > 7) day = cut(6);
  if (date.size() > 9) hour = cut(8);
  if (date.size() > 11) minute = cut(10);
  return true;
}

namespace {

// A word of a typed date: a run of digits, a run of letters, or one other character; blanks
// only part words.
struct TDateWord {
  char Kind;  // 'D' digits, 'L' letters, 'S' a separator (. - /), 'O' anything else
  std::string Text;
  // Offset in the text as typed, which lets DateEntryAdvice slice out the time unchanged.
  std::size_t At;
};

std::vector<TDateWord> DateWords(const std::string& typed) {
  std::vector<TDateWord> words;
  const auto kindOf = [](char c) {
    if (c >= '0' && c <= '9') return 'D';
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return 'L';
    if (c == '.' || c == '-' || c == '/') return 'S';
    return 'O';
  };
  for (std::size_t i = 0; i < typed.size();) {
    // Blanks have to be skipped before kindOf is asked, which would class them as 'O'.
    if (typed[i] == ' ' || typed[i] == '\t') {
      ++i;
      continue;
    }
    const char kind = kindOf(typed[i]);
    std::size_t end = i + 1;
    // Only digits and letters form runs. "5 Mar 1980" gives D, L, D at offsets 0, 2 and 6; "5th"
    // gives two words, and two dashes give two separators.
    if (kind == 'D' || kind == 'L')
      while (end < typed.size() && kindOf(typed[end]) == kind) ++end;
    words.push_back({kind, typed.substr(i, end - i), i});
    i = end;
  }
  return words;
}

// Whether a word is a month's name as the grammar reads it: its first three letters or in full.
bool IsMonthName(const std::string& word) {
  static constexpr const char* kMonths[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",
                                            "MAY",     "JUNE",     "JULY",      "AUGUST",
                                            "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
  const std::string upper = UpperCase(word);
  for (const char* month : kMonths) {
    const std::string name = month;
    // No other shortening counts: "Sep" matches, "Sept" does not.
    if (upper == name || upper == name.substr(0, 3)) return true;
  }
  return false;
}

bool InRange(const std::string& digits, int low, int high) {
  // The two-digit limit also keeps std::stoi well within range.
  if (digits.empty() || digits.size() > 2) return false;
  const int value = std::stoi(digits);
  return value >= low && value <= high;
}

bool FullYear(const std::string& digits) {
  // Only years from 1900 to 2099 pass.
  return digits.size() == 4 && (digits.rfind("19", 0) == 0 || digits.rfind("20", 0) == 0);
}

}  // namespace

std::string DateEntryAdvice(const std::string& typed) {
  std::vector<TDateWord> words = DateWords(typed);
  // Ordinal endings after a number (5th, 3rd) are read as nothing.
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string upper = UpperCase(words[i].Text);
    // Erasing moves the next word into this place, so `i` steps back for the loop to look at that
    // one too. "5th Mar 1980" is thus read as "DLD".
    if (words[i].Kind == 'L' && words[i - 1].Kind == 'D' &&
        (upper == "ST" || upper == "ND" || upper == "RD" || upper == "TH"))
      words.erase(words.begin() + static_cast<std::ptrdiff_t>(i--));
  }
  // The date ends where a time (hours, a colon) begins; the time is kept as typed.
  std::string time;
  // Written as `i + 1 <` so that an empty word list doesn't wrap the unsigned size.
  for (std::size_t i = 0; i + 1 < words.size(); ++i)
    if (words[i].Kind == 'D' && words[i + 1].Text == ":") {
      // Taken from the typed text rather than the words, so its own spacing survives. "1980-03-05
      // 9:30" leaves the date's five words and " 9:30", which is added to the suggestion.
      time = " " + Trim(typed.substr(words[i].At));
      words.resize(i);
      break;
    }
  // One letter per word, so "1980-3-5" becomes "DSDSD". A match on this string also guarantees
  // that the indexes used in its branch exist.
  std::string kinds;
  for (const TDateWord& word : words) kinds += word.Kind;
  const auto text = [&](std::size_t i) { return words[i].Text; };
  const auto shortYear = [](const std::string& digits) { return digits.size() <= 2; };
  const std::string shown = Trim(typed);

  if (kinds == "DSDSD") {
    // "1980-3-5" is answered with "5/3/1980". With a month of 13 neither test here holds, and the
    // general advice at the end is given.
    if (FullYear(text(0)) && InRange(text(2), 1, 12) && InRange(text(4), 1, 31))
      return Format(kDateEntryYearFirst, {shown, text(4) + "/" + text(2) + "/" + text(0) + time});
    if (text(0).size() <= 2 && text(2).size() <= 2 && shortYear(text(4)))
      return Format(kDateEntryShortYear, {shown});
  } else if (kinds == "DSD") {
    if (FullYear(text(0)) && InRange(text(2), 1, 12))
      return Format(kDateEntryYearFirst, {shown, text(2) + "/" + text(0) + time});
    if (text(0).size() <= 2 && shortYear(text(2))) return Format(kDateEntryShortYear, {shown});
  } else if (kinds == "D" && text(0).size() == 8 && FullYear(text(0).substr(0, 4)) &&
             InRange(text(0).substr(4, 2), 1, 12) && InRange(text(0).substr(6, 2), 1, 31)) {
    // Eight digits in one run are cut by position: "19800305" is answered with "05/03/1980".
    const std::string digits = text(0);
    return Format(kDateEntryYearFirst,
                  {shown, digits.substr(6, 2) + "/" + digits.substr(4, 2) + "/" +
                              digits.substr(0, 4) + time});
  } else if ((kinds == "DLD" || kinds == "DSLSD") && IsMonthName(text(kinds.size() == 3 ? 1 : 2))) {
    // `text` returns a copy; binding it to a const reference keeps that copy alive to the end of
    // the block.
    const std::string& day = text(0);
    const std::string& name = text(kinds.size() == 3 ? 1 : 2);
    const std::string& year = words.back().Text;
    // "5-Mar-1980" is answered with "Mar 5 1980". A day such as 32 fits neither test and falls
    // through to the general advice.
    if (InRange(day, 1, 31) && FullYear(year))
      return Format(kDateEntryDayBeforeName, {shown, name + " " + day + " " + year + time});
    if (InRange(day, 1, 31) && shortYear(year)) return Format(kDateEntryShortYear, {shown});
  } else if ((kinds == "LDD" || kinds == "LSDSD") && IsMonthName(text(0)) &&
             shortYear(words.back().Text)) {
    return Format(kDateEntryShortYear, {shown});
  }
  // Also reached from inside the branches above, when the pattern fits but the numbers don't.
  return Format(kDateEntryNoForm, {shown});
}

TRef<IDateEditParser> CreateDateEditParser() {
  TRef<TDateEditParser> parser = MakeRef<TDateEditParser>();
  // Parse uses the Yacc object straight away, so the classes are set up before the parser is
  // handed out.
  parser->InitializeClasses();
  return parser;
}

void RegisterDateEditParser() {
  RegisterDateEditGrammar();
  RegisterYaccClassOf<DateeditYaccClass>(kDateEditYaccClass);
}

}  // namespace halyard
