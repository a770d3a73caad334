/*
 * Turns an RTF letter into HL7 formatted text and collects document properties, embedded segments,
 * fields and tables on the way. Convert resets its working state, opens a first paragraph and runs
 * the inherited parser, which calls back into the overrides here. Control words steer the current
 * section, alignment, tab stops and parameter state, while text goes to the open field, the
 * destination or the current section. One section is open at a time; it moves to the section list
 * when the next begins, and the list renders the final string. Fields and parameters stay in the
 * converter so that callers can read them or fill a patient segment after Convert.
 */
#include "convert/RTF2QD.h"

#include <algorithm>
#include <cstring>

#include "convert/RTFTable.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IPIDGen.h"
#include "util/UnicodeCharMap.h"

namespace halyard::rtf2hl7 {


namespace {

constexpr const char* kRTFEndHeader = "//endheader";
constexpr const char* kRTF2QDLogLocation = "TRTF2QD.HandleControl";
constexpr const char* kRTFRowOutsideTable = "should be in table when try and leave one";
constexpr const char* kRTFNoCurrentField = "Current field is nil";
// The words of the document properties that DestinationControl acts on.
constexpr std::string_view kRTFPropertyWords[] = {"propname", "title", "author", "proptype",
                                                  "staticval"};
// Texts handed out again and again, made once.
const std::string kQDBoldOn(1, '\x02');
const std::string kQDBoldOff(1, '\x03');
const std::string kQDDash(1, '-');

// Embedded segments start a parameter of their own; other texts continue the last one.
constexpr std::pair<const char*, const char*> kRTFEmbeddedSegments[] = {
    {"PID|", "PID"}, {"OBR|", "OBR"}, {"PV1|", "PV1"}, {"ORC|", "ORC"}};

// Folds only A to Z, independent of locale, so "Title" becomes "title" while bytes of non-ASCII
// letters stay as they are and must match exactly.
std::string LowerParamName(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The words HandleControl acts on, and those the sections take ("tab" in a paragraph, cells in a
// table); a letter's other words (fonts, sizes, spacing) are the reader's.
enum class TQDControl {
  Other, Field, UC, U, Par, Line, TRowD, Row, InTbl, Right, Left, Centre, ParD, Tx, EnDash, Hex,
  Annotation, Tab, Section
};

// Classifies a control word in two steps: the word-start table turns most foreign words away
// cheaply, then the length picks the few full comparisons. A word added to the switch must also be
// in the table, or it may be dismissed as Other before it is compared, and it must stand under the
// case for its own length.
TQDControl QDControlOf(std::string_view word) {
  static constexpr TRTFWordStarts kWords{
      "u",    "'",     "uc",    "qr",    "ql",     "qj",      "qd",         "qc",
      "tx",   "par",   "row",   "tab",   "line",   "pard",    "cell",       "field",
      "trowd", "intbl", "endash", "lastrow", "annotation", "specialtab"};
  if (!kWords.MayHold(word)) return TQDControl::Other;
  switch (word.size()) {
    case 1:
      if (IsRTFWord(word, "u")) return TQDControl::U;
      if (IsRTFWord(word, "'")) return TQDControl::Hex;
      break;
    case 2:
      if (IsRTFWord(word, "uc")) return TQDControl::UC;
      if (IsRTFWord(word, "qr")) return TQDControl::Right;
      // Justified and distributed text has no form of its own here and is laid out as
      // left-aligned.
      if (IsRTFWord(word, "ql") || IsRTFWord(word, "qj") || IsRTFWord(word, "qd")) {
        return TQDControl::Left;
      }
      if (IsRTFWord(word, "qc")) return TQDControl::Centre;
      if (IsRTFWord(word, "tx")) return TQDControl::Tx;
      break;
    case 3:
      if (IsRTFWord(word, "par")) return TQDControl::Par;
      if (IsRTFWord(word, "row")) return TQDControl::Row;
      if (IsRTFWord(word, "tab")) return TQDControl::Tab;
      break;
    case 4:
      if (IsRTFWord(word, "line")) return TQDControl::Line;
      if (IsRTFWord(word, "pard")) return TQDControl::ParD;
      if (IsRTFWord(word, "cell")) return TQDControl::Section;
      break;
    case 5:
      if (IsRTFWord(word, "field")) return TQDControl::Field;
      if (IsRTFWord(word, "trowd")) return TQDControl::TRowD;
      if (IsRTFWord(word, "intbl")) return TQDControl::InTbl;
      break;
    case 6:
      if (IsRTFWord(word, "endash")) return TQDControl::EnDash;
      break;
    case 7:
      if (IsRTFWord(word, "lastrow")) return TQDControl::Section;
      break;
    case 10:
      if (IsRTFWord(word, "annotation")) return TQDControl::Annotation;
      if (IsRTFWord(word, "specialtab")) return TQDControl::Section;
      break;
    default:
      break;
  }
  return TQDControl::Other;
}

// Takes the bold markers (2 and 3) out; the text between them moves in whole stretches.
void EraseFTBoldMarkers(std::string& text) {
  char* const begin = text.data();
  const char* const end = begin + text.size();
  const auto find = [end](const char* from, int marker) {
    const void* found = std::memchr(from, marker, static_cast<std::size_t>(end - from));
    return found ? static_cast<const char*>(found) : end;
  };
  const char* nextBold = find(begin, '\x02');
  const char* nextNormal = find(begin, '\x03');
  const char* read = begin;
  char* write = begin;
  while (nextBold != end || nextNormal != end) {
    const char* marker = std::min(nextBold, nextNormal);
    const auto stretch = static_cast<std::size_t>(marker - read);
    // Source and target may overlap, since they are only as far apart as the markers dropped so
    // far; memcpy would not do.
    if (write != read) std::memmove(write, read, stretch);
    write += stretch;
    read = marker + 1;
    // Only the marker just passed is searched for again. The other position still lies ahead, so
    // the text is scanned at most once for each marker.
    if (marker == nextBold) nextBold = find(read, '\x02');
    else nextNormal = find(read, '\x03');
  }
  const auto rest = static_cast<std::size_t>(end - read);
  if (write != read) std::memmove(write, read, rest);
  text.resize(static_cast<std::size_t>(write + rest - begin));
}

// Called from a catch block in the middle of a letter, so trouble while logging must not end the
// conversion. With the framework stopped or no log present, the report is dropped.
void LogIgnoredTabStop(const Exception& e) {
  LogWithoutRaising([&] {
    if (IsFrameworkStopped()) return;
    TRef<IebLog> log = Framework()->Log();
    if (log) log->SendException(e, kRTF2QDLogLocation, false);
  });
}

}  // namespace

std::string RTFUnicodeCharacterText(char32_t c, bool substitutions) {
  // Without substitutions the character is kept exactly, including no-break and zero-width blanks.
  if (!substitutions) return Utf8Encode(c);
  if (c == 0x00A0 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F) return " ";
  // A zero-width space has no plain counterpart and vanishes; callers must accept an empty text.
  if (c == 0x200B) return "";
  if (c >= 0x2010 && c <= 0x2015) return "-";
  if (c == 0x2018 || c == 0x2019 || c == 0x201B || c == 0x2032 || c == 0x2035) return "'";
  if (c == 0x201C || c == 0x201D || c == 0x201F || c == 0x2033 || c == 0x2036) return "\"";
  if (c == 0x2039) return "<";
  if (c == 0x203A) return ">";
  return Utf8Encode(c);
}

TRTF2QD::TRTF2QD()
    : TRTF2QD(TRTFReaderSettings::FromFramework(), RTFLineWidthSetting(),
              TDataTableSettings::FromFramework()) {}

// The line width is needed in three places: the section list, the tab manager and the copy kept
// here for later paragraphs, tables and tab managers.
TRTF2QD::TRTF2QD(const TRTFReaderSettings& settings, int lineWidth,
                 const TDataTableSettings& tableSettings)
    : TebRTFReader(settings),
      FLineWidth(lineWidth),
      FRTFSectionList(lineWidth),
      FCurrentTabs(MakeRef<TTabManager>(lineWidth)) {
  FRTFSectionList.SetDataTableSettings(tableSettings);
}

TRTF2QD::~TRTF2QD() = default;

// Read at the moment a paragraph is made, so a change of the wrap setting affects only paragraphs
// made afterwards. Set it before Convert, which makes the first one.
int TRTF2QD::ParagraphLineLength() const {
  return FWordWrapParagraphs ? FRTFSectionList.LineLength() : kRTFUnwrappedLineLength;
}

std::string TRTF2QD::Convert(std::string_view ARTF) {
  FBoldState = ftbsNone;
  FRTFSectionList.Clear();
  FCurrentTabs = MakeRef<TTabManager>(FLineWidth);
  FParams.clear();
  // A section must be open before parsing starts, because the callbacks use FCurrentSection
  // without testing it.
  SetCurrentSection(NewParagraphSection(), false);
  FLastParamName.clear();
  FLastWPParam.clear();
  FlastWPParamCounter = 0;
  FParamState = psNone;
  FPendingHighSurrogate = 0;
  ParseRTF(ARTF);
  // A letter may end on the first half of a surrogate pair. The flush writes into the current
  // section, so it has to come before that section is handed to the list.
  FlushPendingSurrogate();
  AddCurrentSection();
  std::string result = FRTFSectionList.DataString();
  // Everything up to and including the first end mark is dropped: "abc//endheaderText" leaves
  // "Text". Without the mark the result stays whole.
  const std::size_t header = result.find(kRTFEndHeader);
  if (header != std::string::npos) {
    result.erase(0, header + std::string_view(kRTFEndHeader).size());
  }
  // Asked after the last section has been added, so a table that ends the letter counts too.
  if (HasTableSections()) EraseFTBoldMarkers(result);
  return result;
}

// Looks only at sections already in the list; the one still open is not seen.
bool TRTF2QD::HasTableSections() const {
  for (int i = 0; i < FRTFSectionList.Count(); ++i) {
    if (FRTFSectionList.GetSectionType(i) == rtfTable) return true;
  }
  return false;
}

std::string TRTF2QD::GetParam(const std::string& ParamName) const {
  auto found = FParams.find(LowerParamName(ParamName));
  return found == FParams.end() ? std::string() : found->second.second;
}

// The key is the lower-case name and the entry keeps the spelling last given, so "Title" and
// "TITLE" share one entry and the later value wins. An empty value removes the entry, which
// GetParam then reports as an empty string.
void TRTF2QD::SetParam(const std::string& name, const std::string& value) {
  if (value.empty()) FParams.erase(LowerParamName(name));
  else FParams[LowerParamName(name)] = {name, value};
}

// Gives the open section away. Callers that go on taking text must set a new one straight after.
void TRTF2QD::AddCurrentSection() {
  if (FCurrentSection) FRTFSectionList.Add(std::move(FCurrentSection));
}

std::unique_ptr<TRTFSectionItem> TRTF2QD::NewParagraphSection() {
  return FRTFSectionList.MakeSection<TRTFParagraph>(ParagraphLineLength(), FLineWidth);
}

// The alignment carries over, as RTF paragraph settings hold until they are changed or reset.
void TRTF2QD::NewParagraph() {
  AddCurrentSection();
  SetCurrentSection(NewParagraphSection(), false);
  FCurrentSection->SetAlign(FAlign);
}

void TRTF2QD::SetCurrentSection(std::unique_ptr<TRTFSectionItem> section, bool isTable) {
  FCurrentSection = std::move(section);
  FCurrentIsTable = isTable;
}

void TRTF2QD::SetSectionAlign(TAlignment align) {
  FCurrentSection->SetAlign(align);
  FAlign = align;
}

bool TRTF2QD::HandleControl(std::string_view AControl, std::string_view AControlParam) {
  // An open field sees every control word first, including those that are also acted on below.
  if (FCurrentField) FCurrentField->HandleControl(AControl, AControlParam);
  switch (QDControlOf(AControl)) {
    case TQDControl::Other:
      return false;
    case TQDControl::Tab:
      // The current section's stops are always the current ones; a paragraph is given them only
      // when it has a tab to place.
      FCurrentSection->AddTabmanager(FCurrentTabs);
      return FCurrentSection->HandleControl(AControl, AControlParam);
    case TQDControl::Section:
      return FCurrentSection->HandleControl(AControl, AControlParam);
    case TQDControl::Field:
      // The group depth is recorded with the field; GroupLevelChanged uses it to tell when the
      // field's own group has closed. The list holds a second reference, so the field can still be
      // read after it is no longer current.
      FCurrentField = MakeRef<TRTFField>(GroupCount(), FFieldPopup);
      FFieldList.push_back(FCurrentField);
      FParamState = psInField;
      return true;
    case TQDControl::UC:
      CharacterState().SetAnsiCharsToSkipAfterUnicodeCharacter(StrToIntDef(AControlParam, 1));
      return true;
    case TQDControl::U:
      UnicodeCharacter(AControlParam);
      return true;
    case TQDControl::Par:
    case TQDControl::Line:
      // Inside a row, breaks belong to the cell being filled and must not close the table section.
      if (FInTable) return FCurrentSection->HandleControl(AControl, AControlParam);
      // The mark goes on the section that is ending, so it has to be set before NewParagraph moves
      // that section into the list.
      if (IsRTFWord(AControl, "line")) FCurrentSection->SetLineFollows(true);
      NewParagraph();
      return true;
    case TQDControl::TRowD:
      // A repeated row definition within an open row changes nothing.
      if (FInTable) return true;
      // After "\row" the table remains the current section, so a following "\trowd" adds to the
      // same table. If text came between the rows, DocumentText has already opened a paragraph,
      // and a second table starts here.
      if (!FCurrentIsTable) {
        AddCurrentSection();
        SetCurrentSection(
            FRTFSectionList.MakeSection<TRTFTable>(FRTFSectionList.LineLength(), FLineWidth),
            true);
        FCurrentSection->SetAlign(FAlign);
      }
      FInTable = true;
      return true;
    case TQDControl::Row:
      HALYARD_ASSERT(FInTable, kRTFRowOutsideTable);
      // Only the row is over; FCurrentIsTable stays true so that another row can join.
      FInTable = false;
      return FCurrentSection->HandleControl(AControl, AControlParam);
    case TQDControl::InTbl:
      FInTable = true;
      return true;
    case TQDControl::Right:
      SetSectionAlign(alRight);
      return true;
    case TQDControl::Left:
      SetSectionAlign(alLeft);
      return true;
    case TQDControl::Centre:
      SetSectionAlign(alCentre);
      return true;
    case TQDControl::ParD:
      FAlign = alLeft;
      // Stops are read only while a paragraph takes its text, so a manager that still has none
      // serves as the fresh one.
      if (FCurrentTabs->Count() > 0 || FCurrentTabs->GetHaveRealTabs()) {
        // The manager is replaced, not emptied, because earlier paragraphs may have been given the
        // old one.
        FCurrentTabs = MakeRef<TTabManager>(FLineWidth);
      }
      return true;
    case TQDControl::Tx:
      if (FInTable) return true;
      // A stop whose number cannot be read costs only that stop; the exception is logged and the
      // letter goes on.
      try {
        FCurrentTabs->AddTab(StrToInt(AControlParam));
      } catch (const Exception& e) {
        LogIgnoredTabStop(e);
      }
      return true;
    case TQDControl::EnDash:
      FCurrentSection->AddText(kQDDash, otText);
      return true;
    case TQDControl::Hex:
      FCurrentSection->AddText(RTFHexEscapeToText(AControlParam, PerformCharSubstitutions()),
                               otText);
      return true;
    case TQDControl::Annotation:
      // From here the destination's text is read as embedded segments, until the destination
      // changes or a field takes over the state.
      FParamState = psExpectingWPparams;
      return false;
  }
  return FCurrentSection->HandleControl(AControl, AControlParam);
}

// Characters beyond the 16-bit range come as two "\u" words, the halves of a surrogate pair; they
// are joined, and a half without its partner becomes U+FFFD.
void TRTF2QD::UnicodeCharacter(std::string_view AControlParam) {
  const int value = StrToInt(AControlParam);
  // RTF writes the number as a signed 16-bit value, so codes above 32767 arrive negative; the mask
  // restores them. For example, -3913 becomes 0xF0B7.
  const char32_t unit = static_cast<char32_t>(static_cast<unsigned>(value) & 0xFFFF);
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    // A second high half in a row means the first has no partner, so that one is written out
    // before the new one is kept.
    FlushPendingSurrogate();
    FPendingHighSurrogate = unit;
  } else if (unit >= 0xDC00 && unit <= 0xDFFF && FPendingHighSurrogate != 0) {
    // Each half carries ten bits. 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
    const char32_t character = 0x10000 + ((FPendingHighSurrogate - 0xD800) << 10) + (unit - 0xDC00);
    // Cleared before the output, since DocumentText would otherwise take the half as still pending
    // and put a replacement character in front.
    FPendingHighSurrogate = 0;
    DocumentOutput(Utf8Encode(character), otText);
  } else {
    DocumentOutput(RTFUnicodeCharacterText(unit, PerformCharSubstitutions()), otText);
  }
  SkipCharsAfterUnicode(CharacterState().AnsiCharsToSkipAfterUnicodeCharacter());
}

void TRTF2QD::FlushPendingSurrogate() {
  if (FPendingHighSurrogate == 0) return;
  // Cleared first because the output below comes back through DocumentText, which flushes while a
  // half is pending; the other order would recurse without end.
  FPendingHighSurrogate = 0;
  DocumentOutput(Utf8Encode(kReplacementCharacter), otText);
}

// FBoldState remembers the last marker written, so markers alternate and an "off" is written only
// after an "on". A letter that never turns bold gets none. The otFormat type keeps a marker from
// ending a table.
void TRTF2QD::CharStateChanged(const TebRTFCharState& AOldState,
                               const TebRTFCharState& ANewState) {
  if (AOldState.Bold() == ANewState.Bold()) return;
  if (ANewState.Bold() && (FBoldState == ftbsNone || FBoldState == ftbsNormal)) {
    DocumentOutput(kQDBoldOn, otFormat);
    FBoldState = ftbsBold;
  } else if (!ANewState.Bold() && FBoldState == ftbsBold) {
    DocumentOutput(kQDBoldOff, otFormat);
    FBoldState = ftbsNormal;
  }
}

inline void TRTF2QD::DocumentText(std::string_view AText, TOutputType AOutputType) {
  if (FPendingHighSurrogate != 0) FlushPendingSurrogate();
  // The first text after a table ends it; bold markers alone do not.
  if (!FInTable && AOutputType != otFormat && FCurrentIsTable) NewParagraph();
  FCurrentSection->AddText(AText, AOutputType);
}

void TRTF2QD::DocumentOutput(const std::string& AText, TOutputType AOutputType) {
  DocumentText(AText, AOutputType);
}

void TRTF2QD::DestinationControl(std::string_view AControl,
                                 std::string_view AControlParam) {
  // Within a field, control words are the field's alone and leave the parameter state as it was.
  if (FCurrentField) {
    FCurrentField->HandleControl(AControl, AControlParam);
    return;
  }
  // Formatting words inside an annotation must not end the reading of segment texts.
  if (FParamState == psExpectingWPparams) return;
  if (IsRTFWord(AControl, "propname")) {
    FParamState = psExpectingParamName;
  } else if (IsRTFWord(AControl, "title") || IsRTFWord(AControl, "author")) {
    // For these two the control word itself is the parameter name, and the next text is the value.
    // A user property takes its name from the text after "propname" and its value from the text
    // after "staticval".
    FLastParamName = AControl;
    FParamState = psExpectingValue;
  } else if (IsRTFWord(AControl, "proptype")) {
    FParamState = psExpectingType;
  } else if (IsRTFWord(AControl, "staticval")) {
    FParamState = psExpectingValue;
  } else {
    FParamState = psNone;
  }
}

std::span<const std::string_view> TRTF2QD::DestinationWords() const { return kRTFPropertyWords; }

void TRTF2QD::DestinationOutput(const std::string& AText) {
  switch (FParamState) {
    case psNone:
      // Text that no control word announced breaks the pairing, so a later value is not stored
      // under a stale name.
      FLastParamName.clear();
      return;
    case psExpectingParamName:
      FLastParamName = AText;
      FParamState = psNone;
      return;
    case psExpectingValue:
      SetParam(FLastParamName, AText);
      FParamState = psNone;
      return;
    case psExpectingType:
      return;
    case psInField:
      // The field has already received this text through BeforeOutput, so only the state is
      // checked here.
      HALYARD_ASSERT(FCurrentField, kRTFNoCurrentField);
      return;
    case psExpectingWPparams:
      AddWPParam(AText);
      return;
  }
}

// Splits annotation text into numbered parameters. "PID|1" is stored as M_PID and sets the counter
// to 1; the two texts after it become M_PID_1 and M_PID_2, until another known prefix starts a new
// name.
void TRTF2QD::AddWPParam(const std::string& AText) {
  // Texts of three characters or fewer are passed over; the prefixes themselves are four long.
  if (AText.size() <= 3) return;
  for (const auto& [prefix, segment] : kRTFEmbeddedSegments) {
    if (AText.starts_with(prefix)) {
      FLastWPParam = segment;
      FlastWPParamCounter = 1;
      SetParam(std::string("M_") + segment, AText);
      return;
    }
  }
  SetParam("M_" + FLastWPParam + "_" + std::to_string(FlastWPParamCounter), AText);
  ++FlastWPParamCounter;
}

// Leaving a destination ends whatever was expected. The pending name and the counter restart on
// entry as well, so neither carries from one destination into the next.
void TRTF2QD::DestinationChanged(bool AEntered) {
  if (!AEntered) FParamState = psNone;
  FLastParamName.clear();
  FlastWPParamCounter = 0;
}

void TRTF2QD::BufferOutput(std::string_view AText) {
  // Document text outside a field goes to the section as it is.
  if (FCurrentField || Destination() == rtfOther) {
    const std::string text(AText);
    BeforeOutput(text, otText);
    if (Destination() == rtfOther) DestinationOutput(text);
    else DocumentOutput(text, otText);
    return;
  }
  DocumentText(AText, otText);
}

void TRTF2QD::BeforeOutput(const std::string& AText, TOutputType AOutputType) {
  if (FCurrentField) FCurrentField->HandleText(AText, AOutputType);
}

// Finds the end of a field by depth. If its initial count is 3, changes to level 3 or deeper are
// passed on to it, and a drop to level 2 closes it.
void TRTF2QD::GroupLevelChanged(int ALevel) {
  if (!FCurrentField) return;
  if (ALevel >= FCurrentField->GetInitialGroupCount()) {
    FCurrentField->GroupChanged(ALevel);
    return;
  }
  // The group that held "\field" has closed.
  TRef<IRTFField> field = std::move(FCurrentField);
  FCurrentField = nullptr;
  // Ends psInField together with the field; destination text arriving in that state without a
  // field would trip the assertion.
  FParamState = psNone;
  // The value enters the letter only now, once the whole field has been read.
  if (field->HaveDocumentText()) DocumentOutput(field->GetValue(), otText);
}

TRef<IRTFField> TRTF2QD::GetField(int index) const {
  if (index < 0 || index >= FieldCount()) return nullptr;
  return FFieldList[static_cast<std::size_t>(index)];
}

std::string TRTF2QD::Fieldvalue(const std::string& AFieldname) const {
  // Only the given name is upper-cased. Neither side is trimmed, unlike in the merge field
  // lookups, so surrounding blanks count.
  const std::string name = UpperCase(AFieldname);
  for (const TRef<IRTFField>& field : FFieldList) {
    if (field->GetFieldName() == name) return field->GetValue();
  }
  return "";
}

// Keeps one entry per field, empty names included, because MappedFieldValue uses a name's position
// as the index into FFieldList.
std::vector<std::string> TRTF2QD::TrimmedFieldNames() const {
  std::vector<std::string> names;
  for (const TRef<IRTFField>& field : FFieldList) {
    names.push_back(TrimRTFFieldBlanks(field->GetFieldName()));
  }
  return names;
}

bool TRTF2QD::HasKnownFields() const {
  const std::vector<std::string> names = TrimmedFieldNames();
  for (const TRTFFieldMappingItem& item : kRTFFieldMapping) {
    for (const std::string& name : names) {
      if (SameText(name, item.FieldName)) return true;
    }
  }
  return false;
}

// `names` must come from TrimmedFieldNames with the field list unchanged since. If several fields
// share the name, the first one in the letter wins.
std::string TRTF2QD::MappedFieldValue(const std::vector<std::string>& names,
                                      const char* path) const {
  const std::string fieldName = UpperCase(RTFFieldNameOfPath(path));
  // A path without a mapped field name stops here; otherwise it could match a field that has no
  // name.
  if (fieldName.empty()) return "";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (SameText(names[i], fieldName)) return FFieldList[i]->GetValue();
  }
  return "";
}

void TRTF2QD::BuildPIDFromFields(const TRef<IPID>& APID) const {
  // The names are trimmed once and shared by all the lookups below.
  const std::vector<std::string> names = TrimmedFieldNames();
  const auto value = [&](const char* path) { return MappedFieldValue(names, path); };
  TRef<IHL7XPN> name = APID->GetPatient_Name(0);
  name->SetFamilyName(value("Patients_Legal_Name.FamilyName"));
  name->SetGivenName(value("Patients_Legal_Name.GivenName"));
  name->SetPrefix(value("Patients_Legal_Name.Prefix"));
  APID->SetDate_Of_Birth(value("Date_Of_Birth"));
  TRef<IHL7XAD> address = APID->GetPatient_Address(0);
  address->SetCity(value("Home_Address.City"));
  address->SetPostCode(value("Home_Address.PostCode"));
  address->SetState(value("Home_Address.State"));
  address->SetStreetAddress(value("Home_Address.StreetAddress"));
}

// The converter ends with the call, and its parameters, tables and fields with it; callers that
// need those must keep a TRTF2QD of their own.
std::string RTFToHL7FT(std::string_view rtf, bool wordWrap) {
  TRTF2QD converter;
  converter.SetWordWrapParagraphs(wordWrap);
  return converter.Convert(rtf);
}

}  // namespace halyard::rtf2hl7
