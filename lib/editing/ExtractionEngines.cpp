// The extraction engines: expressions compiled once, matched with the backtracking bound of
// TRegEx, so that a hostile letter gives no fields rather than a stall.
#include "editing/ExtractionEngines.h"

#include <vector>

#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/HeartbeatConfig.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "editing/EditingHook.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/structures/HL7Fixers.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7Validators.h"
#include "util/ebRegEx.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// ---------------------------------------------------------------------------------------------
// Expressions

constexpr const char* kPatientModifiers = "imsr";

// Holds one capture group, which counts in the group numbers wherever the macro is pasted.
// Alternation takes the first branch that fits, so a longer title stands before its own beginning:
// Mrs before Mr, Master before Mast.
#define HALYARD_TITLES "(Mrs|Miss|Mr|Ms|Prof|Dr|Fr|Mst|Master|Mast|Pr)"
// Has no brackets of its own; the user adds them. After a short form kDOBRegEx lets up to six more
// letters follow, which is just enough for "Sep" plus "tember".
#define HALYARD_MONTHS                                                                          \
  "Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec|January|February|March|April|May|June|July|" \
  "August|September|October|November|December"
// Closes the bracket that the label expressions open before the titles, so titles may repeat and
// the title group keeps the last one. The names class has blanks and tabs but no line break, so a
// captured name cannot run past its line.
#define HALYARD_NAMES_PART "\\.?[\\x20\\x09]+)*([A-Z-()'\":\\x20\\x09\\.]*)"

// A label followed by optional titles and the names. Groups: label 1, title 7 (8 with REPORT),
// names 8 (9 with REPORT).
constexpr const char* kNameLabelRegEx =
    "(((\\s|^)(RE|Name|Patient)[\\s]*[:-][\\s]*)|(MEDICAL ASSESSMENT\\s*))(" HALYARD_TITLES
        HALYARD_NAMES_PART;
// The extra (REPORT) branch is a capture group of its own and pushes the title and names groups up
// by one. ExtractPID picks its group numbers by the same flag that picks this expression.
constexpr const char* kNameLabelReportRegEx =
    "(((\\s|^)(RE|Name|REPORT|Patient)[\\s]*[:-][\\s]*)|(REPORT\\s*)|(MEDICAL "
    "ASSESSMENT\\s*))(" HALYARD_TITLES HALYARD_NAMES_PART;
// Numeric form: day 5, month 6, year 7; written month: day 9, month 12, year 13.
constexpr const char* kDOBRegEx =
    "(dob|d\\.?\\s*o\\.\\s*?b\\.?|birth|\\()\\s*(:)*\\s*(((\\d{1,2})[/.-](\\d{1,2}|" HALYARD_MONTHS
    ")[/.-]((\\d{1,4})|\\d{1,2}))|(\\d{1,2})(th|nd|st|rd|)?\\s+((" HALYARD_MONTHS
    ")[A-Z]{0,6})\\s+((\\d{2,4})))";
// Where a name ends. The hyphen in the first class is a plain hyphen.
constexpr const char* kNameTerminatorsRegEx =
    "([^A-Z\\'\"()\\-\\s]+|[^A-Z\\']*dob($|[^a-z]))|((\\s*[^A-Z\\'])+\\s*$)|d\\.?\\s*o\\.\\s*?b\\.?"
    "|"
    "birth|parent";
// The blank or dot after the title is required, so "Drake" does not lose its "Dr".
constexpr const char* kTitlePrefixRegEx = HALYARD_TITLES "[ .]";
// Group 2 holds the digits alone: "Ref: 12345" gives "12345".
constexpr const char* kReferenceRegEx = "(Ref)\\.?:\\s*(\\d+)";
constexpr const char* kPatientDetailsRegEx = "Patient +details";

// Group 2 is the identifier. The groups around it demand a text edge or a character that is
// neither letter nor digit, so that no identifier is cut out of a longer code. The first form is 6
// to 8 characters long, the second 8 to 11, the same range NormaliseProviderID tests.
constexpr const char* kProviderRegEx =
    "(^|[^A-Z0-9])(([0-9]{4,6}[0-9A-HJ-NP-RT-Y][ABFHJKLTWXY])|"
    "([A-Z][A-Z][0-9]{4}[0-9A-HJ-LP-Z]{0,3}[0-9A-HJ-LP-Z]{2}))($|[^A-Z0-9])";

// Only a cheap screen that opens a window of lines in TXADExtract::Execute; whether there is an
// address is left to the patterns below.
constexpr const char* kReLineRegEx = "[\\s\\t]*Re:";

// Two capture groups: the whole run, then its last repeated part. Each use therefore moves later
// group numbers by two. \s also takes line breaks, so a run may span lines, which is why Execute
// strips breaks from what it captured.
#define HALYARD_WORDS "([^\\n\\r\\s\\t]+([\\s\\t]+[^\\n\\r\\s\\t]+)*)"
// One capture group. The dots are optional, so both "NSW" and "N.S.W." fit.
#define HALYARD_STATES                                                                       \
  "(N\\.?S\\.?W\\.?|New South Wales|VIC|Victoria|QLD|Queensland|S\\.?A\\.?|South Australia|" \
  "W\\.?A\\.?|Western Australia|TAS|Tasmania|N\\.?T\\.?|Northern Territory|A\\.?C\\.?T\\.?|" \
  "Australian Capital Territory)"
// Two capture groups, like HALYARD_WORDS, but stricter: words of letters, digits, hyphens and
// slashes, parted by a single white space with an optional dot before it, as in "2/14 St. Johns
// Rd".
#define HALYARD_TOKENS "([A-Z0-9\\-/]+(\\.?\\s[A-Z0-9\\-/]+)*)"
// Takes groups 1 to 4, two for the name and two for the date, so whatever follows starts at group
// 5.
#define HALYARD_RE_NAME_DOB \
  "[\\s\\t]*Re:[\\s\\t]*" HALYARD_WORDS "[\\s\\t]*DOB:?[\\s\\t]*" HALYARD_WORDS
// Optional as a whole, yet its three groups are numbered even when it is absent. That moves the
// street from group 5 to group 8 in the patterns that use it.
#define HALYARD_OUR_REF "[\\s\\t]*(Our Ref:[\\s\\t]*" HALYARD_WORDS ")?"
// Three capture groups: the whole part with its label, then the two of HALYARD_WORDS. Being
// optional, it never stops an address without a phone from matching.
#define HALYARD_TEL "(Tel:[\\s\\t]*" HALYARD_WORDS ")?"

// One address layout and the capture groups that hold its parts. The numbers count through every
// macro in the pattern, so adding or removing a bracket in a macro means recounting each entry
// that uses it.
struct TAddressPattern {
  const char* Pattern;
  int Street;
  int City;
  int State;  // 0: inferred from the postcode
  int Postcode;
  int Phone;  // 0: none
};

// The order matters, as Execute stops at the first entry that matches a window. The third entry
// has no state group and would take "Geelong VIC" as the city, so the two that name the state come
// before it. The fourth reads an address placed between the name and the DOB; the last needs no
// line break at all.
constexpr TAddressPattern kAddressPatterns[] = {
    {HALYARD_RE_NAME_DOB
     "[\\s\\t]*\\r?\\n[\\s\\t]*" HALYARD_WORDS "[\\s\\t]*\\r?\\n[\\s\\t]*" HALYARD_WORDS
     "[,\\.\\s\\t][\\s\\t]*" HALYARD_STATES "[,\\.\\s\\t][\\s\\t]*([0-9]{4})\\.?"
     "[\\s\\t]*" HALYARD_TEL "[\\s\\t]*\\r?\\n",
     5, 7, 9, 10, 12},
    {HALYARD_RE_NAME_DOB HALYARD_OUR_REF
     "[\\s\\t]*\\r?\\n[\\s\\t]*" HALYARD_WORDS "[,\\.\\s\\t][\\s\\t\\n\\r]+" HALYARD_TOKENS
     "[,\\.\\s\\t][\\s\\t\\n\\r]*" HALYARD_STATES
     "[,\\.\\s\\t][\\s\\t\\n\\r]*([0-9]{4})\\.?[\\s\\t]*" HALYARD_TEL "[\\s\\t]*\\r?\\n",
     8, 10, 12, 13, 15},
    {HALYARD_RE_NAME_DOB HALYARD_OUR_REF "[\\s\\t]*\\r?\\n[\\s\\t]*" HALYARD_TOKENS
                                         "[,\\.\\s\\t][\\s\\t\\n\\r]+" HALYARD_TOKENS
                                         "[,\\.\\s\\t][\\s\\t\\n\\r]*([0-9]{4})\\.?"
                                         "[\\s\\t]*" HALYARD_TEL "[\\s\\t]*\\r?\\n",
     8, 10, 0, 12, 14},
    {"[\\s\\t]*Re:[\\s\\t]*([A-Z0-9\\-/]+(\\s[A-Z0-9\\-/]+)*)\\,\\s+" HALYARD_WORDS
     "\\,\\s+" HALYARD_TOKENS "\\s+([0-9]{4})\\.[\\s\\t]*DOB:?[\\s\\t]*" HALYARD_WORDS
     "[\\s\\t]*\\r?\\n",
     3, 5, 0, 7, 0},
    {HALYARD_RE_NAME_DOB "[\\s\\t]*(Our Ref:[\\s\\t]*[0-9\\-]+[\\s\\t]+)?[\\s\\t]*" HALYARD_TOKENS
                         "[,\\.\\s\\t][\\s\\t]+" HALYARD_TOKENS
                         "[,\\.\\s\\t][\\s\\t]+" HALYARD_STATES
                         "[,\\.\\s\\t][\\s\\t]*([0-9]{4})\\.?[\\s\\t]*" HALYARD_TEL,
     6, 8, 10, 11, 12},
};

// The patient engine's expressions, compiled once with its modifiers.
const TRegEx& NameLabel(bool detectReport) {
  // Both expressions are built at the first call, whichever is asked for, and live until the
  // program ends, so the returned reference stays good.
  static const TRegEx plain(kNameLabelRegEx, TRegExModifiers(kPatientModifiers));
  static const TRegEx report(kNameLabelReportRegEx, TRegExModifiers(kPatientModifiers));
  return detectReport ? report : plain;
}

const TRegEx& DOBRegEx() {
  static const TRegEx regex(kDOBRegEx, TRegExModifiers(kPatientModifiers));
  return regex;
}

const TRegEx& NameTerminators() {
  static const TRegEx regex(kNameTerminatorsRegEx, TRegExModifiers(kPatientModifiers));
  return regex;
}

const TRegEx& TitlePrefix() {
  // Built without kPatientModifiers, unlike the other patient expressions, so the "i" in that set
  // is not asked for here.
  static const TRegEx regex(kTitlePrefixRegEx, TRegExModifiers(""));
  return regex;
}

const TRegEx& ReferenceRegEx() {
  static const TRegEx regex(kReferenceRegEx, TRegExModifiers(kPatientModifiers));
  return regex;
}

const TRegEx& PatientDetailsRegEx() {
  static const TRegEx regex(kPatientDetailsRegEx, TRegExModifiers(kPatientModifiers));
  return regex;
}

// The name-word expression for each combination of the two Allow properties.
const TRegEx& NameWordRegEx(bool numbers, bool brackets) {
  // Builds the same character class as TPIDExtractGeneric::NameRegEx. DoNames matches with this
  // one, so the two texts must be changed together.
  auto make = [](bool n, bool b) {
    return std::make_unique<TRegEx>(
        std::string("[A-Z") + (n ? "0-9" : "") + (b ? "\\(\\)\\[\\]{}" : "") + "\\'\\\"-]+",
        TRegExModifiers(kPatientModifiers));
  };
  static const std::unique_ptr<TRegEx> words[4] = {make(false, false), make(false, true),
                                                   make(true, false), make(true, true)};
  // The index must follow the order of the array above: numbers without brackets gives 2, which is
  // make(true, false).
  return *words[(numbers ? 2 : 0) + (brackets ? 1 : 0)];
}

const TRegEx& ProviderRegEx() {
  static const TRegEx regex(kProviderRegEx, TRegExModifiers("ig"));
  return regex;
}

const TRegEx& ReLineRegEx() {
  static const TRegEx regex(kReLineRegEx, TRegExModifiers("i"));
  return regex;
}

const std::vector<std::unique_ptr<TRegEx>>& AddressRegExes() {
  static const std::vector<std::unique_ptr<TRegEx>> regexes = [] {
    std::vector<std::unique_ptr<TRegEx>> made;
    // Keeps the order of kAddressPatterns, because Execute uses one index for both the expression
    // and its group numbers.
    for (const TAddressPattern& pattern : kAddressPatterns)
      made.push_back(std::make_unique<TRegEx>(pattern.Pattern, TRegExModifiers("i-g")));
    return made;
  }();
  return regexes;
}

TEditingHook<TExtractionYearClock>& YearClock() {
  static TEditingHook<TExtractionYearClock> hook;
  return hook;
}

int ExtractionYear() {
  // The clock is held in a local while it runs; an empty one falls through to the system's year.
  if (TExtractionYearClock clock = YearClock().Get()) return clock();
  return CurrentYear();
}

// Joins the half-open range from..to and clips it to the size of the list. An empty range gives an
// empty string, which DoNames relies on when there is no middle name.
std::string JoinWords(const std::vector<std::string>& words, std::size_t from, std::size_t to) {
  std::string joined;
  for (std::size_t index = from; index < to && index < words.size(); ++index) {
    if (!joined.empty()) joined += ' ';
    joined += words[index];
  }
  return joined;
}

std::string WithoutQuotes(const std::string& word) {
  std::string result;
  for (const char c : word)
    if (c != '"') result += c;
  return result;
}

// Only the first three letters count, in either case: "Sept" becomes "sep", index 8, and returns
// "09". A shorter or unknown text raises, so the caller never gets an empty month.
std::string MonthTextToNumber(const std::string& month) {
  static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
  if (month.size() < 3) throw Exception(kInvalidMonthText);
  const std::string start = LowerCase(month.substr(0, 3));
  for (int index = 0; index < 12; ++index)
    if (start == kMonths[index]) return PadLeftZeros(std::to_string(index + 1), 2);
  throw Exception(kInvalidMonthText);
}

// A scratch container holding one segment of `name`; the engine keeps both.
template <class I>
TRef<I> ScratchSegment(std::unique_ptr<THL7ComboBase>& scratch, const char* name) {
  // Called from the engines' constructors with their own FScratch, so FScratch must be declared
  // before the segment reference in each class. Members are built in the order of declaration, and
  // this assignment needs the pointer to exist already.
  scratch = std::make_unique<THL7ComboBase>();
  return Supports<I>(scratch->AddSegment(name));
}

std::string StripLineBreaks(const std::string& text) {
  std::string result;
  for (const char c : text)
    if (c != '\r' && c != '\n') result += c;
  return result;
}

// The lines of a text split at CR, LF or CR LF.
std::vector<std::string> SplitLines(const std::string& text) {
  // Blank lines are kept and so count towards the five lines of an address window: "a", CR LF, CR
  // LF, "b" gives "a", "" and "b".
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t index = 0; index < text.size(); ++index) {
    const char c = text[index];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      // Steps over the LF of a CR LF pair, which would otherwise count as a second, blank line.
      if (c == '\r' && index + 1 < text.size() && text[index + 1] == '\n') ++index;
    } else {
      line += c;
    }
  }
  // Takes the last line when no break closes it. A text that ends in a break gets no extra empty
  // line.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

void SetExtractionYearClock(TExtractionYearClock clock) {
  YearClock().Set(std::move(clock));
}

// With 2024 as the current year, "24" stays 2024, since only a later year moves back. "25" gives
// 2025, which is later, so it becomes 1900 + 25 = 1925.
std::string ExpandTwoDigitYear(const std::string& year) {
  if (year.size() != 2 || !IsAllDigits(year)) return year;
  const int current = ExtractionYear();
  const int twoDigits = StrToIntDef(year, 0);
  int expanded = (current / 100) * 100 + twoDigits;
  if (expanded > current) expanded = ((current - 100) / 100) * 100 + twoDigits;
  return std::to_string(expanded);
}

// "3220" starts with '3', giving index 2 and "VIC". An empty text or a first character outside 1
// to 8 falls through.
std::string StateFromPostcode(const std::string& postcode) {
  static const char* const kStates[] = {"ACT", "NSW", "VIC", "QLD", "SA", "WA", "TAS", "NT"};
  if (!postcode.empty() && postcode[0] >= '1' && postcode[0] <= '8')
    return kStates[postcode[0] - '1'];
  return "UNKNOWN";
}

std::string NormaliseProviderID(const std::string& text) {
  // The Quandrel test comes first and needs both the length and the validity check; only what
  // fails it is tried as a Medicare number.
  if (text.size() >= 8 && text.size() <= 11 && IsValidQuandrelID(text, true))
    return ExpandQuandrelID(text);
  if (IsValidProviderNumber(Trim(text))) {
    // The call needs somewhere to put its verdict; it is not read, as the condition above has
    // already tested the number.
    bool valid = false;
    return FixProviderNumber(text, valid, false);
  }
  return text;
}

// ---------------------------------------------------------------------------------------------
// Patient

TPIDExtractBase::TPIDExtractBase(bool /*detectREPORTKeyword*/)
    : FPID(ScratchSegment<IPID>(FScratch, "PID")) {}

TPIDExtractBase::~TPIDExtractBase() = default;

// The base class ignores the flag, so it is kept here, where it chooses both the label expression
// and its group numbers.
TPIDExtractGeneric::TPIDExtractGeneric(bool detectREPORTKeyword)
    : TPIDExtractBase(detectREPORTKeyword), FDetectReportKeyword(detectREPORTKeyword) {}

// Shows the class as text; DoNames does not read it but uses the compiled twin in NameWordRegEx.
// The hyphen stands last so that it means itself and not a range.
std::string TPIDExtractGeneric::NameRegEx() const {
  return std::string("[A-Z") + (FAllowNumbersInNames ? "0-9" : "") +
         (FAllowBracketsInNames ? "\\(\\)\\[\\]{}" : "") + "\\'\\\"-]+";
}

// Every step works on the same cleaned copy of the text. The date comes first, and an impossible
// one raises from here before the reference and the name are looked for.
void TPIDExtractGeneric::Execute(const std::string& reportText) {
  const std::string text = SplitCamelCase(CollapseWhitespace(KeepAsciiText(reportText)));
  ExtractDOB(text);
  const std::string dobLine = FindDOBLine(text);
  ExtractReferenceNumber(text);
  // The name is sought in the narrowest place first: the line of the date of birth, then from
  // "Patient details" on, then the whole text. A place that was not found is an empty string, in
  // which no label can match, so the search just moves on.
  if (ExtractPID(dobLine)) return;
  if (ExtractPID(SearchSection_PatientDetails(text))) return;
  ExtractPID(text);
}

void TPIDExtractGeneric::ExtractDOB(const std::string& text) {
  TRegExMatch match;
  // Without a match the field keeps what it had, so this can be called again on other text.
  if (!DOBRegEx().Search(text, 0, match)) return;
  std::string day;
  std::string month;
  std::string year;
  // These three groups are filled only by the form with separators, so they tell which half of the
  // expression matched.
  if (!match.Group(5).empty() && !match.Group(6).empty() && !match.Group(7).empty()) {
    day = match.Group(5);
    year = match.Group(7);
    // The form with separators also allows a written month, as in "3/Mar/50", so the month is
    // converted unless it is all digits.
    month = IsAllDigits(match.Group(6)) ? match.Group(6) : MonthTextToNumber(match.Group(6));
  } else {
    day = match.Group(9);
    month = MonthTextToNumber(match.Group(12));
    year = match.Group(13);
  }
  // Both range checks stand before the write, so a date that raises leaves the PID's field as it
  // was.
  const int dayNumber = StrToIntDef(day, 0);
  if (dayNumber < 1 || dayNumber > 31) throw Exception(kInvalidDayOfMonth);
  const int monthNumber = StrToIntDef(month, 0);
  if (monthNumber < 1 || monthNumber > 12) throw Exception(kInvalidMonthNumber);
  // Stored as year, month, day. With 2024 as the current year, "DOB: 3/4/50" has day 3, month 4
  // and year 50; 2050 is later, so the result is "19500403".
  PID()->SetDate_Of_Birth(ExpandTwoDigitYear(year) + PadLeftZeros(month, 2) + PadLeftZeros(day, 2));
}

// Repeats the search of ExtractDOB and so lands on the same first match, then widens it to the
// line breaks on either side. If the match itself runs over a break, only the line it starts on is
// returned.
std::string TPIDExtractGeneric::FindDOBLine(const std::string& text) {
  TRegExMatch match;
  if (!DOBRegEx().Search(text, 0, match)) return {};
  std::size_t begin = match.Start();
  while (begin > 0 && text[begin - 1] != '\r' && text[begin - 1] != '\n') --begin;
  std::size_t end = match.Start();
  while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
  return text.substr(begin, end - begin);
}

void TPIDExtractGeneric::ExtractReferenceNumber(const std::string& text) {
  TRegExMatch match;
  if (ReferenceRegEx().Search(text, 0, match))
    PID()->GetInternal_ID(0)->SetIDNumber(match.Group(2));
}

// Returns everything from the heading to the end of the text, not just one block, or an empty
// string when there is no heading.
std::string TPIDExtractGeneric::SearchSection_PatientDetails(const std::string& reportText) {
  TRegExMatch match;
  if (!PatientDetailsRegEx().Search(reportText, 0, match)) return {};
  return reportText.substr(match.Start());
}

bool TPIDExtractGeneric::ExtractPID(const std::string& text) {
  // The REPORT expression has one group more before the titles; see kNameLabelReportRegEx.
  const std::size_t titleGroup = FDetectReportKeyword ? 8 : 7;
  const std::size_t namesGroup = FDetectReportKeyword ? 9 : 8;
  // A view into the parameter, which outlives the loop, so moving on costs no copy.
  std::string_view remaining = text;
  bool found = false;
  TRegExMatch match;
  // Each round resumes after the label, not after the whole match, so a label inside the rejected
  // names is still seen. In "RE: Patient: John Smith" the first names text is cut at the colon to
  // "Patient" and rejected; the next round starts at "Patient:" and finds John Smith.
  while (!found && NameLabel(FDetectReportKeyword).Search(remaining, 0, match)) {
    const std::string& names = match.Group(namesGroup);
    if (!names.empty()) {
      TRef<IHL7XPN> name = DoNames(SplitCamelCase(TruncateTerminators(names)));
      // The label expression has already taken the leading titles out of the names, so its title
      // group replaces whatever prefix DoNames set.
      name->SetPrefix(match.Group(titleGroup));
      // A single word becomes a family name only, so "Re: Results" is turned down here and the
      // search goes on.
      if (!name->GetGivenName().empty() && !name->GetFamilyName().empty()) {
        AssignXPN(name, PID()->GetPatient_Name(0));
        found = true;
      }
    }
    // A date written straight after the name is its date of birth.
    if (PID()->GetDate_Of_Birth().empty())
      ExtractDOB("dob: " + std::string(remaining.substr(match.End())));
    // The label matches at least two characters, so each round moves on.
    remaining = remaining.substr(match.End(1));
  }
  // False speaks of the name alone; a date of birth may have been stored on the way.
  return found;
}

// Cuts at the first terminator: "John Smith DOB " gives "John Smith". The position belongs to the
// collapsed copy, so the cut is made there; without a terminator the input comes back as it was
// passed.
std::string TPIDExtractGeneric::TruncateTerminators(const std::string& input) {
  const std::string text = CollapseWhitespace(input);
  TRegExMatch match;
  if (NameTerminators().Search(text, 0, match)) return text.substr(0, match.Start());
  return input;
}

std::string TPIDExtractGeneric::RemovePrefix(const std::string& names, std::string& prefix) {
  const std::string trimmed = Trim(names);
  TRegExMatch match;
  if (!TitlePrefix().Search(trimmed, 0, match)) {
    prefix.clear();
    return names;
  }
  // The prefix includes the blank or dot that ended it, so "Dr. John Smith" gives "Dr." and leaves
  // " John Smith"; DoNames trims both kinds of leftover blank.
  prefix = match.Group(0);
  std::string result = names;
  // The prefix was matched in a trimmed copy of the same text, so the search in the untrimmed one
  // cannot fail.
  result.erase(result.find(prefix), prefix.size());
  return result;
}

// Compares the whole word, whatever its case: "Van" counts, "Vance" does not. DoNames uses the
// answer to keep such a word with the one after it.
bool TPIDExtractGeneric::IsMultiPartNamePrefix(const std::string& name) {
  static const char* const kPrefixes[] = {"van", "von", "de", "le", "la", "da", "mc", "della"};
  const std::string lower = LowerCase(name);
  for (const char* prefix : kPrefixes)
    if (lower == prefix) return true;
  return false;
}

TRef<IHL7XPN> TPIDExtractGeneric::CreateBlankXPN() {
  // The scratch container goes when this returns, so the blank name is copied into a free-standing
  // one.
  std::unique_ptr<THL7ComboBase> scratch;
  TRef<IPID> pid = ScratchSegment<IPID>(scratch, "PID");
  TRef<IHL7XPN> name = MakeRef<TDefaultXPN>();
  AssignXPN(pid->GetPatient_Name(0), name);
  return name;
}

TRef<IHL7XPN> TPIDExtractGeneric::DoNames(const std::string& names) {
  TRef<IHL7XPN> result = MakeRef<TDefaultXPN>();
  // Cleared before any early return, so that Alias never answers with the nickname of an earlier
  // name.
  FAlias = nullptr;
  std::string prefix;
  const std::string rest = RemovePrefix(names, prefix);
  result->SetPrefix(Trim(prefix));

  const std::vector<TRegExMatch> matches =
      NameWordRegEx(FAllowNumbersInNames, FAllowBracketsInNames).SearchAll(rest);
  if (matches.empty()) return result;

  std::vector<std::string> aliasWords;
  std::vector<std::string> words;
  bool quoteOpen = false;
  for (const TRegExMatch& match : matches) {
    const std::string word = Trim(match.Group(0));
    // A hyphen standing alone is allowed by the word class but is a separator, not a name.
    if (word == "-") continue;
    const std::size_t firstQuote = word.find('"');
    // Closes an open alias: the word's first quote is its last character. In John "Johnny Boy"
    // Smith, "Johnny opens the alias and Boy" ends it, leaving John and Smith as the name.
    if (quoteOpen && firstQuote != std::string::npos && firstQuote == word.size() - 1) {
      aliasWords.push_back(WithoutQuotes(word));
      quoteOpen = false;
    } else if (!word.empty() && word[0] == '"') {
      aliasWords.push_back(WithoutQuotes(word));
      const std::size_t nextQuote = word.find('"', 1);
      // An alias of one word, such as "Jack", ends in its own quote and leaves nothing open.
      if (nextQuote == std::string::npos || nextQuote != word.size() - 1) quoteOpen = true;
    } else {
      words.push_back(word);
    }
  }

  const std::size_t count = words.size();
  if (count == 1) {
    result->SetFamilyName(words[0]);
  } else if (count >= 2) {
    std::string given = words[0];
    std::size_t first = 1;
    // A particle in front belongs to the given name: "De Anne Smith" gives "De Anne", and the rest
    // starts at word 2.
    if (IsMultiPartNamePrefix(words[0])) {
      given = words[0] + " " + words[1];
      first = 2;
    }
    // The family name starts at the first particle or, failing that, at the last word. "Anna Maria
    // van Dyk" passes "Maria", stops at "van" and gives family "van Dyk" and middle "Maria". With
    // just a particle and one word, nothing is left and the family name stays empty.
    std::size_t familyStart = first;
    while (familyStart + 2 <= count && !IsMultiPartNamePrefix(words[familyStart])) ++familyStart;
    result->SetFamilyName(JoinWords(words, familyStart, count));
    if (count > 2) {
      const std::string middle = JoinWords(words, first, familyStart);
      if (FMiddleNames)
        result->SetMiddleName(middle);
      else if (!middle.empty())
        given += " " + middle;
    }
    // Set last because, with FMiddleNames off, the middle words were added to it: "Anna Maria".
    result->SetGivenName(given);
  }

  // Made after the name is complete, because it starts as a copy and so shares the family name and
  // prefix; only the given name, middle name and type differ. ExtractPID does not store it, so a
  // caller must read Alias.
  if (!aliasWords.empty()) {
    FAlias = MakeRef<TDefaultXPN>();
    AssignXPN(result, FAlias);
    FAlias->SetNameTypeCode("A");
    FAlias->SetMiddleName({});
    FAlias->SetGivenName(JoinWords(aliasWords, 0, aliasWords.size()));
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// Providers

TXCNExtractBase::TXCNExtractBase() : FPV1(ScratchSegment<IPV1>(FScratch, "PV1")) {}

TXCNExtractBase::~TXCNExtractBase() = default;

TRef<IHL7XCN> TXCNExtractBase::GetXCN(std::int32_t index) {
  return FPV1->GetReferring_Doctor(index);
}

std::int32_t TXCNExtractBase::GetXCN_Count() {
  return FPV1->GetReferring_Doctor_Count();
}

TRef<IHL7XCNList> TXCNExtractBase::GetXCN_List() {
  return FPV1->GetReferring_Doctor_List();
}

TStringList& TXCNExtractBase::GetIDNumber_List() {
  // Read this only after Execute: a list built earlier is not filled again by a later run.
  if (!FIDNumber_List) {
    FIDNumber_List = std::make_unique<TStringList>();
    for (std::int32_t index = 0; index < GetXCN_Count(); ++index)
      FIDNumber_List->Add(GetXCN(index)->GetIDNumber());
  }
  return *FIDNumber_List;
}

void TXCNExtract::Execute(const std::string& reportText) {
  const std::string text = KeepAsciiText(reportText);
  // Counts accepted identifiers only, so rejected ones leave no gaps in PV1-8. It starts at 0 on
  // each run, so a second Execute writes from the first repetition again instead of appending.
  std::int32_t kept = 0;
  for (const TRegExMatch& match : ProviderRegEx().SearchAll(text)) {
    const std::string candidate = NormaliseProviderID(match.Group(2));
    std::uint8_t kind = 0;
    // The order of the tests matters, since ProviderIDIgnored also records what it finds. A
    // candidate that is no known kind of identifier must not reach the ignored list.
    if (!ClassifyProviderIdentifier(candidate, kind) || ProviderIDIgnored(candidate)) continue;
    PV1()->GetReferring_Doctor(kept++)->SetIDNumber(candidate);
  }
}

bool TXCNExtract::ProviderIDIgnored(const std::string& providerID) {
  TRef<IFrameworkConfig> config = FrameworkConfig();
  // Without a configuration or capture settings nothing is ignored.
  if (!config) return false;
  TRef<ICaptureMessage> capture = config->CaptureMessage();
  if (!capture) return false;
  TStringList ignored;
  capture->GetIgnoredProviderIDs(ignored);
  bool valid = false;
  // Both sides go through the same normalisation and are compared without regard to case, so the
  // setting need not be written exactly as the letter has it.
  const std::string wanted = FixProviderNumber(providerID, valid, true);
  for (int index = 0; index < ignored.Count(); ++index) {
    if (CompareText(FixProviderNumber(ignored[index], valid, true), wanted) == 0) {
      // A side effect of asking: each call that answers true adds the identifier once more.
      GetIgnoredProvderList().Add(providerID);
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Addresses

TXADExtractBase::TXADExtractBase() : FPID(ScratchSegment<IPID>(FScratch, "PID")) {}

TXADExtractBase::~TXADExtractBase() = default;

TRef<IHL7XAD> TXADExtractBase::GetXAD(std::int32_t index) {
  return FPID->GetPatient_Address(index);
}

std::int32_t TXADExtractBase::GetXAD_Count() {
  return FPID->GetPatient_Address_Count();
}

TRef<IHL7XADList> TXADExtractBase::GetXAD_List() {
  return FPID->GetPatient_Address_List();
}

void TXADExtract::Execute(const std::string& reportText) {
  const std::vector<std::string> lines = SplitLines(KeepAsciiText(reportText));
  // Runs on through all windows, so addresses follow one another and each phone gets the index of
  // its address.
  std::int32_t found = 0;
  for (std::size_t line = 0; line < lines.size(); ++line) {
    if (!ReLineRegEx().IsMatch(lines[line])) continue;
    // The window is the "Re:" line and up to four after it, fewer near the end. CR LF is put back
    // after every line, even the last, because most of the patterns want a line break at the end.
    std::string window;
    for (std::size_t index = line; index < line + 5 && index < lines.size(); ++index)
      window += lines[index] + "\r\n";
    for (std::size_t pattern = 0; pattern < std::size(kAddressPatterns); ++pattern) {
      const std::vector<TRegExMatch> matches = AddressRegExes()[pattern]->SearchAll(window);
      if (matches.empty()) continue;
      const TAddressPattern& groups = kAddressPatterns[pattern];
      for (const TRegExMatch& match : matches) {
        TRef<IHL7XAD> address = PID()->GetPatient_Address(found);
        address->SetStreetAddress(StripLineBreaks(match.Group(groups.Street)));
        address->SetCity(StripLineBreaks(match.Group(groups.City)));
        const std::string postcode = StripLineBreaks(match.Group(groups.Postcode));
        address->SetPostCode(postcode);
        // Group 0 marks a layout that names no state, so the postcode decides.
        address->SetState(groups.State ? StripLineBreaks(match.Group(groups.State))
                                       : StateFromPostcode(postcode));
        if (groups.Phone)
          PID()->GetPhone_Number_Home(found)->SetFullNumber(
              StripLineBreaks(match.Group(groups.Phone)));
        ++found;
      }
      // Stops at the first layout that matched this window; later "Re:" lines still get their own.
      break;
    }
  }
}

}  // namespace halyard
