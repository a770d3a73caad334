// PDF display segments per OBR group.
#include "convert/AddPDFDisplaySegment.h"

#include <vector>

#include "config/ConfigObjects.h"
#include "config/ScanReportsConfig.h"
#include "convert/AddHTMLDisplaySegment.h"
#include "convert/ConvertExceptions.h"
#include "convert/DisplayImageBuilder.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7client/handlers/DREFHandler.h"
#include "images/HL7ImageBuilderIntf.h"

namespace halyard {

namespace {

// One OBR of the current message and the OBX segments that follow it up to the next OBR.
struct TOBRGroup {
  std::int32_t OBRIndex = -1;
  std::vector<std::int32_t> OBXIndexes;
};

std::vector<TOBRGroup> CurrentOBRGroups(THL7MsgTranslator& translator) {
  std::vector<TOBRGroup> groups;
  const std::int32_t count = translator.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = translator.GetSegmentName(index);
    if (name == "OBR")
      groups.push_back({index, {}});
    else if (name == "OBX" && !groups.empty())
      groups.back().OBXIndexes.push_back(index);
  }
  return groups;
}

TRef<IOBX> OBXAt(THL7MsgTranslator& translator, std::int32_t index) {
  return Supports<IOBX>(translator.GetSegment(index));
}

// The groups of the message's access object: the OBRs of a result's first patient and order
// block, a referral's history groups; none for any other message.
std::int32_t GroupCount(THL7MsgTranslator& translator) {
  const std::string code = CurrentMessageCode(translator);
  if (code == "ORU")
    return CreateORXAccess(translator.ExtractCurrentMessage())->ORX(0, 0, 0)->GetOBRCount();
  if (code == "REF") {
    TRef<IREFAccess> access = CreateREFAccess(translator.ExtractCurrentMessage());
    access->SetMessageIndex(0);
    return access->GetREF()->HistoryCount();
  }
  return 0;
}

// The index within group `group` of its first OBX coded as display data, or -1.
std::int32_t ActiveDisplay(THL7MsgTranslator& translator, const TOBRGroup& group) {
  TRef<IOBR> obr = Supports<IOBR>(translator.GetSegment(group.OBRIndex));
  TRef<IHL7HD> facility = obr ? TRef<IHL7HD>(obr->GetFiller_Order_No()) : nullptr;
  for (std::size_t k = 0; k < group.OBXIndexes.size(); ++k) {
    TRef<IOBX> obx = OBXAt(translator, group.OBXIndexes[k]);
    if (obx && IsDisplayObservationCode(obx->GetObservation_Identifier(), facility))
      return static_cast<std::int32_t>(k);
  }
  return -1;
}

}  // namespace

bool OBRGroupHasPDFDisplay(THL7MsgTranslator& translator, std::int32_t group) {
  RequireIndividualMessages(translator);
  const std::string code = CurrentMessageCode(translator);
  if (code != "ORU" && code != "REF") return false;
  const std::vector<TOBRGroup> groups = CurrentOBRGroups(translator);
  if (group < 0 || static_cast<std::size_t>(group) >= groups.size()) return false;
  TRef<IHL7CE> pdf = NewCE("PDF", "", "AUSPDI");
  for (std::int32_t index : groups[static_cast<std::size_t>(group)].OBXIndexes) {
    TRef<IOBX> obx = OBXAt(translator, index);
    if (obx && CECodesMatch(obx->GetObservation_Identifier(), pdf)) return true;
  }
  return false;
}

bool AnyOBRGroupLacksPDFDisplay(THL7MsgTranslator& translator) {
  RequireIndividualMessages(translator);
  const std::int32_t count = GroupCount(translator);
  for (std::int32_t group = 0; group < count; ++group)
    if (!OBRGroupHasPDFDisplay(translator, group)) return true;
  return false;
}

std::int32_t NextOBXSetIDInOBRGroup(THL7MsgTranslator& translator, std::int32_t group) {
  RequireIndividualMessages(translator);
  const std::vector<TOBRGroup> groups = CurrentOBRGroups(translator);
  std::int32_t highest = 0;
  if (group >= 0 && static_cast<std::size_t>(group) < groups.size()) {
    for (std::int32_t index : groups[static_cast<std::size_t>(group)].OBXIndexes) {
      TRef<IOBX> obx = OBXAt(translator, index);
      const std::int32_t setID = obx ? StrToIntDef(obx->GetSet_ID(), 0) : 0;
      if (setID > highest) highest = setID;
    }
  }
  return highest + 1;
}

void MoveLastSegmentToEndOfOBRGroup(THL7MsgTranslator& translator, std::int32_t group) {
  RequireIndividualMessages(translator);
  const std::int32_t count = translator.GetCount();
  std::int32_t seen = -1;
  for (std::int32_t index = 0; index < count; ++index) {
    if (translator.GetSegmentName(index) != "OBR" || ++seen != group) continue;
    std::int32_t after = index + 1;
    while (after < count && translator.GetSegmentName(after) == "OBX") ++after;
    if (after < count) translator.MoveSegment(count - 1, after);
    return;
  }
}

void AddPDFDisplayOBXs(THL7MsgTranslator& translator, const TRef<IORUMessageImage>& imageBuilder) {
  RequireIndividualMessages(translator);
  const std::string code = CurrentMessageCode(translator);
  if (code != "ORU" && code != "REF") return;
  TRef<IORUMessageImage> builder = imageBuilder ? imageBuilder : DisplayImageBuilder();
  const TPDFConformanceProfile profile =
      FrameworkConfig()->ScanReportsConfig()->GetPDFConformanceProfile();
  const std::string text = translator.ExtractCurrentMessage();
  TRef<IMESSAGE_ORX> orx;
  TRef<IMESSAGE_REF> ref;
  std::int32_t groupCount = 0;
  if (code == "ORU") {
    orx = CreateORXAccess(text)->ORX(0, 0, 0);
    groupCount = orx->GetOBRCount();
  } else {
    TRef<IREFAccess> access = CreateREFAccess(text);
    access->SetMessageIndex(0);
    ref = access->GetREF();
    groupCount = ref->HistoryCount();
  }
  TMemoryStream pdf;
  for (std::int32_t group = 0; group < groupCount; ++group) {
    if (ref) ref->SetHistoryIndex(group);
    if (OBRGroupHasPDFDisplay(translator, group)) continue;
    pdf.SetSize(0);
    const std::vector<TOBRGroup> groups = CurrentOBRGroups(translator);
    const std::int32_t active = static_cast<std::size_t>(group) < groups.size()
                                    ? ActiveDisplay(translator, groups[group])
                                    : -1;
    if (orx) {
      orx->SetOBRIndex(group);
      builder->BuildPDFStream(orx, pdf, profile, active, group);
    } else {
      builder->BuildPDFStreamREF(ref, pdf, profile, active, group);
    }
    TRef<IOBX> obx = AppendDisplayOBX(translator, "PDF", "Display format in PDF",
                                      NextOBXSetIDInOBRGroup(translator, group));
    pdf.SetPosition(0);
    Supports<IHL7ED>(obx->GetObservation_Value(0))
        ->AddStream(pdf, "application", "pdf", THL7ED_Encoding::enBase64);
    obx->SetObserv_Results_Status(OverallResultStatus(translator));
    MoveLastSegmentToEndOfOBRGroup(translator, group);
  }
}

void AddPDFDisplaySegments(THL7MsgTranslator& translator, THL7ED_Encoding,
                           const TRef<IHTMLDisplayParams>&, TAddPDFDisplaySegmentMode mode,
                           const TRef<IORUMessageImage>& imageBuilder) {
  RequireIndividualMessages(translator);
  switch (mode) {
    case TAddPDFDisplaySegmentMode::addPDFIfNotPresent:
      if (AnyOBRGroupLacksPDFDisplay(translator)) AddPDFDisplayOBXs(translator, imageBuilder);
      return;
    case TAddPDFDisplaySegmentMode::addPDFIfNotPresentAndOBXRP_URIPresent:
      if (AnyOBRGroupLacksPDFDisplay(translator) && HasOBXRPURI(translator))
        AddPDFDisplayOBXs(translator, imageBuilder);
      return;
  }
  throw EAddPDFDisplaySegments_InvalidMode(kPDFDisplayInvalidMode);
}

}  // namespace halyard
