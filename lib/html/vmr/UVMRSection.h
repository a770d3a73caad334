// The frame every section of the clinical-history record shares: how its OBX are read (members,
// clusters, names and values), its table with title, header row and body, its data rows with
// their class toggle, and the no-data row.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/DateUtils.h"
#include "core/ebInterface.h"
#include "html/vmr/VMRLayout.h"

namespace halyard {

class IHTMLDisplayParams;
class IOBX;
class IOBXSequence;
class TXMLNode;

// Sub-ID levels read as structure; a member nested deeper is shown as a plain row.
constexpr int kVMRMaxSubIDLevels = 32;

// ---- Reading the record's OBX ---------------------------------------------------------------

std::string VMRSubID(const TRef<IOBX>& obx);
// The number of "."-separated levels of the sub-ID; 0 for an empty one.
int VMRSubIDLevels(std::string_view subID);
// A plain, case-exact text prefix; an empty prefix is a prefix of nothing.
bool VMRIsMemberOf(std::string_view subID, std::string_view prefix);
// "CE" with the observation identifier's alternate identifier "CLUSTER" (any case).
bool VMRIsCluster(const TRef<IOBX>& obx);
std::string VMRClusterName(const TRef<IOBX>& obx);
std::string VMRElementName(const TRef<IOBX>& obx);
// The value type exactly and the element name without case.
bool VMRIsElement(const TRef<IOBX>& obx, std::string_view type, std::string_view name);
// The node's value type and element name, as above.
bool VMRIsElement(const TRef<IOBX>& obx, const TVMRNode& node);
// The name a section node carries as its value.
constexpr std::string_view VMRSectionName(const TVMRNode& node) {
  return node.SectionValue.Text;
}
// The text of the first value read as a coded element; EInvalidCast when it is none.
std::string VMRCodedValue(const TRef<IOBX>& obx);
// The first value's text, word wrapping off; EInvalidCast when it has no simple text.
std::string VMRSimpleValue(const TRef<IOBX>& obx);
void VMRDateRange(const TRef<IOBX>& obx, std::string& start, std::string& end);
std::string VMRUnits(const TRef<IOBX>& obx);
std::string VMRObservationDate(const TRef<IOBX>& obx);

// ---- Dates ----------------------------------------------------------------------------------

constexpr const char* kVMRDateFormat = "dd-mmm-yy";
constexpr const char* kVMRDateTimeFormat = "dd-mmm-yy h:nn:ss am/pm";
// The text read as an HL7 date-time; false when it holds no date.
bool VMRReadDate(const std::string& text, TDateTime& date);
// The text as a date in `format`, or "" when it holds no date.
std::string VMRFormatDate(const std::string& text, const char* format);
// "yyyy", "mmm-yy" or "dd-mmm-yy" by the length of the text (4, 6 or 8); "" otherwise.
std::string FormatPartialHL7Date(const std::string& text);

// ---- Tables ---------------------------------------------------------------------------------

TXMLNode* AddSectionTable(TXMLNode* parent, int columnCount, std::string_view title);
void AddNoDataRow(TXMLNode* body, int columnCount);

// One section call: the heading at the position, the table with its header row and body, and
// the walk over the members that follow.
class TVMRSection {
 public:
  // Reads the heading at `position`, appends the table to `container` and moves past the heading.
  TVMRSection(TXMLNode* container, IOBXSequence& list, std::int32_t& position,
              std::initializer_list<std::string_view> columns);
  // A section that lays out no table of its own (it hands its clusters to others).
  TVMRSection(IOBXSequence& list, std::int32_t& position);

  // True while the OBX at the position is a member of the section; a member nested past the
  // structure limit is written as a plain row and passed over first.
  bool AtMember();
  // The OBX at the position (null past the end of the list).
  TRef<IOBX> Current();
  void Advance() { ++FPosition; }
  std::int32_t& Position() { return FPosition; }
  IOBXSequence& List() { return FList; }
  bool AtEnd() const;

  TXMLNode* Body() const { return FBody; }
  int ColumnCount() const { return FColumnCount; }
  // A data row with the next class of the toggle ("even" first) or the class given.
  TXMLNode* AddDataRow();
  TXMLNode* AddRowWithClass(std::string_view rowClass);
  void MarkRow() { FHasRow = true; }
  bool HasRow() const { return FHasRow; }
  // The no-data row when no data row was written.
  void FinishWithNoDataRow();

 private:
  void AddPlainRow(const TRef<IOBX>& obx);

  IOBXSequence& FList;
  std::int32_t& FPosition;
  std::string FPrefix;
  TXMLNode* FBody = nullptr;
  int FColumnCount = 0;
  std::string FRowClass = "odd";
  bool FHasRow = false;
};

// ---- Cells ----------------------------------------------------------------------------------

// A cell holding message text, escaped; "&nbsp;" when the text is empty and `blankWhenEmpty`.
TXMLNode* AddVMRTextCell(TXMLNode* row, const std::string& text, bool blankWhenEmpty = true);
// A cell holding markup the caller built (message text in it already escaped).
TXMLNode* AddVMRMarkupCell(TXMLNode* row, const std::string& markup);
// Marks the first cell of a row.
TXMLNode* AddVMRFirstCell(TXMLNode* row, const std::string& text, bool blankWhenEmpty = true);
// A row of cells of message text in column order, the first marked.
void AddVMRTextCells(TXMLNode* row, std::initializer_list<const std::string*> texts);

// ---- The sections ---------------------------------------------------------------------------

// Every section is called with the position on its heading cluster and leaves it on the first OBX
// it did not consume.
using TVMRSectionRender = void (*)(TXMLNode* container, IHTMLDisplayParams& displayParams,
                                   IOBXSequence& list, std::int32_t& position);

void RenderPresentingComplaint(TXMLNode*, IHTMLDisplayParams&, IOBXSequence&, std::int32_t&);
void RenderAlerts(TXMLNode*, IHTMLDisplayParams&, IOBXSequence&, std::int32_t&);
void RenderPastIllness(TXMLNode*, IHTMLDisplayParams&, IOBXSequence&, std::int32_t&);
void RenderProcedures(TXMLNode*, IHTMLDisplayParams&, IOBXSequence&, std::int32_t&);
void RenderFamilyHistory(TXMLNode*, IHTMLDisplayParams&, IOBXSequence&, std::int32_t&);
void RenderPregnancyHistory(TXMLNode*, IHTMLDisplayParams&, IOBXSequence&, std::int32_t&);
void RenderSocialHistory(TXMLNode*, IHTMLDisplayParams&, IOBXSequence&, std::int32_t&);
void RenderSubstanceUse(TXMLNode*, IHTMLDisplayParams&, IOBXSequence&, std::int32_t&);
void RenderExerciseHistory(TXMLNode*, IHTMLDisplayParams&, IOBXSequence&, std::int32_t&);
void RenderVitals(TXMLNode*, IHTMLDisplayParams&, IOBXSequence&, std::int32_t&);

}  // namespace halyard
