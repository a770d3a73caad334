// The base OBX line renderer, the renderer table and the follow-up renderer.
#include "html/obx/ebhtmlOBX.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "XML/XMLLite.h"
#include "XML/XMLLiteWriter.h"
#include "config/ConfigObjects.h"
#include "config/HTMLConfig.h"
#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7/util/HL7UtilValues.h"
#include "html/xhtml/UHTMLText.h"
#include "html/xhtml/UHTMLToXHTML.h"
#include "html/xhtml/UXHTMLDocumentImplementation.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// The abnormal flags a row may carry as they are; any other becomes "UNKNOWN".
constexpr std::array<const char*, 28> kOBXLineKnownAbnormalFlags = {
    "+", "++", "+++", "-", "--", "---", "L",  "LL", "H",  "HH", "R",  "S", "I", "N",
    "A", "AA", "MS",  "VS", "H>", "HU",  "L<", "LU", "B", "W",  "U",  "D", "<", ">"};

constexpr const char* kOBXLineUnknownFlag = "UNKNOWN";
constexpr const char* kOBXLineAbnormalStyle = "color:red; font-weight:bold;";
constexpr const char* kOBXLineObservationDateFormat = "d.m.yyyy hh:nn";

std::string OBXLineFirstAbnormalFlag(TOBXRowReads& reads) {
  return reads.AbnormalFlagCount() > 0 ? Trim(reads.AbnormalFlag(0)) : std::string();
}

bool OBXLineHighLightSUBID() {
  return FrameworkConfig()->HTMLConfig()->GetHighLightSUBID();
}

// ---- Follow-up groups ---------------------------------------------------------------------------

template <class I>
TRef<I> FollowupValueAs(const TRef<IOBX>& obx) {
  // A follow-up value of an unexpected kind raises, and TFollowupRenderer does not catch it, so
  // the rendering of the group ends there.
  TRef<I> value = Supports<I>(obx->GetObservation_Value(0));
  if (!value) throw EInvalidCast("Interface not supported");
  return value;
}

std::string FollowupSimpleText(const TRef<IOBX>& obx) {
  return FollowupValueAs<IHL7SimpleTypes>(obx)->GetSimpleTypeValue(false);
}

// What one action of a follow-up group has gathered so far; message text kept escaped.
struct TFollowupAction {
  std::string Category;
  std::string Provider;
  std::string Action;
  // Kept as it came, unlike the other fields: FormatHL7Date needs the plain HL7 date, and the
  // formatted text is escaped when it is written.
  std::string DueDate;
  std::string Notes;
  std::string Status;
};

TXMLNode* FollowupRawCell(TXMLNode* row, const std::string& content) {
  TXMLNode* cell = row->NodeNew("td");
  cell->SetValueDirect(content);
  return cell;
}

// Writes one action into `cell` and returns the cell the next action's table goes into.
TXMLNode* WriteFollowupAction(TXMLNode* cell, const TFollowupAction& action,
                              std::string& lastCategory) {
  // The tables nest: the first goes into the group's cell, each later one into the last row of the
  // table before it. Every row spans three columns, so the colspans must follow if a cell is added
  // to the action row.
  TXMLNode* table = cell->NodeNew("table");
  // Actions of one category in a row share one heading. An empty category equals the initial
  // `lastCategory` and so gives no heading.
  if (action.Category != lastCategory) {
    TXMLNode* heading = FollowupRawCell(table->NodeNew("tr"),
                                        "<b>" + action.Category + "</b>&nbsp;-&nbsp;" +
                                            action.Provider);
    heading->AttributeAdd("colspan", 3);
    lastCategory = action.Category;
  }
  TXMLNode* actionRow = table->NodeNew("tr");
  FollowupRawCell(actionRow, "<ul><li>&nbsp;</li></ul>");
  FollowupRawCell(actionRow, "<b>" + action.Action + "</b>");
  FollowupRawCell(actionRow, XMLEscape(FormatHL7Date(action.DueDate, "d?m?yyyy")) +
                                 "&nbsp;&nbsp;" + action.Status);
  TXMLNode* notesRow = table->NodeNew("tr");
  FollowupRawCell(notesRow, "&nbsp;");
  FollowupRawCell(notesRow, action.Notes)->AttributeAdd("colspan", 2);
  TXMLNode* next = FollowupRawCell(table->NodeNew("tr"), "&nbsp;");
  next->AttributeAdd("colspan", 3);
  return next;
}

}  // namespace

// ---- TebOBXHtmlLine -----------------------------------------------------------------------------

TebOBXHtmlLine::TebOBXHtmlLine(const TRef<IOBXSequence>& obxSequence)
    : FOBX(obxSequence->GetOBX()), FOBXSequence(obxSequence), FOBXValueDisplay(FOBX) {
  // A row is rendered from one state of the message: what it reads once it need not read again.
  FOBXValueDisplay.Reads().Keep();
}

// Claims no key: the base row is what CreateOBXLineRendererForKey falls back to when no listed
// class claims one.
bool TebOBXHtmlLine::CanRender(const std::string&) { return false; }

void TebOBXHtmlLine::AddImages(TStringList* images) {
  if (!images) return;
  std::string name;
  void* imageObject = nullptr;
  // GetImage ends the loop by returning false. The one below does so at index 0 and adds nothing;
  // one that gives images must return false after its last, or the loop would not end.
  for (std::int32_t index = 0; GetImage(index, name, imageObject, images); ++index) {
    images->AddObject(name, imageObject);
  }
}

bool TebOBXHtmlLine::GetImage(std::int32_t, std::string& name, void*& imageObject, TStringList*) {
  name.clear();
  imageObject = nullptr;
  return false;
}

void TebOBXHtmlLine::RenderHTML(TXMLNode* parentNode,
                                const TRef<IHTMLDisplayParams>& displayParams, std::int32_t&,
                                const TRef<IDisplaySegmentType>&) {
  TXMLNode* row = parentNode->NodeNew("tr");
  // The value type is message text: escaped, and the control characters XML cannot carry (the
  // writer would give them as character references no parser takes) left out.
  std::string valueType = Reads().ValueType();
  // The cast matters for bytes of 128 and above: where char is signed they would be negative,
  // count as below 32 and be removed from non-ASCII text.
  std::erase_if(valueType, [](char ch) {
    return static_cast<unsigned char>(ch) < 32 && ch != '\t' && ch != '\n' && ch != '\r';
  });
  row->NodeNew("td")->SetValueDirect("OBX with Value type of " + XMLEscape(valueType));
  // The text fills the first column, so a column span of 4 gets three empty cells.
  for (int cell = 1; cell < displayParams->GetColSpan(); ++cell) row->NodeNew("td");
}

bool TebOBXHtmlLine::IsAbnormal() { return FOBXValueDisplay.GetIsAbnormal(); }

bool TebOBXHtmlLine::IsModified() { return FOBXValueDisplay.GetAlteredValue(); }

namespace {
// The memo of the walk of rows this thread is in, if any.
thread_local TOBXRowsDateMemo* GObservationDateMemo = nullptr;
}  // namespace

// Memos nest like a stack: each remembers the one it hides, and its destructor brings that one
// back. They must end in reverse order and on the thread they began on, as local objects do.
TOBXRowsDateMemo::TOBXRowsDateMemo() : FOuter(GObservationDateMemo) {
  GObservationDateMemo = this;
}

TOBXRowsDateMemo::~TOBXRowsDateMemo() { GObservationDateMemo = FOuter; }

TOBXRowsDateMemo* TOBXRowsDateMemo::Current() { return GObservationDateMemo; }

std::string TebOBXHtmlLine::DateObservationIfNotSameAsOBRReported(
    const TRef<IHTMLDisplayParams>& displayParams) {
  const std::string& date = Reads().DateOfObservation();
  // Compares the HL7 texts as they came, before truncation or formatting, so the same moment
  // written with another precision counts as different and is shown.
  if (displayParams->GetReportDate() == date) return {};
  const bool pathology = displayParams->GetIsPathology();
  const auto format = [&] {
    return FormatHL7TSSafe(pathology ? TruncateHL7TS(date, 2) : date,
                           kOBXLineObservationDateFormat);
  };
  TOBXRowsDateMemo* memo = TOBXRowsDateMemo::Current();
  // `pathology` goes along with the date because it changes the text: the same date is truncated
  // first for pathology and not otherwise.
  return memo ? memo->Text(date, pathology, format) : format();
}

void TebOBXHtmlLine::AddClass(const std::string& className, TXMLNode* element) {
  const std::string name = Trim(className);
  if (name.empty()) return;
  // One attribute holds all names: "modified" followed by "abnormal" gives "modified abnormal". A
  // name already present is not looked for, so adding it twice writes it twice.
  if (element->HasAttribute("class")) {
    element->SetAttributeByName("class",
                                Trim(element->GetAttributeByName("class") + " " + name));
  } else {
    element->AttributeAdd("class", name);
  }
}

TXMLNode* TebOBXHtmlLine::AddRow(TXMLNode* parentNode,
                                 const TRef<IHTMLDisplayParams>& displayParams) {
  TXMLNode* row = parentNode->NodeNew("tr");
  AddClass(RowClass(displayParams), row);
  const std::string style = AbnormalStyle();
  // The APUTS display withholds only the inline style; the class and the flags attribute below
  // still mark the row.
  if (!style.empty() && !displayParams->GetAPUTSDisplay()) row->AttributeAdd("style", style);
  if (IsAbnormal()) {
    AddClass("abnormal", row);
    row->AttributeAdd("abnormal-flags", AbnormalFlagsAttribute());
  }
  return row;
}

std::string TebOBXHtmlLine::RowClass(const TRef<IHTMLDisplayParams>& displayParams) {
  std::string rowClass = FOBXValueDisplay.GetAlteredValue()
                             ? std::string("modified")
                             : displayParams->GetOBXProperties()->GetRowclass();
  const std::string& subID = Reads().SubID();
  // A sub-ID class replaces whatever was chosen above, "modified" included. It needs a sub-ID
  // without a point: "3" gives SUBID3 and "12" gives SUBID1, while "1.1" and "7" keep the class.
  // The configuration is asked last, only when the sub-ID qualifies.
  if (!subID.empty() && subID.find('.') == std::string::npos && OBXLineHighLightSUBID()) {
    const char first = subID.front();
    if (first >= '0' && first < '5') rowClass = std::string("SUBID") + first;
  }
  return rowClass;
}

std::string TebOBXHtmlLine::AbnormalStyle() {
  return IsAbnormal() ? std::string(kOBXLineAbnormalStyle) : std::string();
}

std::string TebOBXHtmlLine::LabelClasses(const TRef<IHTMLDisplayParams>& displayParams) {
  std::string classes = IndentClass(displayParams);
  if (IsSnomedParent(displayParams)) classes += " SnomedParent";
  // Removes the blank in front of SnomedParent when there is no indent class; with one the result
  // is, for example, "IN2 SnomedParent".
  return Trim(classes);
}

std::string TebOBXHtmlLine::IndentClass(const TRef<IHTMLDisplayParams>& displayParams) {
  TRef<IOBXDisplayParams> properties = displayParams->GetOBXProperties();
  // The index must count within the sequence the calculator parsed; outside it the level is 0 and
  // there is no class. A "1.1.1" after "1.1" is at level 1 and gives "IN1".
  const std::int32_t level = properties->GetIndentCalculator()->GetIndent(
      properties->GetOBXIndex());
  return level > 0 ? "IN" + std::to_string(level) : std::string();
}

bool TebOBXHtmlLine::IsSnomedParent(const TRef<IHTMLDisplayParams>& displayParams) {
  TRef<IOBXDisplayParams> properties = displayParams->GetOBXProperties();
  if (!properties->GetNextOBXPresent()) return false;
  // A starts-with test on the text: "1.1" followed by "1.1.1" is a parent, followed by "1.2" it is
  // not.
  return properties->GetNextOBXSubID().rfind(Reads().SubID(), 0) == 0;
}

std::string TebOBXHtmlLine::ValueDisplayText() {
  const std::string text = FOBXValueDisplay.GetDisplayText();
  // Exactly one point makes a value upper case: "1.1" does, "1" and "1.1.1" do not.
  return SubIDDepth() == 1 ? UpperCase(text) : text;
}

// Counts the points: "1" is 0, "1.1" is 1. The function of the same name in the indentation
// calculator gives one less, so the two must not be exchanged.
std::int32_t TebOBXHtmlLine::SubIDDepth() {
  const std::string& subID = Reads().SubID();
  return static_cast<std::int32_t>(std::count(subID.begin(), subID.end(), '.'));
}

std::string TebOBXHtmlLine::CodedValueClass() {
  return IsCodedDataType(Reads().ValueType()) && SubIDDepth() > 0 ? std::string("CodedValue")
                                                                     : std::string();
}

std::string TebOBXHtmlLine::AbnormalFlagsAttribute() {
  const std::string flag = OBXLineFirstAbnormalFlag(Reads());
  if (flag.empty()) return flag;
  for (const char* known : kOBXLineKnownAbnormalFlags) {
    // The comparison ignores letter case but the flag keeps its own, so "hh" stays "hh". A text
    // outside the list, such as "abc", is not written to the attribute.
    if (SameText(flag, known)) return flag;
  }
  return kOBXLineUnknownFlag;
}

std::string TebOBXHtmlLine::AbnormalFlagForDisplay(const std::string& flag,
                                                   const TRef<IHTMLDisplayParams>& displayParams) {
  // Other modes return the flag untouched, not even trimmed. In this one the signs become letters,
  // doubled for two or three signs, and anything else, such as "H" or "A", only loses its outer
  // blanks.
  if (displayParams->GetAbnormalFlagMode() != TAbnormalFlagMode::afmHighLowOnly) return flag;
  const std::string trimmed = Trim(flag);
  if (trimmed == "+") return "H";
  if (trimmed == "++" || trimmed == "+++" || trimmed == "+ +" || trimmed == "+ + +") return "HH";
  if (trimmed == "-") return "L";
  if (trimmed == "--" || trimmed == "---" || trimmed == "- -" || trimmed == "- - -") return "LL";
  return trimmed;
}

// ---- Label links --------------------------------------------------------------------------------

namespace {

// The blank is let through so that FormEncode can turn it into "+". A real "+" is not listed and
// gets escaped, which keeps the two apart; bytes of 128 and above are escaped as well.
bool OBXHintMustEscape(unsigned char byte) {
  if (IsAsciiAlnum(static_cast<char>(byte))) return false;
  switch (byte) {
    case '!': case '$': case '\'': case '(': case ')': case '*': case '-': case '.': case '@':
    case '_': case ' ':
      return false;
    default:
      return true;
  }
}

}  // namespace

std::string OBXRowText(const std::string& text) { return OBXRowText(text, false, true, nullptr); }

std::string OBXRowText(const std::string& text, bool boldIsRed, bool plainSpaces,
                       const TRef<IHTMLLinkEvaluator>& linkEvaluator) {
  return WellFormedTextToHTML(text, boldIsRed, plainSpaces, linkEvaluator.get());
}

// Lets long lines wrap without losing the width of blank runs: of two non-breaking blanks between
// words, the second becomes a plain one. `lineStart` stays true until something visible was
// written, so indentation at the start of a line keeps all its blanks.
std::string FreeTextCellMarkup(const std::string& rowText) {
  static constexpr std::string_view kBreak = "<br />";
  static constexpr std::string_view kBlank = "&nbsp;";
  std::string out;
  out.reserve(rowText.size() + 16);
  std::size_t index = 0;
  bool lineStart = true;
  while (index < rowText.size()) {
    const std::string_view rest = std::string_view(rowText).substr(index);
    if (rest.rfind(kBreak, 0) == 0) {
      // An empty line gets a blank before its break, so that it has content of its own.
      if (lineStart) out += kBlank;
      out += kBreak;
      index += kBreak.size();
      lineStart = true;
      continue;
    }
    if (rest.rfind(kBlank, 0) == 0) {
      // The comparison after the last blank starts at the end of `rest` at the furthest, which
      // string_view allows, so a run that closes the text ends the count without raising.
      std::size_t run = 0;
      while (rest.compare(run * kBlank.size(), kBlank.size(), kBlank) == 0) ++run;
      index += run * kBlank.size();
      const std::string_view after = std::string_view(rowText).substr(index);
      // Between words the run's last blank may break the line; at a line's start or end it
      // would be dropped, so the run stays as it is.
      const bool breakable = !lineStart && !after.empty() && after.rfind(kBreak, 0) != 0;
      for (std::size_t blank = 0; blank < run; ++blank)
        out += breakable && blank + 1 == run ? std::string_view(" ") : kBlank;
      lineStart = false;
      continue;
    }
    // The break is tested earlier because it begins with the same character. A tag without an end
    // takes the whole rest, which also ends the loop.
    if (rest.front() == '<') {
      // A tag (bold, colour, a link's start) shows nothing of its own: the line has not begun.
      const std::size_t end = rest.find('>');
      const std::size_t length = end == std::string_view::npos ? rest.size() : end + 1;
      out += rest.substr(0, length);
      index += length;
      continue;
    }
    out += rowText[index++];
    lineStart = false;
  }
  return out;
}

std::string ReceivedHTMLCellMarkup(const std::string& html) {
  try {
    // When the conversion raises an Exception, the received text is shown as ordinary row text
    // instead, so the cell is still filled.
    return MessageBodyHTML(StripBeforeHTMLTag(HTMLToXHTML(html)), 0);
  } catch (const Exception&) {
    return OBXRowText(html);
  }
}

std::string FormEncode(const std::string& text) {
  // Spaces are kept by the percent encoding, and no escape holds one.
  std::string encoded = PercentEncode(text, &OBXHintMustEscape);
  // Must follow the encoding, since a "+" put in earlier would itself be escaped. "A+B C" ends as
  // "A%2BB+C".
  std::replace(encoded.begin(), encoded.end(), ' ', '+');
  return encoded;
}

std::string ObservationHintHref(const TRef<IOBX>& obx) {
  return ObservationHintHref(obx->GetObservation_Identifier());
}

std::string ObservationHintHref(const TRef<IHL7CE>& identifier) {
  // Only the key is encoded; inside the call the colon of the prefix would be escaped too.
  return "hint=CODE:" + FormEncode(ObservationIdentifierKey(identifier));
}

TXMLNode* AddSaveAsLink(TXMLNode* parent, const std::string& href, const char* linkClass,
                        const char* iconSource) {
  TXMLNode* link = parent->NodeNew("a");
  link->AttributeAdd("href", href);
  link->AttributeAdd("class", linkClass);
  link->SetValueDirect("Save &nbsp; As");
  TXMLNode* icon = link->NodeNew("img");
  icon->AttributeAdd("height", 24);
  icon->AttributeAdd("width", 24);
  icon->AttributeAdd("border", 0);
  icon->AttributeAdd("src", iconSource);
  return link;
}

// ---- The renderer table -------------------------------------------------------------------------

namespace {

std::mutex& OBXLineRendererClassesLock() {
  // Made on first use, so a registration during static initialisation finds the lock ready
  // whichever source file is initialised first; the table below works the same way.
  static std::mutex lock;
  return lock;
}

TOBXLineRendererClass BaseOBXLineRendererClass() {
  return OBXLineRendererClassOf<TebOBXHtmlLine>("TebOBXHtmlLine", TOBXLinePlace::Base);
}

}  // namespace

std::vector<TOBXLineRendererClass>& OBXLineRendererClasses() {
  // The reference is handed out without locking. Registration and lookup take the lock before they
  // ask for it, and so must any caller that runs while classes may still be registered.
  static std::vector<TOBXLineRendererClass> classes{BaseOBXLineRendererClass()};
  return classes;
}

void RegisterOBXLineRenderer(const TOBXLineRendererClass& rendererClass) {
  std::lock_guard<std::mutex> guard(OBXLineRendererClassesLock());
  std::vector<TOBXLineRendererClass>& classes = OBXLineRendererClasses();
  for (TOBXLineRendererClass& listed : classes) {
    // A class registered again under its name replaces its entry where it stands, so there is no
    // second entry.
    if (listed.ClassName == rendererClass.ClassName) {
      listed = rendererClass;
      return;
    }
  }
  // Inserting before the first higher Place keeps the table ordered, with equal places in order of
  // registration. The order matters because the lookup takes the first class that claims the key.
  auto position = std::find_if(classes.begin(), classes.end(), [&](const auto& listed) {
    return listed.Place > rendererClass.Place;
  });
  classes.insert(position, rendererClass);
}

TRef<IHtmlOBXLine> CreateOBXLineRendererForKey(const std::string& key,
                                              const TRef<IOBXSequence>& sequence) {
  TOBXLineCreate create;
  {
    // The creator is copied under the lock and called after its release, so a constructor may
    // itself look up or register renderers; the mutex is not recursive. CanRender runs with the
    // lock held and must do neither.
    std::lock_guard<std::mutex> guard(OBXLineRendererClassesLock());
    for (const TOBXLineRendererClass& rendererClass : OBXLineRendererClasses()) {
      if (rendererClass.CanRender(key)) {
        create = rendererClass.Create;
        break;
      }
    }
  }
  if (!create) return MakeRef<TebOBXHtmlLine>(sequence);
  return create(sequence);
}

// ---- TFollowupRenderer --------------------------------------------------------------------------

// Message text is escaped before it joins the markup the cells are written with, so that a value
// holding "<" or "&" stays text.
void TFollowupRenderer::RenderHTML(TXMLNode* parentNode, const TRef<IOBXSequence>& obxList,
                                   const TRef<IHTMLDisplayParams>&, std::int32_t& obxIndex) {
  TXMLNode* cell = parentNode->NodeNew("tr")->NodeNew("td");
  std::string lastCategory;
  // `obxIndex` comes in at the marker observation and goes out at the first one after the group,
  // or at the count. With the marker at 4 and members at 5 to 9 it leaves as 10.
  obxList->SetOBXIndex(obxIndex);
  const std::string markerSubID = obxList->GetOBX()->GetObservation_SubID();
  TFollowupAction action;
  const std::int32_t count = obxList->GetOBXCount();
  while (++obxIndex < count) {
    obxList->SetOBXIndex(obxIndex);
    TRef<IOBX> obx = obxList->GetOBX();
    const std::string subID = obx->GetObservation_SubID();
    // Marker "2" takes "2.1" and "2.2" and stops at "3". A marker without a sub-ID takes no
    // members, since an empty prefix would match every observation.
    if (markerSubID.empty() || subID.rfind(markerSubID, 0) != 0) break;
    const std::string name = obx->GetObservation_Identifier()->GetText();
    if (SameText(name, "Follow up category")) {
      action.Category = XMLEscape(FollowupValueAs<IHL7CE>(obx)->GetText());
    } else if (SameText(name, "Responsible Provider")) {
      TRef<IHL7XCN> provider = FollowupValueAs<IHL7XCN>(obx);
      action.Provider = XMLEscape(provider->GetGivenName() + " " + provider->GetFamilyName());
    } else if (SameText(name, "Planned Action")) {
      action.Action = XMLEscape(FollowupValueAs<IHL7CE>(obx)->GetText());
    } else if (SameText(name, "Due Date")) {
      action.DueDate = FollowupSimpleText(obx);
    } else if (SameText(name, "Notes")) {
      // Escaping comes before the line breaks are put in; the other way round the breaks would be
      // escaped and shown as text.
      action.Notes = StringReplace(XMLEscape(FollowupSimpleText(obx)), "\r\n", "<br/>",
                                   rfReplaceAll);
    } else if (SameText(name, "Action status")) {
      action.Status = XMLEscape(FollowupValueAs<IHL7CE>(obx)->GetText());
      // The status is what writes an action, so it has to come after the action's other fields.
      // The gathered fields are not cleared, so a category sent once also holds for the actions
      // after it.
      cell = WriteFollowupAction(cell, action, lastCategory);
    }
  }
}

}  // namespace halyard
