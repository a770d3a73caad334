/*
 * Supplies the rows behind the SNOMED CT selection combos from two sources that share one
 * interface. The first source turns the filter into a search text, runs it on the local database
 * or sends it to the server, and keeps the XML reply as its row store, so rows are read from the
 * document on demand. The second loads a built-in value set into a tree and keeps a filtered list
 * over it. In both, a new filter text triggers the work, while changing the top-level concept only
 * stores it until the next search.
 */
#include "terminology/ebSnomedResultSets.h"

#include <algorithm>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "hl7/IMSHGen.h"
#include "hl7/IQRDGen.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7/model/HL7MsgTran.h"
#include "terminology/ebSnomedLite.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"
#include "XML/XMLLite.h"

namespace halyard {

namespace {

constexpr const char* kResultCodingSystem = "SCT";
// Search reads the reply into FXML, so the local search has to be asked for XML.
constexpr const char* kResultOutputForm = "xml";

TRef<IHL7CE> SnomedCE(const std::string& id, const std::string& text) {
  return MakeRef<TDefaultCE>(id, text, kResultCodingSystem, "", "", "");
}

// Text that is no number gives 0, which SimpleSearch takes as no restriction to a top level.
std::int64_t CodeAsInt64(const std::string& code) {
  std::int64_t value = 0;
  return TryStrToInt64(code, value) ? value : 0;
}

// Asked before each search, so the source can change between two searches of the same result set.
bool LocalDatabaseHasData() {
  return SnomedLiteManager()->HaveData(TSnomedDBType::sdbMain);
}

}  // namespace

// The star makes the last word a prefix match. "heart" has five characters and stays as it is,
// "asthma" has six and becomes "asthma*", and "a b" becomes "a b*" because of its space.
std::string SnomedLiteSearchText(const std::string& filter) {
  if (filter.find(' ') != std::string::npos || filter.size() > 5) return filter + "*";
  return filter;
}

// ---------------------------------------------------------------------------------------------
// TSnomedLiteResultSet

TSnomedLiteResultSet::TSnomedLiteResultSet() : FXML(std::make_unique<TXMLDoc>("ResultSet")) {}

// Defined here because the header only declares TXMLDoc, and the unique_ptr needs the complete
// type to delete it.
TSnomedLiteResultSet::~TSnomedLiteResultSet() = default;

// A document without a root or child nodes counts as zero rows, so the getters' range check also
// protects RowElement, which uses the root unchecked.
std::int32_t TSnomedLiteResultSet::Count() {
  if (!FXML->HasRoot() || !FXML->Root()->Nodes()) return 0;
  return FXML->Root()->Nodes()->ElementCount();
}

namespace {

std::string RowElement(TXMLDoc& xml, std::int32_t index, const char* name, const char* missing) {
  TXMLNode* row = xml.Root()->Nodes()->GetElement(index);
  TXMLNode* element = row ? row->NodeByName(name) : nullptr;
  return element ? element->ValueAsString() : std::string(missing);
}

}  // namespace

std::string TSnomedLiteResultSet::GetConceptID(std::int32_t index) {
  HALYARD_ASSERT(index >= 0 && index < Count(), "Result row out of range");
  return RowElement(*FXML, index, "ConceptID", "-1");
}

std::string TSnomedLiteResultSet::GetDisplayText(std::int32_t index) {
  HALYARD_ASSERT(index >= 0 && index < Count(), "Result row out of range");
  return RowElement(*FXML, index, "Title", "error!");
}

// Both getters check the index. A row lacking its elements still gives a CE, with "-1" as
// identifier and "error!" as text.
TRef<IHL7CE> TSnomedLiteResultSet::GetConcept(std::int32_t index) {
  return SnomedCE(GetConceptID(index), GetDisplayText(index));
}

// The longest title is found once and kept until the filter changes. Length is counted in bytes,
// and the first of equally long titles wins.
std::string TSnomedLiteResultSet::MaxTextExample() {
  if (!FMaxTextExample.empty()) return FMaxTextExample;
  for (std::int32_t i = 0; i < Count(); ++i) {
    const std::string title = GetDisplayText(i);
    if (title.size() > FMaxTextExample.size()) FMaxTextExample = title;
  }
  return FMaxTextExample;
}

void TSnomedLiteResultSet::SetFilter(const std::string& value) {
  if (value == FFilter) return;
  FFilter = value;
  FMaxTextExample.clear();
  Search(false);
}

// Parents in FChildOf take precedence; the top-level concept is used only when there are none.
// Without force, "a" (one character) ends here with an empty document, while "as" is searched.
void TSnomedLiteResultSet::Search(bool force) {
  FXML = std::make_unique<TXMLDoc>("ResultSet");
  if (!force && FFilter.size() < kResultSetMinimumFilter) return;
  const std::string searchText = SnomedLiteSearchText(FFilter);
  try {
    std::string result;
    if (!FChildOf.empty()) {
      result = LocalDatabaseHasData()
                   ? SnomedLiteManager()->Processor()->ChildofSearch(searchText, FChildOf,
                                                                     kResultOutputForm)
                   : ServerQuery(searchText, true);
    } else {
      const std::string topLevel = TopLevelConceptCode(FTopLevelConcept);
      result = LocalDatabaseHasData()
                   ? SnomedLiteManager()->Processor()->SimpleSearch(
                         searchText, CodeAsInt64(topLevel), kResultOutputForm)
                   : ServerQuery(searchText, false);
    }
    // An empty reply, such as a server answer without RDT, leaves the fresh document and so zero
    // rows.
    if (!result.empty()) FXML->ReadFromString(result);
  } catch (...) {
    // No rows, and the same text searches again next time.
    FXML = std::make_unique<TXMLDoc>("ResultSet");
    // SetFilter ignores a text equal to FFilter, so keeping it here would block a retry after a
    // failure.
    FFilter.clear();
    throw;
  }
}

// Sends the search as an MFQ message and returns the first field of the first RDT segment, which
// holds the whole result. The subject filter's identifier "CHILD_OF" tells the server that the QRD
// code is a parent list and not a top-level concept.
std::string TSnomedLiteResultSet::ServerQuery(const std::string& searchText, bool childOf) {
  THL7Combo combo;
  combo.AddMSH("MFQ", "Z06");
  TRef<IQRD> qrd = combo.AddQRD();
  qrd->SetQuery_ID("SNOMED_LITE");
  qrd->setWhat_Data_Code_Value_Qual(0, childOf ? FChildOf : TopLevelConceptCode(FTopLevelConcept));
  qrd->setWhat_Subject_Filter(
      0, MakeRef<TDefaultCE>(childOf ? "CHILD_OF" : "", searchText, "", "", "", ""));
  combo.Execute(THL7MessageType::mtMASTER, kDefaultServerName);
  THL7MsgTranslator& decoder = combo.HL7Decoder();
  for (std::int32_t i = 0; i < decoder.Count(); ++i) {
    if (decoder.GetSegmentName(i) != "RDT") continue;
    TRef<IRDT> rdt = Supports<IRDT>(decoder.GetSegment(i));
    return rdt ? rdt->GetField_Value(0) : std::string();
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// TSnomedFramentResultSet

TSnomedFramentResultSet::TSnomedFramentResultSet(const std::string& fragmentName,
                                                 const std::string& treeRoot) {
  ReadNamedFragment(fragmentName, treeRoot);
}

// An unknown name raises before the tree is touched, so the previous value set and its rows stay
// usable.
void TSnomedFramentResultSet::ReadNamedFragment(const std::string& fragmentName,
                                                const std::string& treeRoot) {
  const std::string text = ReadSnomedBinaryResource(fragmentName);
  HALYARD_ASSERT(!text.empty(), kInvalidFragmentName);
  FTreeStore.ReadMessage(text, treeRoot);
  FFilteredList.clear();
  FMaxTextLength = 0;
}

// The reference points into FFilteredList and is valid only until the next filter or fragment
// load.
const TCETermEntry& TSnomedFramentResultSet::Row(std::int32_t index) const {
  HALYARD_ASSERT(index >= 0 && index < static_cast<std::int32_t>(FFilteredList.size()),
                 "Result row out of range");
  return FFilteredList[static_cast<std::size_t>(index)];
}

std::string TSnomedFramentResultSet::GetDisplayText(std::int32_t index) { return Row(index).first; }

std::string TSnomedFramentResultSet::GetConceptID(std::int32_t index) {
  return Row(index).second->Identifier();
}

// The text comes from the node's own CE, not from the term shown in the row, so the two can
// differ. A node without CE gives an empty text.
TRef<IHL7CE> TSnomedFramentResultSet::GetConcept(std::int32_t index) {
  const TCENode& node = *Row(index).second;
  return SnomedCE(node.Identifier(), node.CE() ? node.CE()->GetText() : std::string());
}

std::string TSnomedFramentResultSet::MaxTextExample() {
  return std::string(static_cast<std::size_t>(FMaxTextLength), 'X');
}

void TSnomedFramentResultSet::SetChildOf(const std::string& value) {
  if (value.empty()) return;
  ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ParameterError>(),
                                    kFragmentsNoChildOf);
}

void TSnomedFramentResultSet::SetFilter(const std::string& value) {
  if (value == FFilter) return;
  FFilter = value;
  // DoFilter returns early for a short text without touching the length, so it is reset here to
  // match the empty list.
  FMaxTextLength = 0;
  DoFilter(false);
}

// The list is emptied first, so a filter that is too short shows no rows instead of the previous
// ones.
void TSnomedFramentResultSet::DoFilter(bool force) {
  FFilteredList.clear();
  if (!force && FFilter.size() < kResultSetMinimumFilter) return;
  FTreeStore.FilteredList(FFilteredList, FFilter, FMaxTextLength);
}

}  // namespace halyard
