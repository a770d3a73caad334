// The terminology server's queries and the check of their replies.
#include "terminology/HL7MFQSnomed.h"

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IERRGen.h"
#include "hl7/IMSAGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IQRDGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7client/handlers/DHandlerSupport.h"
#include "hl7client/lookups/HL7Producer.h"
#include "terminology/TerminologyExceptions.h"
#include "terminology/ebSMFileCache.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

constexpr const char* kMFQType = "MFQ";
constexpr const char* kM03Event = "M03";
constexpr const char* kMaxMatchesRequired = "At least one match must be asked for";
constexpr const char* kSearchTextRequired = "A search text is required";
constexpr const char* kCodeRequired = "A code is required";
constexpr const char* kQueryRequired = "A query is required";
constexpr const char* kListRequired = "A list is required";

const char* SchemeSystem(TsmCodingScheme scheme) {
  switch (scheme) {
    case TsmCodingScheme::SNOMEDCT:
      return "SNOMEDCT";
    case TsmCodingScheme::SNOMEDID:
      return "SNOMED_ID";
    case TsmCodingScheme::CTV3ID:
      return "CTV3_ID";
  }
  throw ESNOMEDException(kUnknownCodingScheme);
}

void SetCode(const TRef<IQRD>& qrd, const std::string& code) {
  qrd->getWhat_Subject_Filter(0)->SetIdentifier(code);
}

void SetMaximum(const TRef<IQRD>& qrd, std::int32_t maxMatches) {
  qrd->GetQuantity_Limited_Request()->SetQuantity(std::to_string(maxMatches));
}

}  // namespace

TMFQSnomed::TMFQSnomed(TComponent* owner) : THL7Combo(owner) {}

void TMFQSnomed::Clear() {
  THL7Combo::Clear();
  FRows.clear();
}

// ---------------------------------------------------------------------------------------------
// Building and sending

TRef<IQRD> TMFQSnomed::NewQuery(const char* queryID) {
  Clear();
  AddMSH(kMFQType, kM03Event);
  TRef<IQRD> qrd = AddQRD();
  qrd->SetQuery_ID(queryID);
  return qrd;
}

void TMFQSnomed::Send(const TRef<IQRD>& qrd, const std::string& server, bool cached) {
  std::string hash;
  if (cached) {
    std::string reply;
    const std::string request = AsString();
    if (SMFileCache()->HaveQuery(qrd, reply, hash)) {
      try {
        LoadFromString(reply);
        CheckForErrors();
        return;
      } catch (const Exception& e) {
        // Only replies that passed their check are stored: one that no longer does was damaged
        // on the disk. It is kept beside, and the server answers instead.
        SMFileCache()->SetAsideReply(hash, e.Message());
        LoadFromString(request);
      }
    }
  }
  Execute(THL7MessageType::mtMASTER, server);
  if (!cached) return;
  // Only a reply that passed its check is kept; the rows need the check in any case.
  if (!Exception_on_Error()) CheckForErrors();
  const std::string reply = AsString();
  if (!reply.empty()) SMFileCache()->AddFile(hash, reply);
}

std::int32_t TMFQSnomed::SendCounted(const TRef<IQRD>& qrd, const std::string& server,
                                     bool cached) {
  Send(qrd, server, cached);
  return RDTCount();
}

// ---------------------------------------------------------------------------------------------
// SNOMED CT

std::int32_t TMFQSnomed::AllTopLevelConcepts(const std::string& server) {
  TRef<IQRD> qrd = NewQuery("CONCEPT_BY_ID");
  TStringList codes;
  GetTopLevelConceptCodes(codes);
  for (std::int32_t index = 0; index < codes.Count(); ++index) {
    TRef<IHL7CE> code = qrd->getWhat_Subject_Filter(index);
    code->SetIdentifier(codes[index]);
    code->SetNameOfCodingSystem("SNOMEDCT");
  }
  return SendCounted(qrd, server, true);
}

std::int32_t TMFQSnomed::LOINCtoSNOMED(const std::string& loincCode, const std::string& server) {
  TRef<IQRD> qrd = NewQuery("LOINC_TO_SNOMED");
  TRef<IHL7CE> code = qrd->getWhat_Subject_Filter(0);
  code->SetIdentifier(loincCode);
  code->SetNameOfCodingSystem("LOINC");
  return SendCounted(qrd, server, true);
}

void TMFQSnomed::BuildTreeForConcept(const std::string& conceptCode, bool conceptAtRoot,
                                     const std::string& server) {
  TRef<IQRD> qrd = NewQuery("BUILD_TREE_FOR_CONCEPT");
  SetCode(qrd, conceptCode);
  qrd->setWhat_Data_Code_Value_Qual(0, BoolToStr(conceptAtRoot, true));
  Send(qrd, server, false);
}

std::int32_t TMFQSnomed::DoConceptSearch(const TRef<ISMQuery>& query, const std::string& server) {
  HALYARD_ASSERT(query, kQueryRequired);
  TRef<IQRD> qrd = NewQuery("CONCEPT_SEARCH");
  query->WriteToQRD(qrd);
  return SendCounted(qrd, server, true);
}

std::int32_t TMFQSnomed::DoRealtionshipSearch(const std::string& conceptCode,
                                              const TStringList& relationshipCodes,
                                              std::int32_t maxMatches, const std::string& server) {
  HALYARD_ASSERT(maxMatches >= 1, kMaxMatchesRequired);
  TRef<IQRD> qrd = NewQuery("FIND_RELATIONSHIPS");
  SetCode(qrd, conceptCode);
  for (std::int32_t index = 0; index < relationshipCodes.Count(); ++index)
    qrd->setWhat_Data_Code_Value_Qual(index, relationshipCodes[index]);
  SetMaximum(qrd, maxMatches);
  return SendCounted(qrd, server, true);
}

void TMFQSnomed::DoRealtionshipTypeSearch(const std::string& conceptCode,
                                          const std::string& qualifierCode, TStringList* list,
                                          const std::string& server) {
  TRef<IQRD> qrd = NewQuery("RELATIONSHIP_TYPE");
  SetCode(qrd, conceptCode);
  qrd->getWhat_Department_Data_Code(0)->SetIdentifier(qualifierCode);
  Send(qrd, server, true);
  if (list) AddColumnToList(3, *list);
}

std::int32_t TMFQSnomed::DoSnomedCanonicalForm(const std::string& conceptCode, bool verbose,
                                               const std::string& server) {
  TRef<IQRD> qrd = NewQuery("SNOMED_CANONICAL_FORM");
  SetCode(qrd, conceptCode);
  qrd->setWhat_Data_Code_Value_Qual(0, BoolToStr(verbose, true));
  return SendCounted(qrd, server, true);
}

std::int32_t TMFQSnomed::GetSMChildren(const std::string& conceptCode, const std::string& server) {
  TRef<IQRD> qrd = NewQuery("CHILDREN");
  SetCode(qrd, conceptCode);
  return SendCounted(qrd, server, true);
}

std::int32_t TMFQSnomed::GetAttributes(const TRef<ISMAttributeQuery>& query,
                                       const std::string& server) {
  HALYARD_ASSERT(query, kQueryRequired);
  TRef<IQRD> qrd = NewQuery("FIND_ATTRIBUTES");
  query->WriteToQRD(qrd);
  return SendCounted(qrd, server, true);
}

void TMFQSnomed::ImmediateParents(const std::string& conceptCode, const std::string& server) {
  TRef<IQRD> qrd = NewQuery("IMMEDIATE_PARENTS");
  SetCode(qrd, conceptCode);
  Send(qrd, server, true);
}

TRef<IRDT> TMFQSnomed::RetrieveConcept(const std::string& code, TsmCodingScheme scheme,
                                       const std::string& server) {
  const char* system = SchemeSystem(scheme);
  TRef<IQRD> qrd = NewQuery("CONCEPT_BY_ID");
  TRef<IHL7CE> asked = qrd->getWhat_Subject_Filter(0);
  asked->SetIdentifier(code);
  asked->SetNameOfCodingSystem(system);
  Send(qrd, server, true);
  return RDTCount() == 1 ? GetRDT(0) : nullptr;
}

void TMFQSnomed::RetrieveParents(const std::string& conceptCode, TStringList* list,
                                 const std::string& server) {
  HALYARD_ASSERT(list, kListRequired);
  TRef<IQRD> qrd = NewQuery("PARENT_IDS");
  SetCode(qrd, conceptCode);
  Send(qrd, server, true);
  AddColumnToList(0, *list);
}

std::string TMFQSnomed::SnomedVersion(const std::string& server) {
  TRef<IQRD> qrd = NewQuery("VERSIONID");
  Send(qrd, server, false);
  return RDTCount() == 1 ? GetRDT(0)->GetField_Value(0) : "UNKNOWN";
}

std::int32_t TMFQSnomed::SynonymOf(const std::string& conceptCode, const std::string& server) {
  TRef<IQRD> qrd = NewQuery("SYNONYM_OF");
  SetCode(qrd, conceptCode);
  return SendCounted(qrd, server, true);
}

std::int32_t TMFQSnomed::SynonymOf(const std::string& conceptCode,
                                   const TStringList& descriptionTypes, const std::string& server) {
  HALYARD_ASSERT(descriptionTypes.Count() > 0, kNeedDescriptionType);
  TRef<IQRD> qrd = NewQuery("SYNONYM_OF_SPECIFIC");
  SetCode(qrd, conceptCode);
  for (std::int32_t index = 0; index < descriptionTypes.Count(); ++index)
    qrd->setWhat_Data_Code_Value_Qual(index, descriptionTypes[index]);
  return SendCounted(qrd, server, true);
}

std::int32_t TMFQSnomed::DoSnomedToICD10(const std::string& conceptCode) {
  TRef<IQRD> qrd = NewQuery("SNOMED-ICD10");
  SetCode(qrd, conceptCode);
  return SendCounted(qrd, kDefaultServerName, false);
}

std::int32_t TMFQSnomed::DoWordEqivalents(const std::string& word, TStringList& list) {
  TRef<IQRD> qrd = NewQuery("WORD_EQUIVALENTS");
  SetCode(qrd, word);
  Send(qrd, kDefaultServerName, false);
  AddColumnToList(0, list);
  return RDTCount();
}

// ---------------------------------------------------------------------------------------------
// ICD-10-AM and MBS

std::int32_t TMFQSnomed::DoICD10Search(std::int32_t maxMatches, const std::string& searchText,
                                       const std::string& server) {
  HALYARD_ASSERT(maxMatches >= 1, kMaxMatchesRequired);
  HALYARD_ASSERT(!searchText.empty(), kSearchTextRequired);
  TRef<IQRD> qrd = NewQuery("ICD10_SEARCH");
  SetCode(qrd, searchText);
  SetMaximum(qrd, maxMatches);
  return SendCounted(qrd, server, false);
}

std::int32_t TMFQSnomed::DoICD10Search(std::int32_t maxMatches, const TRef<ISMQuery>& query) {
  HALYARD_ASSERT(maxMatches >= 1, kMaxMatchesRequired);
  HALYARD_ASSERT(query, kQueryRequired);
  HALYARD_ASSERT(!query->GetSearchString().empty(), kSearchTextRequired);
  TRef<IQRD> qrd = NewQuery("ICD10_SEARCH");
  query->WriteToQRD(qrd);
  SetMaximum(qrd, maxMatches);
  qrd->SetQuery_ID("ICD10_SEARCH");
  return SendCounted(qrd, kDefaultServerName, false);
}

std::int32_t TMFQSnomed::DoICD10ByCode(const std::string& code) {
  HALYARD_ASSERT(!code.empty(), kCodeRequired);
  TRef<IQRD> qrd = NewQuery("ICD10_CODE");
  SetCode(qrd, code);
  return SendCounted(qrd, kDefaultServerName, false);
}

std::int32_t TMFQSnomed::DoICD10Children(const std::string& code) {
  HALYARD_ASSERT(!code.empty(), kCodeRequired);
  TRef<IQRD> qrd = NewQuery("ICD10_CHILDREN");
  SetCode(qrd, code);
  return SendCounted(qrd, kDefaultServerName, false);
}

std::int32_t TMFQSnomed::DoICD10ProcedureChildren(const std::string& code) {
  HALYARD_ASSERT(!code.empty(), kCodeRequired);
  TRef<IQRD> qrd = NewQuery("ICD10_PROCEDURE_CHILDREN");
  SetCode(qrd, code);
  return SendCounted(qrd, kDefaultServerName, false);
}

std::int32_t TMFQSnomed::DoICDTopLevelConcepts() {
  return SendCounted(NewQuery("ICD10_TOP_LEVEL"), kDefaultServerName, false);
}

std::int32_t TMFQSnomed::DoICDTopLevelProcedures() {
  return SendCounted(NewQuery("ICD10_PROCEDURE_TOP_LEVEL"), kDefaultServerName, false);
}

std::int32_t TMFQSnomed::MBSSearch(std::int32_t maxMatches, const std::string& searchText,
                                   const std::string& server) {
  HALYARD_ASSERT(maxMatches >= 1, kMaxMatchesRequired);
  HALYARD_ASSERT(!searchText.empty(), kSearchTextRequired);
  TRef<IQRD> qrd = NewQuery("MBS_SEARCH");
  SetCode(qrd, searchText);
  SetMaximum(qrd, maxMatches);
  return SendCounted(qrd, server, false);
}

std::int32_t TMFQSnomed::MBSTopLevelConcepts() {
  return SendCounted(NewQuery("MBS_TOP_LEVEL"), kDefaultServerName, false);
}

std::int32_t TMFQSnomed::MBSChildren(const std::string& itemCode, const std::string& level) {
  TRef<IQRD> qrd = NewQuery("MBS_CHILDREN");
  qrd->SetQuery_Date_Time(NowAsHL7TS(2, true));
  SetCode(qrd, itemCode);
  qrd->setWhat_Data_Code_Value_Qual(0, level);
  return SendCounted(qrd, kDefaultServerName, false);
}

// ---------------------------------------------------------------------------------------------
// The reply

TRef<IRDT> TMFQSnomed::GetRDT(std::int32_t index) const {
  if (index < 0 || index >= RDTCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FRows[static_cast<std::size_t>(index)];
}

void TMFQSnomed::AddColumnToList(std::int32_t column, TStringList& list) {
  for (const TRef<IRDT>& row : FRows) list.Add(row->GetField_Value(column));
}

void TMFQSnomed::ReadFullyDefinedNames(TStringList& list) {
  AddColumnToList(2, list);
}

void TMFQSnomed::CheckForErrors() {
  FRows.clear();
  THL7MsgTranslator& decoder = HL7Decoder();
  // A row kept as its segment object stays valid whatever the selection does afterwards; a
  // reply of several messages keeps its rows in reply order.
  CheckReplyAcknowledgements(decoder, this, [&](std::int32_t index, const std::string& name) {
    if (SameText(name, "RDT"))
      if (TRef<IRDT> row = Supports<IRDT>(decoder.GetSegment(index))) FRows.push_back(row);
  });
}

}  // namespace halyard
