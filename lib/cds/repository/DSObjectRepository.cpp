// The repository client: master-file queries for contents, keys, indexes and GLIF names, and
// the updates that add and remove content records.
#include "cds/repository/DSObjectRepository.h"

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMFIGen.h"
#include "hl7/IQRDGen.h"
#include "hl7/IZDSGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7client/masterfiles/DMFQCreate.h"
#include "hl7client/masterfiles/HL7MFNCreate.h"
#include "repository/RDTAdapter.h"

namespace halyard {
namespace {

// Runs one send-and-read step; a failure is logged under "TDSRepository.<operation>" and raised
// again unchanged.
template <class F>
auto DSLoggedStep(const char* operation, F&& step) -> decltype(step()) {
  try {
    return step();
  } catch (const Exception& e) {
    if (TRef<IebLog> log = FrameworkLog())
      log->SendException(e, std::string("TDSRepository.") + operation, false);
    throw;
  }
}

// Column `column` of a reply row, "" past its end.
std::string DSColumn(const TRef<IRDT>& rdt, std::int32_t column) {
  return column < rdt->GetField_Count() ? rdt->GetField_Value(column) : std::string();
}

// The reply rows of the query container, in reply order.
std::vector<TRef<IRDT>> DSReplyRows(TMFQCreate& combo) {
  std::vector<TRef<IRDT>> rows;
  THL7MsgTranslator& decoder = combo.HL7Decoder();
  const std::int32_t count = decoder.GetCount();
  for (std::int32_t index = 0; index < count; ++index)
    if (decoder.GetSegmentName(index) == "RDT")
      if (TRef<IRDT> rdt = Supports<IRDT>(decoder.GetSegment(index))) rows.push_back(rdt);
  return rows;
}

TRef<IRDT> DSFirstRow(TMFQCreate& combo) {
  std::vector<TRef<IRDT>> rows = DSReplyRows(combo);
  return rows.empty() ? nullptr : rows.front();
}

}  // namespace

TDSRepository::TDSRepository()
    : FQuery(std::make_unique<TMFQCreate>()), Fcombo(std::make_unique<TMFNCreate>()) {}

TDSRepository::~TDSRepository() = default;

TRef<IDecisionSupportRepository> CreateDSRepository() { return MakeRef<TDSRepository>(); }

// ---------------------------------------------------------------------------------------------
// Queries

void TDSRepository::ContentTypes(TStringList& list, const std::string& serverName) {
  DSLoggedStep("ContentTypes", [&] {
    FQuery->BuildQuery(TMFQFormID::DSContentTypes);
    FQuery->Execute(THL7MessageType::mtORU_R, serverName);
    for (const TRef<IRDT>& rdt : DSReplyRows(*FQuery)) list.Add(DSColumn(rdt, 0));
  });
}

bool TDSRepository::GetGUIDKey(const std::string& instanceID_UC, std::int32_t& guidKey) {
  return DSLoggedStep("GetGUIDKey", [&] {
    TRef<IQRD> qrd = FQuery->BuildQuery(TMFQFormID::DSGUIDKey);
    qrd->setWhat_Data_Code_Value_Qual(0, UpperCase(instanceID_UC));
    FQuery->Execute(THL7MessageType::mtORU_R, kDefaultServerName);
    TRef<IRDT> rdt = DSFirstRow(*FQuery);
    if (!rdt) return false;
    guidKey = StrToInt(DSColumn(rdt, 0));
    return guidKey != 0;
  });
}

bool TDSRepository::RetrieveContentByID(std::int32_t contentID, std::string& contentType,
                                        std::string& content) {
  contentType.clear();
  content.clear();
  return RetrieveContentByID(std::to_string(contentID), contentType, content);
}

bool TDSRepository::RetrieveContentByID(const std::string& contentID, std::string& contentType,
                                        std::string& content) {
  return DSLoggedStep("RetrieveContentByID", [&] {
    TRef<IQRD> qrd = FQuery->BuildQuery(TMFQFormID::DSContentByID);
    qrd->setWhat_Data_Code_Value_Qual(0, contentID);
    FQuery->Execute(THL7MessageType::mtORU_R, kDefaultServerName);
    TRef<IRDT> rdt = DSFirstRow(*FQuery);
    if (!rdt) return false;
    content = DSColumn(rdt, 1);
    if (content.empty()) return false;
    contentType = DSColumn(rdt, 0);
    return true;
  });
}

TRef<IDSContentList> TDSRepository::RetrieveContentByIDs(const TStringList& contentIDs) {
  return DSLoggedStep("RetrieveContentByIDs", [&] {
    TRef<IQRD> qrd = FQuery->BuildQuery(TMFQFormID::DSContentByIDMultiple);
    for (int index = 0; index < contentIDs.Count(); ++index)
      qrd->setWhat_Data_Code_Value_Qual(index, contentIDs[index]);
    FQuery->Execute(THL7MessageType::mtORU_R, kDefaultServerName);
    TRef<DSObjectRepository::TContentList> list = MakeRef<DSObjectRepository::TContentList>();
    for (const TRef<IRDT>& rdt : DSReplyRows(*FQuery))
      list->Add(MakeRef<TContent>(DSColumn(rdt, 0), DSColumn(rdt, 1), DSColumn(rdt, 2)));
    return TRef<IDSContentList>(list);
  });
}

void TDSRepository::RetrieveContentByInstanceID(const std::string& contentType,
                                                const std::string& instanceID,
                                                std::string& content) {
  DSLoggedStep("RetrieveContentByInstanceID", [&] {
    TRef<IQRD> qrd = FQuery->BuildQuery(TMFQFormID::DSContentByInstanceID);
    qrd->setWhat_Data_Code_Value_Qual(0, contentType);
    qrd->setWhat_Data_Code_Value_Qual(1, UpperCase(instanceID));
    FQuery->Execute(THL7MessageType::mtORU_R, kDefaultServerName);
    TRef<IRDT> rdt = DSFirstRow(*FQuery);
    content = rdt ? DSColumn(rdt, 0) : std::string();
  });
}

TRef<IGLIFNames> TDSRepository::RetrieveGLIFNames(bool onlyLatestVersion,
                                                  const std::string& serverName) {
  return DSLoggedStep("RetrieveGLIFNames", [&] {
    TRef<IQRD> qrd = FQuery->BuildQuery(TMFQFormID::DSGLIFNames);
    qrd->setWhat_Data_Code_Value_Qual(0, onlyLatestVersion ? "True" : "False");
    FQuery->Execute(THL7MessageType::mtORU_R, serverName);
    return TRef<IGLIFNames>(MakeRef<TGLIFNames>(TRDTAdapter::CreateFromCombo(*FQuery)));
  });
}

std::string TDSRepository::RetrieveIndex(const std::string& contentType) {
  return DSLoggedStep("RetrieveIndex", [&] {
    TRef<IQRD> qrd = FQuery->BuildQuery(TMFQFormID::DSIndexByContentType);
    qrd->setWhat_Data_Code_Value_Qual(0, contentType);
    FQuery->Execute(THL7MessageType::mtORU_R, kDefaultServerName);
    TRef<IRDT> rdt = DSFirstRow(*FQuery);
    return rdt ? DSColumn(rdt, 1) : std::string();
  });
}

TRef<IDSIndexList> TDSRepository::RetrieveIndexEx(const std::string& contentType) {
  TRef<TIndexList> list = MakeRef<TIndexList>();
  list->LoadFromXML(RetrieveIndex(contentType), false);
  return list;
}

void TDSRepository::UpdateIndex(const std::string& contentType) {
  DSLoggedStep("UpdateIndex", [&] {
    TRef<IQRD> qrd = FQuery->BuildQuery(TMFQFormID::DSUpdateIndex);
    qrd->setWhat_Data_Code_Value_Qual(0, contentType);
    FQuery->Execute(THL7MessageType::mtORU_R, kDefaultServerName);
    FQuery->CheckForErrors();
  });
}

// ---------------------------------------------------------------------------------------------
// Updates

void TDSRepository::DeleteContent(std::int32_t key) { DeleteContent(std::to_string(key)); }

void TDSRepository::DeleteContent(const std::string& key) { Fcombo->DSContentRemove(key); }

TRef<IZDS> TDSRepository::NewObjectRecord() { return Fcombo->DSContentAdd(); }

std::int32_t TDSRepository::Execute(const std::string& serverName) {
  HALYARD_ASSERT(Fcombo->HL7Decoder().GetCount() > 0, kDSNoMessage);
  Fcombo->Execute(THL7MessageType::mtORU_W, serverName);
  std::int32_t result = -1;
  THL7MsgTranslator& decoder = Fcombo->HL7Decoder();
  const std::int32_t count = decoder.GetCount();
  for (std::int32_t index = 0; index < count; ++index)
    if (decoder.GetSegmentName(index) == "MFI")
      if (TRef<IMFI> mfi = Supports<IMFI>(decoder.GetSegment(index)))
        result = StrToInt(mfi->GetMF_Identifier()->GetIdentifier());
  return result;
}

std::int32_t TDSRepository::SaveContentToRepositoryWithMetadata(
    const std::string& content, const TRef<IDSIndexItem>& metadata) {
  TRef<IZDS> zds = NewObjectRecord();
  HALYARD_ASSERT(metadata && !metadata->GetInstanceID().empty(), kDSInstanceIDNotSet);
  zds->setINSTANCEID(metadata->GetInstanceID());
  zds->setCONTENT_TYPE(metadata->GetContentType());
  if (TRef<IHL7CE> code = metadata->GetCode()) {
    TRef<IHL7CE> service = zds->getUNIVERSAL_SERVICE_ID();
    service->SetIdentifier(code->GetIdentifier());
    service->SetNameOfCodingSystem(code->GetNameOfCodingSystem());
  }
  zds->setVERSION(metadata->GetVersion());
  zds->setREVISION(metadata->GetRevision());
  zds->setTITLE(metadata->GetTitle());
  zds->setPURPOSE(metadata->GetPurpose());
  zds->getCONTENT()->AddString(content, THL7ED_Type::edApplication, THL7ED_SubType::stNone,
                               THL7ED_Encoding::enBase64);
  const TStringList& keywords = metadata->GetKeywords();
  for (int index = 0; index < keywords.Count(); ++index)
    zds->getKEYWORDS(index)->SetText(keywords[index]);
  return Execute(kDefaultServerName);
}

}  // namespace halyard
