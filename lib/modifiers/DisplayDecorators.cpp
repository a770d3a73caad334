// The rebuilding base and the display-segment decorators.
#include "modifiers/DisplayDecorators.h"

#include <functional>
#include <optional>
#include <vector>

#include "collections/HDValue.h"
#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/GeneralConfig.h"
#include "config/ServerParameters.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IZDLGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7server/HL7MessageModifier.h"
#include "html/style/UHTMLDisplayParams.h"
#include "modifiers/DecoratorClasses.h"
#include "modifiers/ModifierRunSettings.h"
#include "pit/HL72PIT.h"
#include "routing/EMailConnections.h"
#include "routing/RemoteConnectionFactory.h"
#include "util/ebBase64.h"

namespace halyard {

namespace {

// Applies to the envelope segments only, which are written by name. Message segments go through
// CopySegmentFrom, which is given no version.
constexpr THL7Version kDisplayCopyVersion = THL7Version::hl7v2_3_1;

// The HTML display template: identifier "HTML" in coding system "AUSPDI".
TRef<IHL7CE> DisplayHTMLTemplate() {
  return TextToCE("HTML^^AUSPDI");
}

// A segment that does not support IOBX, or a null one, counts as no match, so callers need no
// check of their own.
bool ObservationMatches(const TRef<IInterface>& segment, const TRef<IHL7CE>& code) {
  TRef<IOBX> obx = Supports<IOBX>(segment);
  return obx && CECodesMatch(obx->GetObservation_Identifier(), code);
}

// The entry of a directory record's resource list (style sheets, logos, site addresses) for
// `practice`: the first whose HD is the practice's; else the first entry when it is the default
// resource (namespace "Default Resource", no universal ID); else none (-1).
std::int32_t ChosenResource(std::int32_t count, const std::function<TRef<IHL7HD>(std::int32_t)>& hd,
                            const TRef<IHL7HD>& practice) {
  // With entries [Default Resource, A, B], practice B gives 2 and practice C gives 0. With [A,
  // Default Resource], practice C gives -1, because the default counts only at index 0. An empty
  // list also gives -1.
  std::int32_t chosen = -1;
  for (std::int32_t index = 0; index < count; ++index) {
    TRef<IHL7HD> entry = hd(index);
    if (!entry) continue;
    if (index == 0 && entry->GetNameSpaceID() == kDefaultDisplayResource &&
        entry->GetUniversalID().empty() && entry->GetUniversalIDType().empty()) {
      chosen = 0;
      continue;
    }
    // A match returns at once and so beats a default remembered from index 0.
    if (SameHD(entry, practice)) return index;
  }
  return chosen;
}

// The display options a directory record sets: its fonts, and its style sheet, logo and site
// address for the practice.
void ApplyDirectoryStyling(IHTMLDisplayParams& params, const TRef<IZDL>& zdl,
                           const TRef<IHL7HD>& practice) {
  // An empty font order is not passed on, so the parameters keep the font they already have.
  if (const std::string font = zdl->GetPreferredMonospacedFontOrder(); !font.empty())
    params.SetPreferredMonospacedFont(font);
  if (const std::string font = zdl->GetPreferredProportionalFontOrder(); !font.empty())
    params.SetPreferredProportionalFont(font);
  const std::int32_t sheet = ChosenResource(
      zdl->HTML_CSS_Template_count(),
      [&](std::int32_t i) -> TRef<IHL7HD> { return zdl->GetHTML_CSS_Template(i); }, practice);
  // The entry's HD part says whose sheet it is, while its entity identifier carries the sheet
  // itself in Base64, hence the decoding.
  if (sheet >= 0)
    params.SetStylesheetOverride(
        Base64DecodeToString(zdl->GetHTML_CSS_Template(sheet)->GetEntityIdentifier()));
  const std::int32_t logo = ChosenResource(
      zdl->HTML_Logo_count(),
      [&](std::int32_t i) { return zdl->GetHTML_Logo(i)->GetSourceApplication(); }, practice);
  if (logo >= 0) {
    TRef<IHL7ED> ed = zdl->GetHTML_Logo(logo);
    // The logo data goes into the URI as stored, without decoding. Subtype "PNG" with encoding
    // "Base64" gives "data:image/png;base64," followed by the data.
    params.SetInjectableHTMLLogo("data:image/" + LowerCase(ed->GetDataSubType()) + ";" +
                                 LowerCase(ed->GetEncoding()) + "," + ed->GetData());
  }
  const std::int32_t site = ChosenResource(
      zdl->HTML_Site_Address_count(),
      [&](std::int32_t i) -> TRef<IHL7HD> { return zdl->GetHTML_Site_Address(i); }, practice);
  if (site >= 0)
    params.SetInjectableHTMLSiteAddress(
        Base64DecodeToString(zdl->GetHTML_Site_Address(site)->GetEntityIdentifier()));
}

// Whether a directory record styles the XHTML display at all.
bool StylesDisplay(const TRef<IZDL>& zdl) {
  // Only the presence of resources is tested, not whom they are for. A record whose single style
  // sheet belongs to another practice still counts, and ChosenResource later finds nothing in it
  // to apply.
  return !zdl->GetPreferredMonospacedFontOrder().empty() ||
         !zdl->GetPreferredProportionalFontOrder().empty() || zdl->HTML_Logo_count() > 0 ||
         zdl->HTML_CSS_Template_count() > 0 || zdl->HTML_Site_Address_count() > 0;
}

}  // namespace

TIndividualMessageDecorator::TIndividualMessageDecorator(
    std::unique_ptr<TDecoratorModifier> decorated, std::string noSourceText)
    : TDecoratorModifier(std::move(decorated)),
      FOutPut(std::make_unique<THL7Combo>()),
      FNoSourceText(std::move(noSourceText)) {}

// Defined here because the header only forward declares THL7Combo, and destroying the unique_ptr
// needs the complete type.
TIndividualMessageDecorator::~TIndividualMessageDecorator() = default;

TRef<IInterface> TIndividualMessageDecorator::CopySegmentAt(THL7MsgTranslator& source,
                                                            std::int32_t index) {
  return FOutPut->HL7Decoder().CopySegmentFrom(source, index);
}

void TIndividualMessageDecorator::CopyCurrentMessage(THL7MsgTranslator& source) {
  const std::int32_t count = source.GetCount();
  for (std::int32_t index = 0; index < count; ++index) CopySegmentAt(source, index);
}

std::string TIndividualMessageDecorator::ModifyMessage(THL7MsgTranslator*& translator,
                                                       bool singleMessageOnly) {
  // Clearing comes before the null check, so a run without a translator still discards the output
  // of the run before. The container is reused, not recreated, which is why content handed on
  // earlier does not outlive this line.
  FOutPut->Clear();
  if (!translator) throw EAssertionFailed(FNoSourceText);
  THL7MsgTranslator& source = *translator;
  THL7MsgTranslator& output = FOutPut->HL7Decoder();
  const auto copyEnvelope = [&](const TRef<IInterface>& segment, const char* name) {
    if (segment) output.WriteSegment(name, segment, false, kDisplayCopyVersion);
  };
  if (TRef<IInterface> fhs = source.FHSSegment()) {
    copyEnvelope(fhs, "FHS");
    copyEnvelope(source.BHSSegment(), "BHS");
  }
  // Single-message mode uses the translator as it stands: neither the index nor the
  // individual-messages mode is set here.
  if (singleMessageOnly) {
    DoProcessIndividualMessage(translator);
  } else {
    source.SetIndividualMessages(true);
    const std::int32_t count = source.MessageCount();
    for (std::int32_t index = 0; index < count; ++index) {
      // The index has to be set before the hook runs, since the hook reads segments by position
      // within the current message. Mode and index are not put back in this method.
      source.SetMessageIndex(index);
      // The hook takes its pointer by reference, so each pass gets a fresh local one. Reseating it
      // cannot disturb the loop or the caller's translator.
      THL7MsgTranslator* current = &source;
      DoProcessIndividualMessage(current);
    }
  }
  // Trailers are written after the last message because the output grows at its end. The lambda
  // skips a segment that is null.
  copyEnvelope(source.BTSSegment(), "BTS");
  copyEnvelope(source.FTSSegment(), "FTS");
  // From here the chain reads this decorator's container, which the decorator still owns. An
  // exception thrown earlier leaves the caller's pointer unchanged.
  translator = &output;
  return {};
}

void TAddPITDisplay::DoProcessIndividualMessage(THL7MsgTranslator*& translator) {
  THL7MsgTranslator& source = *translator;
  bool addPIT = false;
  std::int32_t obxCount = 0;
  const std::int32_t count = source.GetCount();
  std::int32_t messageOBXCount = 0;
  // The total is counted ahead of the copying pass, because the check on the first OBX must
  // already know whether others follow.
  for (std::int32_t index = 0; index < count; ++index)
    if (source.GetSegmentName(index) == "OBX") ++messageOBXCount;
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = source.GetSegmentName(index);
    if (name == "MSH") {
      TRef<IMSH> msh = Supports<IMSH>(source.GetSegment(index));
      const std::string type = msh ? msh->GetMessage_Type()->GetMessageType() + "^" +
                                         msh->GetMessage_Type()->GetTriggerEvent()
                                   : std::string();
      // The flag stays false until an MSH of a matching type is met, and while it is false each
      // segment is copied unfiltered.
      addPIT = type == "ORU^R01" || type == "RSD^R01";
    }
    if (!addPIT || name != "OBX") {
      CopySegmentAt(source, index);
      continue;
    }
    TRef<IOBX> obx = Supports<IOBX>(source.GetSegment(index));
    if (!obx) {
      CopySegmentAt(source, index);
      continue;
    }
    TRef<IHL7CE> code = obx->GetObservation_Identifier();
    // The counter holds OBX segments already copied, so a display OBX in first place is kept. For
    // [result, PDF display, result] the middle one is dropped and the counter ends at 2.
    if (obxCount > 0 && IsDisplayObservationCode(code, nullptr)) continue;
    CopySegmentAt(source, index);
    // The segment has been copied by now; clearing the flag only prevents a second PIT display
    // from being appended.
    if (obxCount == 0 && messageOBXCount == 1 && SameText(code->GetIdentifier(), "PIT"))
      addPIT = false;
    ++obxCount;
  }
  if (!addPIT) return;
  try {
    // The text is built from the source message, not from the filtered output. Conversion runs
    // before AddOBX, so when it throws, the error is logged and the message goes on complete but
    // without a PIT segment.
    const std::string message = source.ExtractCurrentMessage();
    std::string fileName;
    const std::string pit = CreateHL72PITConverter(kPITLaboratoryName, -1)
                                ->ConvertHL72PIT(message, fileName, TRef<IHL7ToPITConfig>());
    // The number is one past the copied OBX segments: two copied gives 3.
    TRef<IOBX> obx = Output().AddOBX(obxCount + 1);
    // OBX-2 names the data type of OBX-5, so it is set before the value is fetched and filled.
    obx->SetValue_Type("FT");
    obx->GetObservation_Identifier()->SetNameOfCodingSystem("PIT");
    obx->SetObserv_Results_Status("F");
    if (TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0)))
      value->SetSimpleTypeValue(pit);
  } catch (const Exception& e) {
    if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, kAddPITSegmentContext, {}, true);
  }
}

TAddXHTMLDisplay::TAddXHTMLDisplay(std::unique_ptr<TDecoratorModifier> decorated,
                                   TAddHTMLDisplaySegmentMode mode)
    : TDecoratorOf(std::move(decorated)), FAddMode(mode) {}

void TAddXHTMLDisplay::DoProcessIndividualMessage(THL7MsgTranslator*& translator) {
  // With neither sender nor record no directory lookup takes place, and the display gets no
  // directory styling.
  AddDisplaySegment(translator, nullptr, nullptr);
}

void TAddXHTMLDisplay::AddDisplaySegment(THL7MsgTranslator*& translator, const TRef<IHL7HD>& sender,
                                         const TRef<IZDL>& zdl) {
  TRef<IServerParameters> server = FrameworkConfig()->ServerParameters();
  TRef<IGeneralConfig> general = FrameworkConfig()->GeneralConfig();
  // Through the run's settings: a switch earlier in the same run steers it.
  const auto encoding = static_cast<THL7ED_Encoding>(
      TModifierRunSettings::Read(TRunSetting::XHTMLDisplayEncoding));
  TRef<IHTMLDisplayParams> params = MakeRef<THtmlDisplayParams>();
  params->SetForAUSPDIDisplaySegment(true);
  params->SetEmbedImgSrcData(true);
  params->SetDisplaySendingImageBanner(server->GetXHTMLDisplaySendingImageBanner());
  params->SetDisplayReceivingApplication(server->GetXHTMLDisplayReceivingApplication());
  params->SetForBestPracticeSummit(general->GetRPLinksForBPSummit());
  params->SetForTxTextControl(true);
  // The three flags below compare one application with different values, so at most one of them is
  // true. For another application all three are false.
  const TpmsApplication application = MessageModifierFactory()->ConfiguredApplication();
  params->SetForPractix(application == TpmsApplication::pmsPractix);
  params->SetForBestPractice(application == TpmsApplication::pmsBP);
  params->SetForMedicalDirector(application == TpmsApplication::pmsMD);
  params->SetAddHTMLPatientHeader(!general->GetDisableHTMLPatientHeader());
  const TRef<IZDL> record =
      zdl || !sender ? zdl : SharedRemoteConnectionFactory()->SpecificZDL(sender, false, false);
  if (record) ApplyDirectoryStyling(*params, record, sender ? sender : record->GetPractice_ID());
  // A result's display goes straight onto the end of its copy: the page is by far the largest
  // segment, and adding it to the message first would have it copied (and read again) with the
  // rest. A referral's display stands in front of its PV1, so it is added in place and copied.
  if (CurrentMessageCode(*translator) != "ORU") {
    // This adds the display to the source translator itself, so the copy must come second to carry
    // it into the output.
    AddHTMLDisplaySegments(*translator, encoding, params, FAddMode);
    CopyCurrentMessage(*translator);
    return;
  }
  // The display is built from the source but not inserted there. An empty optional means no
  // segment was made, and the message is then copied alone.
  const std::optional<THTMLDisplayOBX> display =
      MakeHTMLDisplaySegment(*translator, encoding, params, FAddMode);
  CopyCurrentMessage(*translator);
  if (display) AppendHTMLDisplayOBX(Output().HL7Decoder(), *display);
}

std::string TZDLDrivenAddXHTMLDisplay::ModifyMessage(THL7MsgTranslator*& translator,
                                                     bool singleMessageOnly) {
  // The cache must be emptied before the messages are processed, or records from an earlier run
  // would answer for this one.
  FSenderRecords.clear();
  return TAddXHTMLDisplay::ModifyMessage(translator, singleMessageOnly);
}

TRef<IZDL> TZDLDrivenAddXHTMLDisplay::SenderZDL(const TRef<IHL7HD>& hd) {
  std::string nameSpaceID = hd->GetNameSpaceID();
  std::string universalID = hd->GetUniversalID();
  std::string universalIDType = hd->GetUniversalIDType();
  // All three HD components must be equal, compared as exact strings. A remembered null is
  // returned like a record, so a sender without one is not looked up again.
  for (const TSenderRecord& record : FSenderRecords)
    if (record.NameSpaceID == nameSpaceID && record.UniversalID == universalID &&
        record.UniversalIDType == universalIDType)
      return record.ZDL;
  TRef<IZDL> zdl = SharedRemoteConnectionFactory()->SpecificZDL(hd, false, false);
  FSenderRecords.push_back(
      {std::move(nameSpaceID), std::move(universalID), std::move(universalIDType), zdl});
  return zdl;
}

void TZDLDrivenAddXHTMLDisplay::DoProcessIndividualMessage(THL7MsgTranslator*& translator) {
  THL7MsgTranslator& source = *translator;
  TRef<IMSH> msh;
  source.FirstOfSegmentType<IMSH>("MSH", msh);
  // A message without an MSH, or of type MDM, skips the lookup and reaches the plain copy at the
  // end.
  if (msh && msh->GetMessage_Type()->GetMessageType() != "MDM") {
    TRef<IHL7HD> sender;
    TRef<IZDL> zdl;
    const auto lookUp = [&](const TRef<IHL7HD>& hd) {
      // The first sender with a record wins, and later calls do nothing. A valid HD without a
      // record leaves the way open for the next candidate.
      if (zdl || !IsValidHD(hd)) return;
      zdl = SenderZDL(hd);
      if (zdl) sender = hd;
    };
    TRef<IOBR> obr;
    if (source.FirstOfSegmentType<IOBR>("OBR", obr)) {
      TRef<IHL7EI> filler = obr->GetFiller_Order_No();
      // The filler order number is reduced to its assigning authority: "123^LabA^1.2.3^ISO"
      // becomes "LabA^1.2.3^ISO". Only the first OBR is consulted.
      lookUp(MakeRef<TDefaultHD>(filler->GetNameSpaceID(), filler->GetUniversalID(),
                                 filler->GetUniversalIDType()));
    }
    lookUp(msh->GetSending_Facility());
    // If the OBR authority has a record that styles nothing, the message is copied plain; the
    // sending facility is not tried instead, because a record was already found.
    if (zdl && StylesDisplay(zdl)) {
      AddDisplaySegment(translator, sender, zdl);
      return;
    }
  }
  CopyCurrentMessage(source);
}

TAddPDFDisplay::TAddPDFDisplay(std::unique_ptr<TDecoratorModifier> decorated,
                               TAddPDFDisplaySegmentMode mode)
    : TDecoratorOf(std::move(decorated)), FAddMode(mode) {}

void TAddPDFDisplay::DoProcessIndividualMessage(THL7MsgTranslator*& translator) {
  AddDisplaySegment(translator);
}

void TAddPDFDisplay::AddDisplaySegment(THL7MsgTranslator*& translator) {
  TRef<IHTMLDisplayParams> params = MakeRef<THtmlDisplayParams>();
  params->SetForTxTextControl(true);
  // The segment is added to the source first and reaches the output only through the copy that
  // follows.
  AddPDFDisplaySegments(*translator, THL7ED_Encoding::enBase64, params, FAddMode);
  CopyCurrentMessage(*translator);
}

void TNoAUSPDIAddPDFDisplay::DoProcessIndividualMessage(THL7MsgTranslator*& translator) {
  THL7MsgTranslator& source = *translator;
  TRef<IHL7HD> facility;
  const std::int32_t count = source.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = source.GetSegmentName(index);
    if (name == "MSH") {
      // The facility is remembered as the loop passes the MSH, so that the OBX segments after it
      // are tested against their own sender.
      if (TRef<IMSH> msh = Supports<IMSH>(source.GetSegment(index)))
        facility = msh->GetSending_Facility();
    } else if (name == "OBX") {
      TRef<IOBX> obx = Supports<IOBX>(source.GetSegment(index));
      if (obx && IsDisplayObservationCode(obx->GetObservation_Identifier(), facility)) {
        // One display segment of any kind settles it: the whole message is copied from its start
        // and the scan ends. Nothing was written before this, so no segment is doubled.
        CopyCurrentMessage(source);
        return;
      }
    }
  }
  AddDisplaySegment(translator);
}

void TSelectOnlyHTMLDisplaySegmentIfPresent::DoProcessIndividualMessage(
    THL7MsgTranslator*& translator) {
  THL7MsgTranslator& source = *translator;
  const TRef<IHL7CE> html = DisplayHTMLTemplate();
  const std::int32_t count = source.GetCount();
  bool hasHTML = false;
  // Whether an HTML display exists must be known before any OBX is dropped, hence a pass of its
  // own, which stops at the first match.
  for (std::int32_t index = 0; index < count && !hasHTML; ++index)
    hasHTML =
        source.GetSegmentName(index) == "OBX" && ObservationMatches(source.GetSegment(index), html);
  for (std::int32_t index = 0; index < count; ++index) {
    // For [result, HTML, PDF] only the HTML OBX is left; without the HTML one both others are
    // kept. Segments other than OBX are copied either way, and several HTML displays all stay.
    if (hasHTML && source.GetSegmentName(index) == "OBX" &&
        !ObservationMatches(source.GetSegment(index), html))
      continue;
    CopySegmentAt(source, index);
  }
}

// No add mode is given here. The plain display classes have a default mode in their constructors,
// and the OBX_RP_URI classes fix their own.
void RegisterDisplayDecorators() {
  RegisterDecoratorClass<TAddPITDisplay>("TAddPITDisplay");
  RegisterDecoratorClass<TAddXHTMLDisplay>("TAddXHTMLDisplay");
  RegisterDecoratorClass<TAddXHTMLDisplayForOBX_RP_URI>("TAddXHTMLDisplayForOBX_RP_URI");
  RegisterDecoratorClass<TZDLDrivenAddXHTMLDisplay>("TZDLDrivenAddXHTMLDisplay");
  RegisterDecoratorClass<TAddPDFDisplay>("TAddPDFDisplay");
  RegisterDecoratorClass<TAddPDFDisplayForOBX_RP_URI>("TAddPDFDisplayForOBX_RP_URI");
  RegisterDecoratorClass<TNoAUSPDIAddPDFDisplay>("TNoAUSPDIAddPDFDisplay");
  RegisterDecoratorClass<TSelectOnlyHTMLDisplaySegmentIfPresent>(
      "TSelectOnlyHTMLDisplaySegmentIfPresent");
}

}  // namespace halyard
