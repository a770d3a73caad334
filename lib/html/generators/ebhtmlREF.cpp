// The referral page.
#include "html/generators/ebhtmlREF.h"

#include "PKI/PKISignORU.h"
#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IAL1Gen.h"
#include "hl7/IDG1Gen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IRF1Gen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7REF2ORU.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7/util/HL7UtilSegments.h"
#include "html/generators/ebhtmlAL1.h"
#include "html/generators/ebhtmlDG1.h"
#include "html/generators/ebhtmlPRD.h"
#include "html/generators/ebhtmlREFPatientHeader.h"
#include "html/generators/ebhtmlRXO.h"
#include "html/obx/ebhtmlOBXSection.h"
#include "html/style/DHTMLORXStyleSheet.h"
#include "html/style/UDisplaySegmentTypes.h"
#include "html/xhtml/UCreateHTML.h"

namespace halyard {
namespace {

// The service of the national health record's dashboard of new documents.
constexpr const char* kREFDashboardService = "QD_PATIENT_DASHBOARD_MHR";
constexpr const char* kREFDashboardText = "New Documents available on the MHR";
// The archetype whose groups get the clinical-history action bar.
constexpr const char* kREFVMRArchetype = "HL7V2-VMR.v1";

TXMLNode* REFPageElement(TXMLNode* parent, std::string_view name,
                         std::string_view cssClass = {}) {
  TXMLNode* node = parent->NodeNew(name);
  if (!cssClass.empty()) node->AttributeAdd("class", cssClass);
  return node;
}

// The frame of a referral section: a division under the body holding a table whose first row
// carries the title across `ColSpan` columns.
struct TREFSection {
  TXMLNode* Division = nullptr;
  TXMLNode* Table = nullptr;
};

TREFSection REFSectionFrame(TXMLNode* body, const TRef<IHTMLDisplayParams>& params,
                            const char* title) {
  TREFSection section;
  section.Division = body->NodeNew("div");
  section.Table = REFPageElement(section.Division, "table", "wp-table");
  section.Table->AttributeAdd("align", "left");
  TXMLNode* cell = REFPageElement(section.Table->NodeNew("tr"), "td", "resultsHeaderContainer");
  cell->AttributeAdd("colspan", params->GetColSpan());
  cell->AddTextNode(title);
  return section;
}

void REFSectionDone(const TREFSection& section, const TRef<IHTMLDisplayParams>& params,
                    const char* adapterName) {
  if (!section.Division) return;
  if (const TRef<IHTMLDocumentAdapter> adapter = params->GetDocumentAdapter())
    adapter->AddPart(adapterName, section.Division->innerHTML());
}

const char* REFAlternatingClass(std::int32_t index) { return index % 2 == 0 ? "even" : "odd"; }

// ORC-7 of the current medication.
TRef<IHL7TQ> REFMedicationTiming(const TRef<IMESSAGE_REF>& ref) {
  const TRef<IMESSAGE_RXO> medication = Supports<IMESSAGE_RXO>(ref);
  const TRef<IORC> orc = medication ? medication->RXO_ORC() : nullptr;
  return orc ? orc->getQuantity() : nullptr;
}

// The provider the referral is addressed to, when the referral is a loaded text.
TRef<IHL7XCN> REFAddressee(const TRef<IMESSAGE_REF>& ref) {
  const TRef<IREFAccess> access = Supports<IREFAccess>(ref);
  if (!access) return nullptr;
  auto* decoder = dynamic_cast<THL7MsgTranslator*>(&access->GetHL7Decoder());
  if (!decoder) return nullptr;
  return FindIntendedRecipient(*decoder, decoder->IndexOfFirst<IMSH>(), false);
}

}  // namespace

TebREFhtmlGeneration::TebREFhtmlGeneration()
    : FStyleSheet(std::make_unique<TdmHTMLORXStyleSheet>(TpmsApplication::pmsUnknown)),
      FClock([] { return Now(); }) {}

TebREFhtmlGeneration::~TebREFhtmlGeneration() = default;

TRef<IHTMLforREF> CreateREFHTMLGenerator() { return MakeRef<TebREFhtmlGeneration>(); }

std::string TebREFhtmlGeneration::RenderHTML(const TRef<IHTMLDisplayParams>& displayParams) {
  const TRef<IHTMLDisplayParams> params =
      displayParams ? displayParams : TRef<IHTMLDisplayParams>(MakeRef<THtmlDisplayParams>());
  HALYARD_ASSERT(FREF, "Assertion failure");
  if (params->GetForWeb()) {
    FORX = Supports<IMESSAGE_ORX>(FREF);
    TXMLNode fragment("div");
    fragment.AttributeAdd("class", "QDR");
    BuildBody(&fragment, params);
    return WithoutXMLControlCharacters(fragment.WriteToString());
  }
  TXMLDoc doc;
  BuildHTML(&doc, FREF, params);
  doc.SetEncodingString(params->GetEncodingString());
  return WithoutXMLControlCharacters(doc.WriteToString());
}

void TebREFhtmlGeneration::BuildHTML(TXMLDoc* doc, const TRef<IMESSAGE_REF>& ref,
                                     const TRef<IHTMLDisplayParams>& displayParams) {
  HALYARD_ASSERT(doc && ref && displayParams, "Assertion failure");
  // The sections read the referral being built.
  FREF = ref;
  TNativeHTML::SetupRoot(*doc);
  TXMLNode* head = doc->Root()->NodeNew("head");
  FORX = Supports<IMESSAGE_ORX>(ref);
  HALYARD_ASSERT(FORX, "Assertion failure");
  const TRef<IOBR> obr = FORX->GetOBR();
  head->NodeNew("title")->SetValueDirect(HL7PageText(obr->GetUniversal_Service_ID()->GetText()) +
                                         " " +
                                         HL7PageText(EIToDisplayText(obr->GetFiller_Order_No())));
  if (const TRef<ISenderResolver> resolver = displayParams->GetSenderResolver())
    resolver->LookupHD(obr->GetFiller_Order_No());
  TXMLNode* style = head->NodeNew("style");
  style->AttributeAdd("type", "text/css");
  style->AddTextNode(FStyleSheet->asString(true));
  BuildBody(REFPageElement(doc->Root(), "body", "QDR"), displayParams);
  FREF = nullptr;
}

void TebREFhtmlGeneration::BuildBody(TXMLNode* node, const TRef<IHTMLDisplayParams>& params) {
  params->SetPatient_Filename(PatientFileName(FORX));
  const TRef<IHL7CE> service = FORX->GetOBR()->GetUniversal_Service_ID();
  if (service->GetIdentifier() == kREFDashboardService &&
      service->GetText().find(kREFDashboardText) != std::string::npos)
    params->SetForDashboard(true);
  TXMLNode* header = BuildSendingAuthorityHeader(node, params);
  if (params->GetShowheader() || params->GetAddHTMLPatientHeader())
    BuildPatientHeader(header, params);
  BuildProviders(node, params);
  BuildAllergies(node, params);
  BuildDiagnoses(node, params);
  BuildMedications(node, params, TMedicationList::Current);
  if (params->GetForDashboard()) BuildMedications(node, params, TMedicationList::FromMHR);
  BuildReportList(node, params);
  if (!params->GetForDashboard()) BuildMedications(node, params, TMedicationList::Past);
  AddLegend(node, params);
}

TXMLNode* TebREFhtmlGeneration::BuildSendingAuthorityHeader(
    TXMLNode* body, const TRef<IHTMLDisplayParams>& params) {
  TXMLNode* header = REFPageElement(body, "div", "sendingAuthorityHeader");
  header->AddTextNode(" ");
  AddSenderBanner(header, params);
  return header;
}

void TebREFhtmlGeneration::BuildPatientHeader(TXMLNode* headerDiv,
                                              const TRef<IHTMLDisplayParams>& params) {
  TXMLNode* div = REFPageElement(headerDiv, "div", "patientHeader");
  const TRef<IHTMLforREFPatientHeader> generator = CreateREFHeaderGenerator(
      FREF->GetMSH(), FREF->GetRF1(), FREF->GetPID(), REFAddressee(FREF));
  generator->SetHeaderType(kREFBannerHeader);
  generator->GenerateHTML(div, params);
  if (const TRef<IHTMLDocumentAdapter> adapter = params->GetDocumentAdapter())
    adapter->AddPart("header", div->innerHTML());
}

void TebREFhtmlGeneration::BuildProviders(TXMLNode* body, const TRef<IHTMLDisplayParams>& params) {
  if (FREF->PRDCount() == 0) return;
  const TREFSection section = REFSectionFrame(body, params, "Associated Providers");
  CreatePRDGenerator(ReferralPRDList(FREF))->RenderProviders(section.Table, params);
  REFSectionDone(section, params, "associatedProviders");
}

void TebREFhtmlGeneration::BuildAllergies(TXMLNode* body, const TRef<IHTMLDisplayParams>& params) {
  if (FREF->AL1Count() == 0) return;
  const TREFSection section = REFSectionFrame(body, params, "Allergies");
  const TRef<IHTMLforAL1> rows = CreateAL1Generator();
  rows->RenderHeader(section.Table);
  for (std::int32_t index = 0; index < FREF->AL1Count(); ++index)
    rows->RenderAllergy(section.Table, FREF->GetAL1(index), REFAlternatingClass(index));
  REFSectionDone(section, params, "allergies");
}

void TebREFhtmlGeneration::BuildDiagnoses(TXMLNode* body, const TRef<IHTMLDisplayParams>& params) {
  if (FREF->DG1Count() == 0) return;
  const TREFSection section = REFSectionFrame(body, params, "Diagnosis");
  const TRef<IHTMLforDG1> rows = CreateDG1HTMLGenerator();
  rows->RenderHeader(section.Table);
  for (std::int32_t index = 0; index < FREF->DG1Count(); ++index)
    rows->RenderDiagnosis(section.Table, FREF->GetDG1(index), REFAlternatingClass(index));
  REFSectionDone(section, params, "diagnosis");
}

void TebREFhtmlGeneration::BuildMedications(TXMLNode* body,
                                            const TRef<IHTMLDisplayParams>& params,
                                            TMedicationList list) {
  const TRef<IHTMLforRXO> rows = CreateRXOGenerator();
  const TDateTime now = FClock();
  TREFSection section;
  std::int32_t written = 0;
  for (std::int32_t index = 0; index < FREF->GetMedicationCount(); ++index) {
    FREF->SetMedicationIndex(index);
    if (index == 0) {
      switch (list) {
        case TMedicationList::Current:
          section = REFSectionFrame(body, params, "Current Medications");
          rows->RenderCurrentMedicationHeader(section.Table);
          break;
        case TMedicationList::FromMHR:
          section = REFSectionFrame(body, params,
                                    "Current Medications from Prescription and Dispense View");
          rows->RenderCurrentMedicationHeaderFromMHR(section.Table);
          break;
        case TMedicationList::Past:
          section = REFSectionFrame(body, params, "Past Medications");
          rows->RenderPastMedicationHeader(section.Table);
          break;
      }
    }
    const TRef<IHL7TQ> timing = REFMedicationTiming(FREF);
    const TDateTime end =
        HL7TSToDateTimeDef(timing ? timing->GetEndDate() : std::string(), kHL7NullDate);
    const bool ended = end != kHL7NullDate && end < now;
    const bool fromMHR = timing && timing->GetCondition() == kMHRDispenseMedication;
    const TRef<IMESSAGE_RXO> medication = Supports<IMESSAGE_RXO>(FREF);
    const std::string rowClass = REFAlternatingClass(written);
    switch (list) {
      case TMedicationList::Current:
        if (fromMHR || ended) continue;
        rows->RenderCurrentMedication(section.Table, medication, rowClass);
        break;
      case TMedicationList::FromMHR:
        if (!fromMHR || ended) continue;
        rows->RenderCurrentMedicationFromMHR(section.Table, medication, rowClass);
        break;
      case TMedicationList::Past:
        if (!ended) continue;
        rows->RenderPastMedication(section.Table, medication, rowClass);
        break;
    }
    ++written;
  }
  if (section.Table && written == 0) {
    if (list == TMedicationList::Past) rows->RenderNoPastMedication(section.Table);
    else rows->RenderNoCurrentMedication(section.Table);
  }
  REFSectionDone(section, params,
                 list == TMedicationList::Past ? "pastMedication" : "currentMedication");
}

void TebREFhtmlGeneration::BuildReportList(TXMLNode* body, const TRef<IHTMLDisplayParams>& params) {
  TXMLNode* list = REFPageElement(body, "div", "reportContainerList");
  const TRef<IDisplaySegmentTypeListContainer> container =
      params->GetDisplaySegmentTypeListContainer();
  const std::int32_t groups = FREF->HistoryCount();
  if (container->GetRequiresBuilding()) {
    // Built afresh, so that parameters used for another rendering do not list a kind twice.
    container->Clear();
    for (std::int32_t index = 0; index < groups; ++index) {
      FREF->SetHistoryIndex(index);
      BuildDisplaySegmentTypes(Supports<IOBXSequence>(FREF), params, index);
    }
    SelectActiveDisplayTypes(container, params->GetActiveDisplayTypes());
  }
  const std::int32_t only = params->GetREFOBRToRender();
  if (only != -1) {
    BuildResultGroup(list, params, only);
    return;
  }
  for (std::int32_t index = 0; index < groups; ++index) BuildResultGroup(list, params, index);
}

void TebREFhtmlGeneration::BuildResultGroup(TXMLNode* list,
                                            const TRef<IHTMLDisplayParams>& params,
                                            std::int32_t index) {
  FREF->SetHistoryIndex(index);
  params->SetArchetypeID("");
  for (std::int32_t obx = 0; obx < FREF->OBXCount(); ++obx) {
    FREF->SetOBXIndex(obx);
    std::string archetype;
    if (GetArchetypeObservationValue(FREF->GetOBX(), archetype)) {
      params->SetArchetypeID(archetype);
      break;
    }
  }
  GetPKISigner()->ProcessORX(FORX);
  if (params->GetShowLinks() && !params->GetDocumentAdapter()) {
    const bool vmr = SameText(params->GetArchetypeID(), kREFVMRArchetype);
    TXMLNode* actions = REFPageElement(list, "div", vmr ? "vmractions" : "actions");
    actions->AddTextNode(" ");
    if (FOnBuildLinksEvent) FOnBuildLinksEvent(actions, params, index);
  }
  BuildReportBlock(list, params, index);
  BuildFooter(list, params);
}

void TebREFhtmlGeneration::BuildReportBlock(TXMLNode* list,
                                            const TRef<IHTMLDisplayParams>& params,
                                            std::int32_t index) {
  params->SetCurrentMessageIndex(index);
  TXMLNode* container = REFPageElement(list, "div", "reportContainer");
  const TRef<IOBR> obr = FORX->GetOBR();
  const bool clinicalFirst = params->GetClinicalInfoBeforeUniversalServiceID();
  if (clinicalFirst) AddClinicalInformation(container, obr->GetRelevent_Clinical_Info(), params);
  TXMLNode* headerTable =
      AddReportTable(REFPageElement(container, "div", "resultsHeaderContainer"), "100%");
  if (params->GetForDashboard()) params->SetShowLinks(false);
  TXMLNode* headerRow = headerTable->NodeNew("tr");
  TXMLNode* heading = headerRow->NodeNew("td");
  heading->AttributeAdd("colspan", params->GetColSpan());
  const std::string status = obr->GetResult_Status();
  heading->AttributeAdd("class",
                        UpperCase(status) == "R" ? "resultsHeaderAlert" : "resultsHeader");
  const std::string service = CEToDisplayText(obr->GetUniversal_Service_ID(), false, false);
  heading->SetValueDirect(HL7PageText(service + ResultStatusDescription(status, true, false)));
  const TRef<IHTMLDocumentAdapter> adapter = params->GetDocumentAdapter();
  if (adapter) {
    adapter->AddReportValue("reportID", EIToDisplayText(obr->GetFiller_Order_No()));
    adapter->AddReportValue("reportTitle", service);
    adapter->AddReportValue("resultStatus", ResultStatusDescription(status, false, false));
  }
  params->SetReportID(obr->GetFiller_Order_No());
  params->SetReportDate(obr->GetResult_Status_Date());
  TXMLNode* display = REFPageElement(container, "div", "reportDisplayContainer");
  const TRef<IOBXDisplayParams> properties = params->GetOBXProperties();
  properties->SetHaveObservationDateTime(false);
  properties->SetHaveReferenceRange(false);
  properties->SetHaveUnits(false);
  properties->SetHaveFlags(false);
  properties->SetHaveDicom(false);
  properties->SetAnyAbnormal(false);
  properties->SetAnyModified(false);
  if (FORX->GetOBXCount() > 0) {
    const TRef<IOBXSequence> sequence = Supports<IOBXSequence>(FREF);
    std::int32_t first = -1;
    std::int32_t last = -1;
    ScanOBXColumns(sequence, params, first, last);
    const TRef<IDisplaySegmentTypeListContainer> kinds =
        params->GetDisplaySegmentTypeListContainer();
    if (params->GetShowLinks() && index < kinds->GetCount()) {
      TXMLNode* alternate = headerRow->NodeNew("td");
      alternate->AttributeAdd("align", "right");
      alternate->AttributeAdd("class", "resultsAlternateView");
      const TRef<IDisplaySegmentType> active =
          kinds->GetDisplaySegmentTypeList(index)->ActiveDisplaySegmentType();
      alternate->SetValueDirect(
          HL7PageText((active ? active->GetDisplayName() : std::string()) + " view active:"));
      AddAlternateViewLinks(alternate, params, index);
    }
    CreateOBXHTMLGenerator()->RenderHTML(display, sequence, params, first, last, index);
  }
  if (properties->GetAnyAbnormal()) {
    TXMLNode* abnormal = heading->NodeNew("span");
    abnormal->AttributeAdd("style", "color: RED");
    abnormal->AddTextNode(" - Abnormal");
  }
  if (!clinicalFirst) AddClinicalInformation(container, obr->GetRelevent_Clinical_Info(), params);
  if (adapter) {
    adapter->AddReportValue("anyAbnormal", properties->GetAnyAbnormal() ? "true" : "false");
    adapter->AddReportValue("anyModified", properties->GetAnyModified() ? "true" : "false");
  }
}

void TebREFhtmlGeneration::BuildFooter(TXMLNode* list, const TRef<IHTMLDisplayParams>& params) {
  AddSendingAuthorityFooter(list, FORX->GetOBR(), params, "Enquiries: ", false);
}

}  // namespace halyard
