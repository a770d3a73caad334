// The shared frame of the clinical-history sections.
#include "html/vmr/UVMRSection.h"

#include "XML/XMLLite.h"
#include "XML/XMLLiteWriter.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/types/HL7DateTime.h"

namespace halyard {
namespace {

// Reads OBX fields into text and builds the table frame that the section renderers fill.
// TVMRSection refers to the list and the caller's position, takes the heading's sub-ID as prefix
// and walks forward while sub-IDs start with it. A renderer loops over AtMember, Current and
// Advance, adds rows, reports them with MarkRow and may close with FinishWithNoDataRow. The typed
// readers throw when the first value is of another kind, and the cell helpers choose between
// escaped text, raw markup and a blank entity.
constexpr const char* kVMRNoDataText = "Absent or not recorded.";
// This is markup, not text: it has to go through SetValueDirect, because escaping would show the
// entity's letters on the page.
constexpr const char* kVMRBlankCell = "&nbsp;";

// The first value as I, or EInvalidCast as an interface cast of the class library gives.
template <class I>
TRef<I> VMRFirstValueAs(const TRef<IOBX>& obx) {
  // Reads value 0 and ignores further repetitions. The section loops test the value type through
  // VMRIsElement or VMRIsCluster before they read; AddPlainRow catches the exception instead.
  TRef<I> typed = Supports<I>(obx->GetObservation_Value(0));
  if (!typed) throw EInvalidCast("Interface not supported");
  return typed;
}

}  // namespace

std::string VMRSubID(const TRef<IOBX>& obx) {
  return obx->GetObservation_SubID();
}

int VMRSubIDLevels(std::string_view subID) {
  if (subID.empty()) return 0;
  // Counts the dots plus one, so "1.2.3" gives 3.
  int levels = 1;
  for (char ch : subID)
    if (ch == '.') ++levels;
  return levels;
}

bool VMRIsMemberOf(std::string_view subID, std::string_view prefix) {
  // Without the first test a heading with no sub-ID would claim the whole rest of the list, since
  // starts_with accepts an empty prefix.
  return !prefix.empty() && subID.starts_with(prefix);
}

bool VMRIsCluster(const TRef<IOBX>& obx) {
  if (obx->GetValue_Type() != "CE") return false;
  TRef<IHL7CE> identifier = obx->GetObservation_Identifier();
  // An OBX without an identifier is no cluster, even when its value is coded.
  return identifier && SameText(identifier->GetAlternateIdentifier(), "CLUSTER");
}

std::string VMRClusterName(const TRef<IOBX>& obx) {
  // A heading carries its name as its value, while an element is named by its observation
  // identifier, as VMRElementName reads it.
  return VMRCodedValue(obx);
}

std::string VMRElementName(const TRef<IOBX>& obx) {
  TRef<IHL7CE> identifier = obx->GetObservation_Identifier();
  return identifier ? identifier->GetText() : std::string();
}

bool VMRIsElement(const TRef<IOBX>& obx, std::string_view type, std::string_view name) {
  return obx->GetValue_Type() == type && SameText(VMRElementName(obx), name);
}

bool VMRIsElement(const TRef<IOBX>& obx, const TVMRNode& node) {
  return VMRIsElement(obx, node.ValueType, node.Identifier.Text);
}

std::string VMRCodedValue(const TRef<IOBX>& obx) {
  return VMRFirstValueAs<IHL7CE>(obx)->GetText();
}

std::string VMRSimpleValue(const TRef<IOBX>& obx) {
  return VMRFirstValueAs<IHL7SimpleTypes>(obx)->GetSimpleTypeValue(false);
}

void VMRDateRange(const TRef<IOBX>& obx, std::string& start, std::string& end) {
  // The cast comes first: if it throws, both outputs keep their old values. Otherwise both are
  // overwritten, so a second range replaces the first.
  TRef<IHL7DR> range = VMRFirstValueAs<IHL7DR>(obx);
  start = range->GetRangeStartDate();
  end = range->GetRangeEndDate();
}

std::string VMRUnits(const TRef<IOBX>& obx) {
  TRef<IHL7CE> units = obx->GetUnits();
  // Gives the identifier of the units, not their text; a missing units field reads as empty.
  return units ? units->GetIdentifier() : std::string();
}

std::string VMRObservationDate(const TRef<IOBX>& obx) {
  return obx->GetDate_Of_Observation();
}

bool VMRReadDate(const std::string& text, TDateTime& date) {
  // kHL7NullDate doubles as the failure mark, so the output is set either way and holds that value
  // when the result is false.
  date = HL7TSToDateTimeDef(text, kHL7NullDate);
  return date != kHL7NullDate;
}

std::string VMRFormatDate(const std::string& text, const char* format) {
  TDateTime date;
  return VMRReadDate(text, date) ? FormatDateTime(format, date) : std::string();
}

std::string FormatPartialHL7Date(const std::string& text) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return {};
  TDateTime date;
  if (!VMRReadDate(text, date)) return {};
  // The length tells how precise the date is, so a missing month or day is not shown as if
  // recorded: "2021" gives "2021", "202103" gives "Mar-21" and "20210304" gives "04-Mar-21". The
  // length is taken after trimming, so blanks around the text do not change the format.
  switch (trimmed.size()) {
    case 4:
      return FormatDateTime("yyyy", date);
    case 6:
      return FormatDateTime("mmm-yy", date);
    case 8:
      return FormatDateTime(kVMRDateFormat, date);
    default:
      return {};
  }
}

TXMLNode* AddSectionTable(TXMLNode* parent, int columnCount, std::string_view title) {
  TXMLNode* table = parent->NodeNew("table");
  table->AttributeAdd("class", "wp-table");
  table->AttributeAdd("cellspacing", "-1");
  table->AttributeAdd("width", "100%");
  TXMLNode* titleCell = table->NodeNew("tr")->NodeNew("td");
  if (columnCount > 1) titleCell->AttributeAdd("colspan", columnCount);
  titleCell->AttributeAdd("class", "resultsHeaderContainer");
  titleCell->SetValueAsString(title);
  return table;
}

void AddNoDataRow(TXMLNode* body, int columnCount) {
  TXMLNode* row = body->NodeNew("tr");
  row->AttributeAdd("class", "even");
  TXMLNode* cell = row->NodeNew("td");
  cell->AttributeAdd("class", "NoDataRecorded");
  if (columnCount > 1) cell->AttributeAdd("colspan", columnCount);
  cell->SetValueAsString(kVMRNoDataText);
}

TVMRSection::TVMRSection(TXMLNode* container, IOBXSequence& list, std::int32_t& position,
                         std::initializer_list<std::string_view> columns)
    : TVMRSection(list, position) {
  FColumnCount = static_cast<int>(columns.size());
  // The delegated constructor has already moved the position past the heading, hence the minus one
  // to read the title. A heading whose value is not coded throws before any table is added.
  FList.SetOBXIndex(FPosition - 1);
  TXMLNode* table = AddSectionTable(container, FColumnCount, VMRClusterName(FList.GetOBX()));
  TXMLNode* header = table->NodeNew("tr");
  int column = 0;
  for (std::string_view title : columns) {
    TXMLNode* cell = header->NodeNew("th");
    if (column == 0) cell->AttributeAdd("class", "first-cell");
    if (FColumnCount > 1 && column == FColumnCount - 1) cell->AttributeAdd("style", "width: 120px");
    cell->SetValueAsString(title);
    ++column;
  }
  FBody = table->NodeNew("tbody");
}

TVMRSection::TVMRSection(IOBXSequence& list, std::int32_t& position)
    : FList(list), FPosition(position) {
  // The position must be on an existing heading, as the list is read here without an end check.
  // FPosition refers to the caller's counter, so the caller sees the increment below.
  FList.SetOBXIndex(FPosition);
  FPrefix = VMRSubID(FList.GetOBX());
  ++FPosition;
}

bool TVMRSection::AtEnd() const {
  return FPosition >= FList.GetOBXCount();
}

TRef<IOBX> TVMRSection::Current() {
  if (AtEnd()) return nullptr;
  // The list has one current index, which nested sections also move, so it is set afresh before
  // each read.
  FList.SetOBXIndex(FPosition);
  return FList.GetOBX();
}

// More than a test: it may write rows and move the position past members that lie too deep. After
// false the position is at the end or on the first OBX outside the section.
bool TVMRSection::AtMember() {
  while (!AtEnd()) {
    TRef<IOBX> obx = Current();
    const std::string subID = VMRSubID(obx);
    if (!VMRIsMemberOf(subID, FPrefix)) return false;
    if (VMRSubIDLevels(subID) <= kVMRMaxSubIDLevels) return true;
    // Reached from 33 levels on. A section without a table has no body to hold the row, so there
    // the member is passed over unshown.
    if (FBody) AddPlainRow(obx);
    Advance();
  }
  return false;
}

void TVMRSection::AddPlainRow(const TRef<IOBX>& obx) {
  std::string value;
  try {
    value = obx->GetValue_Type() == "CE" ? VMRCodedValue(obx) : VMRSimpleValue(obx);
  } catch (const Exception&) {
    // A value with no text of its own shows as an empty cell.
  }
  TXMLNode* row = AddDataRow();
  if (FColumnCount < 2) {
    AddVMRFirstCell(row, VMRElementName(obx) + ": " + value);
  } else {
    AddVMRFirstCell(row, VMRElementName(obx));
    TXMLNode* cell = AddVMRTextCell(row, value);
    // Name and value together fill the table's width: with seven columns the value cell spans six.
    if (FColumnCount > 2) cell->AttributeAdd("colspan", FColumnCount - 1);
  }
  // A plain row counts as data and so keeps the no-data row away.
  MarkRow();
}

TXMLNode* TVMRSection::AddDataRow() {
  FRowClass = FRowClass == "odd" ? "even" : "odd";
  return AddRowWithClass(FRowClass);
}

// Leaves the toggle of AddDataRow untouched. The body must exist, so this works for sections built
// with columns.
TXMLNode* TVMRSection::AddRowWithClass(std::string_view rowClass) {
  TXMLNode* row = FBody->NodeNew("tr");
  row->AttributeAdd("class", rowClass);
  return row;
}

void TVMRSection::FinishWithNoDataRow() {
  // Goes by MarkRow, not by the rows in the body, so a renderer that ends with this call has to
  // mark the rows it adds.
  if (!FHasRow) AddNoDataRow(FBody, FColumnCount);
}

namespace {

// When the text is empty and blankWhenEmpty is false, the cell is left with no content at all.
// Text made of blanks counts as text.
TXMLNode* FillVMRCell(TXMLNode* cell, const std::string& text, bool blankWhenEmpty) {
  if (!text.empty())
    cell->SetValueAsString(text);
  else if (blankWhenEmpty)
    cell->SetValueDirect(kVMRBlankCell);
  return cell;
}

}  // namespace

TXMLNode* AddVMRTextCell(TXMLNode* row, const std::string& text, bool blankWhenEmpty) {
  return FillVMRCell(row->NodeNew("td"), text, blankWhenEmpty);
}

TXMLNode* AddVMRMarkupCell(TXMLNode* row, const std::string& markup) {
  TXMLNode* cell = row->NodeNew("td");
  cell->SetValueDirect(markup.empty() ? std::string(kVMRBlankCell) : markup);
  return cell;
}

TXMLNode* AddVMRFirstCell(TXMLNode* row, const std::string& text, bool blankWhenEmpty) {
  TXMLNode* cell = row->NodeNew("td");
  cell->AttributeAdd("class", "first-cell");
  return FillVMRCell(cell, text, blankWhenEmpty);
}

// The strings are passed by pointer and not copied; none may be null, since each is dereferenced.
// Nothing here compares their number with the section's columns.
void AddVMRTextCells(TXMLNode* row, std::initializer_list<const std::string*> texts) {
  bool first = true;
  for (const std::string* text : texts) {
    if (first)
      AddVMRFirstCell(row, *text);
    else
      AddVMRTextCell(row, *text);
    first = false;
  }
}

}  // namespace halyard
