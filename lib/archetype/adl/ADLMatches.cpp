/*
 * Renders parsed archetype constraints as ADL text, HL7 fields and XML nodes, and tests counts and
 * values against them. For a match, asADL writes the braces and fills them from ConstraintText,
 * which builds on the virtual asString, so a derived class can change the text without touching
 * the frame. WriteToHL7 works the same way through asHL7Match and MatchType, while WriteToXML
 * fills a node that the caller supplies. Occurrences follow a similar scheme, with asString
 * deciding whether asADL writes anything. A match that owns a nested object passes Adopt on to it,
 * so that both get the same controller.
 */
#include "archetype/adl/ADLMatches.h"

#include <algorithm>
#include <cmath>

#include "XML/XMLLiteNode.h"
#include "archetype/adl/ADLArchetype.h"
#include "archetype/adl/ADLcADL.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/IZDEGen.h"
#include "util/ebStringBuffer.h"

namespace halyard::adl {

namespace {

// In the order ADL reads them; "ordered" wins over "unordered" when both are set.
void WriteListTypes(TcADLListTypes listTypes, TStringBuffer& sb) {
  if (listTypes & ltOrdered) {
    sb.AddString("; ordered");
  } else if (listTypes & ltUnordered) {
    sb.AddString("; unordered");
  }
  // Uniqueness is independent of the ordering, so both can appear: ltOrdered with ltUnique gives
  // "; ordered; unique".
  if (listTypes & ltUnique) sb.AddString("; unique");
}

// The ADL patterns by the value the parser gives their match.
struct TPatternText {
  const char* value;
  const char* pattern;
};

constexpr TPatternText kDatePatterns[] = {
    {"YYYYMMDD", "yyyy-mm-dd"},
    {"YYYYMM", "yyyy-mm-??"},
    {"YYYYMMXX", "yyyy-?\?-xx"},
    {"YYYY", "yyyy-?\?-??"},
};

constexpr TPatternText kDateTimePatterns[] = {
    {"HHMMSS", "hh:mm:ss"},
    {"HHMMXX", "hh:mm:xx"},
    {"HH", "hh:??:??"},
    {"YYYYMMDDHHMMSS", "yyyy-mm-dd hh:mm:ss"},
    {"YYYYMMDDHHMM", "yyyy-mm-dd hh:mm:??"},
    {"YYYYMMDDHHMMXX", "yyyy-mm-dd hh:mm:xx"},
    {"YYYYMMDDHH", "yyyy-mm-dd hh:??:xx"},
    {"YYYY", "yyyy-?\?-?? ??:??:??"},
};

// Compares whole values, so "YYYYMM" does not hit the "YYYYMMDD" row and the order of the rows
// does not matter. A value without a row gives a null pointer, which callers must test before
// making a string of it.
template <std::size_t N>
const char* PatternFor(const TPatternText (&patterns)[N], std::string_view value) {
  for (const TPatternText& entry : patterns) {
    if (value == entry.value) return entry.pattern;
  }
  return nullptr;
}

// An empty part is refused explicitly, because find would report it at position 0 and an empty
// value would then be accepted by every constraint that uses this test.
bool Contains(std::string_view text, std::string_view part) {
  return !part.empty() && text.find(part) != std::string_view::npos;
}

}  // namespace

// FRangeLow is the exact number here; TRangeOccurrences reuses it as its lower end.
TOccurrences::TOccurrences(IArchetype* controller, std::int32_t fixedRange)
    : TADLAggregated(controller), FRangeLow(fixedRange) {}

// The empty text is how asADL learns that there is nothing to write. Only the fixed form has this
// default: a range from 1 to 1 has its own asString and is written as "1..1".
std::string TOccurrences::asString() const {
  return FRangeLow == 1 ? std::string() : std::to_string(FRangeLow);
}

void TOccurrences::asADL(std::string_view prefix, TcADLListTypes listTypes,
                         TStringBuffer& sb) const {
  if (asString().empty()) return;
  asWrittenADL(prefix, listTypes, sb);
}

// Here the fixed 1, whose asString is empty, falls back to its number: with the prefix
// "occurrences" and no list types it gives " occurrences matches {1}". The list types come from
// the argument, not from FListType.
void TOccurrences::asWrittenADL(std::string_view prefix, TcADLListTypes listTypes,
                                TStringBuffer& sb) const {
  std::string text = asString();
  if (text.empty()) text = std::to_string(FRangeLow);
  sb.AddString(" ");
  sb.AddString(prefix);
  sb.AddString(" matches {");
  sb.AddString(text);
  WriteListTypes(listTypes, sb);
  sb.AddString("}");
}

void TOccurrences::SetReadAs(std::string_view keyword, std::string_view text) {
  FReadKeyword = keyword;
  FReadText = text;
}

// The keyword alone decides whether the constraint was read. No list types are added, since
// FReadText already carries them and they would appear twice.
void TOccurrences::asReadADL(TStringBuffer& sb) const {
  if (FReadKeyword.empty()) return;
  sb.AddString(" " + FReadKeyword + " matches {" + FReadText + "}");
}

TRangeOccurrences::TRangeOccurrences(IArchetype* controller, std::int32_t rangeLow,
                                     std::int32_t rangeHigh)
    : TOccurrences(controller, rangeLow), FRangeHigh(rangeHigh) {}

// Both ends are included. An open upper end gets no case of its own: kADLUnbounded is compared
// like any other number.
bool TRangeOccurrences::Accepts(std::int32_t count) const {
  return FRangeLow <= count && count <= FRangeHigh;
}

// Only a range open from 0 shortens to "*". From 1 without an upper end it is "1..*", and from 0
// to 1 it is "0..1".
std::string TRangeOccurrences::asString() const {
  if (FRangeLow == 0 && FRangeHigh == kADLUnbounded) return "*";
  return std::to_string(FRangeLow) + ".." +
         (FRangeHigh == kADLUnbounded ? std::string("*") : std::to_string(FRangeHigh));
}

// A null list is replaced by an empty one, so the other methods can dereference FList without a
// test. An empty list accepts no count.
TListOccurences::TListOccurences(IArchetype* controller,
                                 std::unique_ptr<std::vector<std::int32_t>> list)
    : TOccurrences(controller, 0),
      FList(list ? std::move(list) : std::make_unique<std::vector<std::int32_t>>()) {}

bool TListOccurences::Accepts(std::int32_t count) const {
  return std::find(FList->begin(), FList->end(), count) != FList->end();
}

std::string TListOccurences::asString() const { return ADLJoinIntegers(*FList); }

std::int32_t TListOccurences::RangeHigh() const {
  // max_element answers the end iterator for an empty list, which must not be dereferenced, hence
  // the separate 0. The list need not be sorted: 1, 3, 2 gives 3.
  return FList->empty() ? 0 : *std::max_element(FList->begin(), FList->end());
}

// Temp is what the base versions of asString and asHL7Match read. A derived class that passes an
// empty string and keeps its value in a field of its own has to override both.
TMatch::TMatch(IArchetype* controller, std::string_view matchValue)
    : TADLAggregated(controller), Temp(matchValue) {}

// The base sets no limit, so a derived match without its own Accepts, such as TIntegerRange, takes
// any value.
bool TMatch::Accepts(std::string_view) const { return true; }

std::string TMatch::asString() const {
  // typeid on the object gives the class it was created as, so the placeholder names the derived
  // class.
  if (Temp.empty()) return ClassNameOf(typeid(*this)) + " Not Complete";
  // "*" is ADL's "anything"; in quotes it would read back as a string.
  if (Temp == "*" && MatchType() == mtAny) return Temp;
  return "\"" + Temp + "\"";
}

// A range of 0 to 99 with the written form "|0..<100|" and the assumed value "5" gives "|0..<100|;
// 5" when asRead is set, and "|0..99|; 5" otherwise. Without a written form both calls give the
// same text.
std::string TMatch::ConstraintText(bool asRead) const {
  std::string text = asRead && !FWrittenForm.empty() ? FWrittenForm : asString();
  if (!FAssumedValue.empty()) text += "; " + FAssumedValue;
  return text;
}

void TMatch::asADL(TStringBuffer& sb, int, TcADLListTypes listTypes) const {
  sb.AddString(" matches {");
  // Passing false leaves the written form out, so this output depends on the stored values alone.
  // The assumed value is part of this text and therefore stands before the list types.
  sb.AddString(ConstraintText(false));
  WriteListTypes(listTypes, sb);
  sb.AddString("}");
  sb.AddLineBreak();
}

// Both values come from virtual calls, so a match with a single HL7 text needs no version of its
// own. The matches that carry a list of codes override this and fill Match_Codes instead of
// Match_Value.
void TMatch::WriteToHL7(IZDE& zde) const {
  zde.setMatch_Value(asHL7Match());
  zde.setMatch_Type(MatchTypeName(MatchType()));
}

TBooleanMatch::TBooleanMatch(IArchetype* controller, std::string_view matchValue)
    : TMatch(controller, ""), FBooleanValue(matchValue) {}

bool TBooleanMatch::Accepts(std::string_view value) const {
  return Contains(FBooleanValue, UpperCase(value));
}

// "true" in any letter case and any integer other than 0 give "Y", so "2" is "Y" and "0" is "N".
// Text that is neither gives "N" as well.
std::string TBooleanMatch::asHL7Match() const {
  bool truth = false;
  int number = 0;
  if (SameText(FBooleanValue, "true")) {
    truth = true;
  } else if (TryStrToInt(FBooleanValue, number)) {
    truth = number != 0;
  }
  return truth ? "Y" : "N";
}

TCharacter::TCharacter(IArchetype* controller, std::string_view matchValue)
    : TMatch(controller, ""), FCharacters(matchValue) {}

// The value is looked up as a run of characters: with "abc" stored, "b" and "bc" are accepted,
// "ac" and the empty value are not. Letter case counts.
bool TCharacter::Accepts(std::string_view value) const { return Contains(FCharacters, value); }

std::string TCharacter::asString() const { return ADLQuoted(FCharacters, '\''); }

void TCharacter::WriteToXML(TXMLNode& root) const { root.SetValueAsString(FCharacters); }

TDuration::TDuration(IArchetype* controller, std::string_view matchValue)
    : TMatch(controller, ""), FDuration(matchValue) {}

void TDuration::WriteToXML(TXMLNode& root) const {
  root.NodeFindOrCreate("matchData")->SetValueAsString(FDuration);
}

std::string TDateMatch::asString() const {
  if (!FPattern.empty()) return FPattern;
  const char* pattern = PatternFor(kDatePatterns, Temp);
  return pattern ? pattern : "TDateMatch";
}

std::string TDateTimeMatch::asString() const {
  if (!FPattern.empty()) return FPattern;
  const char* pattern = PatternFor(kDateTimePatterns, Temp);
  return pattern ? pattern : "TDateTimeMatch";
}

void TDateMatch::WriteToXML(TXMLNode& root) const { root.SetValueAsString("YYYY"); }

void TDateTimeMatch::WriteToXML(TXMLNode& root) const { root.SetValueAsString("min"); }

TIntegerRange::TIntegerRange(IArchetype* controller, std::int32_t low, std::int32_t high)
    : TMatch(controller, ""), Flow(low), FHigh(high) {}

// Equal ends give a plain number, so 5 to 5 is "5" without bars, while 0 to 10 is "|0..10|". The
// open end has to be handled before asHL7Match is used, because that method writes kADLUnbounded
// out as digits.
std::string TIntegerRange::asString() const {
  if (Flow == FHigh) return std::to_string(Flow);
  if (FHigh == kADLUnbounded) return "|" + std::to_string(Flow) + "..*|";
  return "|" + asHL7Match() + "|";
}

std::string TIntegerRange::asHL7Match() const {
  return std::to_string(Flow) + ".." + std::to_string(FHigh);
}

void TIntegerRange::WriteToXML(TXMLNode& root) const {
  root.NodeNew("rangeLowInt")->SetValueAsInteger(Flow);
  root.NodeNew("rangeHighInt")->SetValueAsInteger(FHigh);
}

TIntegerMatchList::TIntegerMatchList(IArchetype* controller,
                                     std::unique_ptr<std::vector<std::int32_t>> list)
    : TMatch(controller, ""),
      FIntegerList(list ? std::move(list) : std::make_unique<std::vector<std::int32_t>>()) {}

std::string TIntegerMatchList::asString() const { return ADLJoinIntegers(*FIntegerList); }

void TIntegerMatchList::WriteToXML(TXMLNode& root) const {
  std::string values;
  // The separator depends on the text built so far, so no blank stands before the first number: 1,
  // 2, 3 gives "1 2 3".
  for (std::int32_t value : *FIntegerList) values += (values.empty() ? "" : " ") + std::to_string(value);
  root.SetValueAsString(values);
}

TExtendedRange::TExtendedRange(IArchetype* controller, double low, double high)
    : TMatch(controller, ""), Flow(low), FHigh(high) {}

void TExtendedRange::WriteToXML(TXMLNode& root) const {
  root.NodeNew("rangeLowExt")->SetValueAsString(ADLRealToStr(Flow));
  root.NodeNew("rangeHighExt")->SetValueAsString(ADLRealToStr(FHigh));
}

// Unlike the integer range, equal ends are not shortened to a single number; both are written
// between the bars.
std::string TExtendedRange::asString() const {
  return "|" + ADLRealToStr(Flow) + ".." + ADLRealToStr(FHigh) + "|";
}

std::string TExtendedRange::asHL7Match() const {
  return ADLFloatToStr(Flow) + ".." + ADLFloatToStr(FHigh);
}

TExtendedList::TExtendedList(IArchetype* controller, std::vector<double> values)
    : TMatch(controller, ""), FEList(std::move(values)) {}

std::string TExtendedList::asString() const {
  std::vector<std::string> texts;
  for (double value : FEList) texts.push_back(ADLRealToStr(value));
  return ADLJoin(texts, ", ");
}

void TExtendedList::WriteToXML(TXMLNode& root) const {
  std::string values;
  for (double value : FEList) values += (values.empty() ? "" : " ") + ADLRealToStr(value);
  root.SetValueAsString(values);
}

std::string TExtendedList::asHL7Match() const {
  std::vector<std::string> texts;
  for (double value : FEList) texts.push_back(ADLFloatToStr(value));
  return ADLJoin(texts, ", ");
}

TNumericalComparison::TNumericalComparison(IArchetype* controller, TcADLComparator comparator,
                                           double value)
    : TMatch(controller, ""), FComparator(comparator), Fvalue(value) {}

bool TNumericalComparison::Accepts(std::string_view value) const {
  // This check relies on compEQUALS being the highest comparator, so one added after it would
  // raise here. It comes before the value is parsed, so an unknown comparator raises even for text
  // that is not a number.
  if (FComparator > compEQUALS) throw Exception(kUnknownComparator);
  double x = 0;
  // Text that is not a number fails every comparison, compNOTEQUAL included.
  if (!TryStrToFloat(value, x)) return false;
  switch (FComparator) {
    case compGE: return x >= Fvalue;
    case compGT: return x > Fvalue;
    case compLE: return x <= Fvalue;
    case compLT: return x < Fvalue;
    case compNOTEQUAL: return x != Fvalue;
    case compEQUALS: return x == Fvalue;
  }
  return false;
}

// asString puts its bars around this text, so an unknown comparator raises while ADL is being
// written too.
std::string TNumericalComparison::asHL7Match() const {
  std::string op = ComparatorText(FComparator);
  if (op.empty()) throw Exception(kUnknownComparator);
  return op + " " + ADLFloatToStr(Fvalue);
}

void TNumericalComparison::WriteToXML(TXMLNode& root) const {
  double low = 0;
  double high = 0;
  switch (FComparator) {
    case compGE: low = Fvalue; high = kADLUnbounded; break;
    case compGT:
    case compNOTEQUAL: low = Fvalue + 1; high = kADLUnbounded; break;
    case compLE: low = 0; high = Fvalue; break;
    case compLT: low = 0; high = Fvalue - 1; break;
    case compEQUALS: low = high = std::trunc(Fvalue); break;
    default: throw Exception(kUnknownComparator);
  }
  // The nodes are added only after the switch, so an unknown comparator raises before root has
  // been changed.
  root.NodeNew("rangeLowExt")->SetValueAsString(ADLFloatToStr(low));
  root.NodeNew("rangeHighExt")->SetValueAsString(ADLFloatToStr(high));
}

// The match type is chosen by the caller and returned by MatchType, so one class can serve several
// kinds of match.
TRegexMatch::TRegexMatch(IArchetype* controller, std::string_view matchValue,
                         TcADLMatchType extendedMatchType)
    : TMatch(controller, ""), FRegex(matchValue), FExtendedMatchType(extendedMatchType) {}

std::string TRegexMatch::asString() const {
  const std::string_view regex = FRegex;
  const bool delimited =
      regex.size() >= 2 && (regex.starts_with("=~") || regex.starts_with("!~") ||
                            ((regex.front() == '/' || regex.front() == '^') &&
                             regex.back() == regex.front()));
  return delimited ? FRegex : "/" + FRegex + "/";
}

// Strips every slash at either end but none inside: "/a/b/" gives "a/b". Carets used as delimiters
// stay. Text made only of slashes, or none at all, gives an empty result.
std::string TRegexMatch::asHL7Match() const {
  std::size_t begin = FRegex.find_first_not_of('/');
  if (begin == std::string::npos) return {};
  std::size_t end = FRegex.find_last_not_of('/');
  return FRegex.substr(begin, end - begin + 1);
}

void TRegexMatch::WriteToXML(TXMLNode& root) const { root.SetValueAsString(asHL7Match()); }

TStringListMatch::TStringListMatch(IArchetype* controller, std::vector<std::string> lines)
    : TMatch(controller, ""), FStringList(std::move(lines)) {}

void TStringListMatch::CommaTextForLine(std::string_view line, TStringBuffer& sb) {
  sb.AddString(ADLQuoted(line));
}

std::string TStringListMatch::asString() const {
  TStringBuffer sb(4096, 4096);
  for (std::size_t i = 0; i < FStringList.size(); ++i) {
    if (i > 0) sb.AddString(", ");
    CommaTextForLine(FStringList[i], sb);
  }
  return sb.Data();
}

void TStringListMatch::WriteToXML(TXMLNode& root) const {
  for (const std::string& line : FStringList) root.NodeNew("item")->AttributeAdd("value", line);
}

// Splits at the first "=": "local=at0001" gives "local" here and "at0001" from Code. Without a "="
// the whole line is the terminology and the code is empty.
std::string TOrdinalChoiceEntry::Terminology() const { return Line.substr(0, Line.find('=')); }

std::string TOrdinalChoiceEntry::Code() const {
  std::size_t equals = Line.find('=');
  return equals == std::string::npos ? std::string() : Line.substr(equals + 1);
}

TOrdinalChoice::TOrdinalChoice(IArchetype* controller, std::vector<TOrdinalChoiceEntry> choices)
    : TMatch(controller, ""), FChoiceList(std::move(choices)) {}

// Ordinal 1 with "local=at0001" gives "1|[local::at0001]". An empty terminology drops the "::" as
// well, so "=at0001" gives "1|[at0001]"; the HL7 text keeps it and gives "1|::at0001".
std::string TOrdinalChoice::asString() const {
  std::vector<std::string> texts;
  for (const TOrdinalChoiceEntry& choice : FChoiceList) {
    const std::string terminology = choice.Terminology();
    texts.push_back(std::to_string(choice.Ordinal) + "|[" +
                    (terminology.empty() ? std::string() : terminology + "::") + choice.Code() +
                    "]");
  }
  return ADLJoin(texts, ", ");
}

std::string TOrdinalChoice::asHL7Match() const {
  std::vector<std::string> texts;
  for (const TOrdinalChoiceEntry& choice : FChoiceList) {
    texts.push_back(std::to_string(choice.Ordinal) + "|" + choice.Terminology() + "::" +
                    choice.Code());
  }
  return ADLJoin(texts, ", ");
}

// Choice i goes to code i, so the order of the list is kept. The ordinal travels as the alternate
// identifier under the coding system "Ordinal", next to the code itself.
void TOrdinalChoice::WriteToHL7(IZDE& zde) const {
  zde.setMatch_Type(MatchTypeName(MatchType()));
  for (std::size_t i = 0; i < FChoiceList.size(); ++i) {
    TRef<IHL7CE> code = zde.getMatch_Codes(static_cast<std::int32_t>(i));
    code->SetIdentifier(FChoiceList[i].Code());
    code->SetNameOfCodingSystem(FChoiceList[i].Terminology());
    code->SetAlternateIdentifier(std::to_string(FChoiceList[i].Ordinal));
    code->SetNameOfAlternateCodingSystem("Ordinal");
  }
}

void TOrdinalChoice::WriteToXML(TXMLNode& root) const {
  for (const TOrdinalChoiceEntry& choice : FChoiceList) {
    TXMLNode* item = root.NodeNew("item");
    item->AttributeAdd("code", choice.Code());
    item->AttributeAdd("namespace", choice.Terminology());
    item->AttributeAdd("ordinalChoice", choice.Ordinal);
  }
}

// A null list is replaced by an empty one with the same controller, which lets the other methods
// use FReferenceSection without a test.
TReferenceSectionMatch::TReferenceSectionMatch(IArchetype* controller,
                                               std::unique_ptr<TReferenceList> referenceList)
    : TMatch(controller, ""),
      FReferenceSection(referenceList ? std::move(referenceList)
                                      : std::make_unique<TReferenceList>(controller)) {}

TReferenceSectionMatch::~TReferenceSectionMatch() = default;

// The base does not know the owned list, so the list has to be given the new controller here.
void TReferenceSectionMatch::Adopt(IArchetype* controller) {
  TMatch::Adopt(controller);
  FReferenceSection->Adopt(controller);
}

std::string TReferenceSectionMatch::asString() const {
  return "[" + FReferenceSection->asString() + "]";
}

std::string TReferenceSectionMatch::ConstraintText(bool asRead) const {
  const std::string& assumed = FReferenceSection->AssumedCode();
  // An assumed code held by the reference list takes over from the base's assumed value and
  // written form; those count only when the list has none.
  if (assumed.empty()) return TMatch::ConstraintText(asRead);
  // With at0001 and at0002 in "local" and at0002 assumed, this gives "[local::at0001, at0002;
  // at0002]", provided the list's own text is "local::at0001, at0002".
  if (asRead) return "[" + FReferenceSection->asString() + "; " + assumed + "]";
  const std::string& nameSpace = FReferenceSection->NameSpace();
  return asString() + "; [" + (nameSpace.empty() ? "" : nameSpace + "::") + assumed + "]";
}

void TReferenceSectionMatch::WriteToHL7(IZDE& zde) const {
  zde.setMatch_Type(MatchTypeName(MatchType()));
  for (int i = 0; i < FReferenceSection->Count(); ++i) {
    TRef<IHL7CE> code = zde.getMatch_Codes(i);
    // The list has one namespace for all its codes, so it is repeated on each coded element.
    code->SetIdentifier(FReferenceSection->Items(i));
    code->SetNameOfCodingSystem(FReferenceSection->NameSpace());
  }
}

void TReferenceSectionMatch::WriteToXML(TXMLNode& root) const {
  TXMLNode* choices = root.NodeNew("choices");
  choices->AttributeAdd("namespace", FReferenceSection->NameSpace());
  for (int i = 0; i < FReferenceSection->Count(); ++i) {
    choices->NodeNew("item")->SetValueAsString(FReferenceSection->Items(i));
  }
  root.NodeFindOrCreate("defaultIndex")->SetValueAsInteger(-1);
}

TUseNodeMatch::TUseNodeMatch(IArchetype* controller, std::unique_ptr<TcADLNodeReference> node)
    : TMatch(controller, ""), FNode(std::move(node)) {
  // Tests the field and not the parameter, which is null after the move whatever was passed. Later
  // methods dereference FNode without a test and depend on this check.
  if (!FNode) ADLAssertionFailed(kNodeReferenceIsNil);
}

TUseNodeMatch::~TUseNodeMatch() = default;

void TUseNodeMatch::Adopt(IArchetype* controller) {
  TMatch::Adopt(controller);
  FNode->Adopt(controller);
}

std::string TUseNodeMatch::asString() const { return FNode->asString(); }

std::string TUseNodeMatch::PublishedPath() const {
  std::string path = FNode->ReadPath().empty() ? FNode->asString() : FNode->ReadPath();
  // Removes a single closing slash, so "/a/b/" becomes "/a/b". The length test keeps the root path
  // "/" from becoming empty.
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Writes no "matches" and no braces, and leaves out the list types and any assumed value.
void TUseNodeMatch::asADL(TStringBuffer& sb, int, TcADLListTypes) const {
  sb.AddString(asString());
  sb.AddLineBreak();
}

void TUseNodeMatch::WriteToXML(TXMLNode& root) const {
  root.NodeNew("nodePath")->SetValueAsString(asHL7Match());
}

// A missing reference is replaced by a new one made with the controller, where TUseNodeMatch
// raises instead.
TArchetypeMatch::TArchetypeMatch(IArchetype* controller,
                                 std::unique_ptr<TcADLNodeReference> nodeReference)
    : TMatch(controller, ""),
      FNodeReference(nodeReference ? std::move(nodeReference)
                                   : std::make_unique<TcADLNodeReference>(controller)) {}

TArchetypeMatch::~TArchetypeMatch() = default;

void TArchetypeMatch::Adopt(IArchetype* controller) {
  TMatch::Adopt(controller);
  FNodeReference->Adopt(controller);
}

std::string TArchetypeMatch::asString() const { return FNodeReference->asString(); }

void TArchetypeMatch::WriteToXML(TXMLNode& root) const {
  root.NodeFindOrCreate("identifier")->SetValueAsString(asHL7Match());
  root.NodeFindOrCreate("nameOfCodingSystem")->SetValueAsString("OpenEHR");
}

// A null body becomes an empty one, so FasdADL can be used without a test.
TdADLMatch::TdADLMatch(IArchetype* controller, std::unique_ptr<TdADL> body,
                       std::string_view typeName)
    : TMatch(controller, ""),
      FasdADL(body ? std::move(body) : std::make_unique<TdADL>(controller)),
      FTypeName(typeName.empty() ? std::string_view("C_QUANTITY") : typeName) {}

// Defined here because TdADL is only forward-declared in the header, and unique_ptr needs the
// complete type to delete it.
TdADLMatch::~TdADLMatch() = default;

void TdADLMatch::Adopt(IArchetype* controller) {
  TMatch::Adopt(controller);
  FasdADL->Adopt(controller);
}

std::string TdADLMatch::asString() const {
  TStringBuffer sb(4096, 4096);
  // Set before the first line is added, so that the breaks in the returned text are CR LF.
  sb.SetTextLineBreakStyle(tlbsCRLF);
  sb.AddLine(FTypeName + " <");
  FasdADL->asADL(sb, 0, "1.2");
  sb.AddLine(">");
  return sb.Data();
}

// Lays the body out over several lines instead of using asString: the type name, "<" and ">" stand
// one level deeper than the statement, the body two levels deeper, and the closing brace lines up
// with the statement. List types and an assumed value are not written.
void TdADLMatch::asADL(TStringBuffer& sb, int indentLevel, TcADLListTypes) const {
  sb.AddLine(" matches {");
  ADLIndent(sb, indentLevel + 1);
  sb.AddLine(FTypeName);
  ADLIndent(sb, indentLevel + 1);
  sb.AddLine("<");
  FasdADL->asADL(sb, indentLevel + 2, "1.2");
  ADLIndent(sb, indentLevel + 1);
  sb.AddLine(">");
  ADLIndent(sb, indentLevel);
  sb.AddLine("}");
}

// The expression is kept and given back unchanged as both ADL and HL7 text; unlike in TRegexMatch,
// no slashes are added or stripped.
TAllowArchetypeMatch::TAllowArchetypeMatch(IArchetype* controller, std::string_view matchValue)
    : TMatch(controller, ""), FRegex(matchValue) {}

}  // namespace halyard::adl
