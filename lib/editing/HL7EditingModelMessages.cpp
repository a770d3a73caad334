// The editing model's messages: the result (ORU^R01) with its display segments, the referral
// (REF^I12) converted from it or built from the model's own segments, the main window's
// set-ups, the display segments added at once, the images, the patient saved to the server.
#include <algorithm>

#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/GeneralConfig.h"
#include "convert/HL7ORU2REF.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"
#include "editing/EditingSettings.h"
#include "editing/HL7EditingModel.h"
#include "editing/ResultSegments.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/util/HL7RegistrarCallsIntf.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/orders/DADTA28Create.h"
#include "pit/HL72PIT.h"
#include "platform/Paths.h"
#include "routing/EMailConnections.h"
#include "util/UtilExceptions.h"
#include "util/ebGUIDText.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr THL7Version kCopyVersion = THL7Version::hl7v2_3_1;
constexpr const char* kORUCreateTrace = "ORUCreateMessage";
constexpr const char* kDisplayExcludedTrace = "Display segment excluded";
// The framework status event that tells the windows to show the patient again.
constexpr int kRefreshDisplayStatusEvent = 20;

TRef<IebLog> ModelLog() {
  return FrameworkLog();
}

void ModelTrace(const char* text) {
  if (TRef<IebLog> log = ModelLog()) log->SendString(4, text, std::string());
}

TRef<IGeneralConfig> ModelGeneralConfig() {
  TRef<IFrameworkConfig> config = FrameworkConfig();
  return config ? config->GeneralConfig() : nullptr;
}

// Counts as off when there is no general configuration.
bool RequestAcceptanceSetting() {
  TRef<IGeneralConfig> general = ModelGeneralConfig();
  return general && general->GetHalyardRequestAccept();
}

// The file's bytes, opened for reading with writers kept out.
std::string ReadWholeFile(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  std::string bytes(static_cast<std::size_t>(stream.Size()), '\0');
  // An empty file gives an empty string; the guard avoids a read of no bytes.
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  return bytes;
}

// The segment is added to the message being built, so the order of the calls is the order of the
// segments.
TRef<IOBX> NewOBX(THL7ComboBase& combo) {
  return Supports<IOBX>(combo.AddSegment(THL7EditingModelBase::kOBX));
}

// The counter holds the next number to give out: at 3 the segment gets "3" and the counter moves
// to 4. One counter shared by a whole message keeps its OBX segments numbered without gaps.
void SetOBXSetID(const TRef<IOBX>& obx, std::int32_t& counter) {
  obx->SetSet_ID(std::to_string(counter++));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The result message

void THL7EditingModel::CleanEI(const TRef<IHL7EI>& ei) {
  // The other parts mean nothing without the number. A blank number with a facility beside it is
  // emptied completely; an identifier with a number is left as it is.
  if (!ei || !Trim(ei->GetEntityIdentifier()).empty()) return;
  ei->SetEntityIdentifier({});
  ei->SetNameSpaceID({});
  ei->SetUniversalID({});
  ei->SetUniversalIDType({});
}

bool THL7EditingModel::ORUCreateMessage(THL7ComboBase& combo, bool addRTF, bool oruFixes,
                                        bool addFT) {
  ModelTrace(kORUCreateTrace);
  // Runs before the first segment is written, so that its changes to the model reach the message.
  if (oruFixes) ORUFixups();
  TEditingSettings settings(EditingConfig());
  THL7MsgTranslator& out = combo.HL7Decoder();
  out.WriteSegment(kMSH, MSH(), false, kCopyVersion);
  // From here on the changes go to the segments that WriteSegment returned, the ones in the
  // message, and not to the model's own.
  TRef<IPID> pid = Supports<IPID>(out.WriteSegment(kPID, PID(), false, kCopyVersion));
  // Typed reads of the bound controls leave marker-only phones ("^PRN^PH"): not for sending.
  pid->GetPhone_Number_Home_List()->Delete_Invalid_Items();
  pid->GetPhone_Number_Business_List()->Delete_Invalid_Items();
  out.WriteSegment(kPV1, PV1(), false, kCopyVersion);
  if (HasPV2()) out.WriteSegment(kPV2, PV2(), false, kCopyVersion);
  TRef<IORC> orc = Supports<IORC>(out.WriteSegment(kORC, ORC(), false, kCopyVersion));
  TRef<IOBR> obr = Supports<IOBR>(out.WriteSegment(kOBR, OBR(), false, kCopyVersion));

  if (TRef<IOrderNumberList> orders = OrderNumberManager()) {
    std::int32_t selected = -1;
    const std::string baseLabNumber = orders->GetBaseLabNumber();
    // Two cases: a chosen order supplies the placer number and possibly the lab number; without a
    // choice only the base lab number is noted, and the order numbers stay as the model has them.
    if (orders->AnySelected(selected) && selected >= 0) {
      TRef<IOrderNumber> order = orders->GetOrder(selected);
      TRef<IHL7EI> ei = order->GetEI();
      // The same placer number goes into both ORC and OBR, which have to name the same order.
      AssignEI(ei, orc->getPlacer_Order_Number(), kCopyVersion);
      AssignEI(ei, obr->GetPlacer_Order_No(), kCopyVersion);
      const std::string labNumber = order->GetOurLabNumber();
      if (!labNumber.empty()) {
        obr->GetFiller_Order_No()->SetEntityIdentifier(labNumber);
        TRef<IHL7OBR20QLD> labData = obr->GetHL7QLDData();
        // GetValues is held in a local list, so the change counts only once SetValues has put it
        // back.
        TStringList entries = labData->GetValues();
        // With lab number 123-2 and base number 123, the filler number is 123-2 and LN is 123.
        // Without a base number LN is 123-2 as well.
        entries.SetValue("LN", baseLabNumber.empty() ? labNumber : baseLabNumber);
        labData->SetValues(entries);
      }
      // The count serves as the index after the last identifier, so the order number is added and
      // no existing identifier is overwritten. With one present it becomes index 1.
      pid->GetInternal_ID(pid->GetInternal_ID_Count())->SetIDNumber(ei->GetEntityIdentifier());
      // The flag is set just when the whole list was chosen. The count is tested as well, so an
      // empty list cannot pass for a complete one.
      if (orders->Count() > 0 && orders->AllSelected()) {
        TRef<IHL7OBR20QLD> labData = obr->GetHL7QLDData();
        TStringList entries = labData->GetValues();
        entries.SetValue("RC", "Y");
        labData->SetValues(entries);
      }
    } else if (!baseLabNumber.empty()) {
      TRef<IHL7OBR20QLD> labData = obr->GetHL7QLDData();
      TStringList entries = labData->GetValues();
      entries.Add("LN=" + baseLabNumber);
      labData->SetValues(entries);
    }
  }
  // Done after the order block, which may have filled these numbers; cleaning earlier would judge
  // them too soon.
  CleanEI(orc->getPlacer_Order_Number());
  CleanEI(obr->GetPlacer_Order_No());

  bool written = false;
  // Shared by the text, the listed segments, the references, the images and the displays, so their
  // order below fixes their set IDs.
  std::int32_t counter = 1;
  std::int32_t subID = 1;
  TRef<IOBX> simple = OBX_Simple();
  const std::string text = ModelOBXValueText(simple);
  // A blank text gives no OBX and uses up no number: the next segment written then becomes number
  // 1.
  if (addFT && !Trim(text).empty()) {
    TRef<IOBX> obx = Supports<IOBX>(out.WriteSegment(kOBX, simple, false, kCopyVersion));
    // The address is put into the message's segment from the model's original text. The model's
    // text does not grow, so building the message again adds the address once, not twice.
    if (settings.AppendSenderAddress()) {
      Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0))
          ->SetSimpleTypeValue(
              WithSenderDetails(text, OBR()->GetPrincipal_Result_Interpreter()->GetName()));
    }
    SetOBXSetID(obx, counter);
    written = true;
  }

  // The request is left out once a PDF has been attached to the model, whatever the setting says.
  if (!PDFAttached() && RequestAcceptanceSetting()) {
    TRef<IOBX> obx = NewOBX(combo);
    SetModelCE(obx->GetObservation_Identifier(), kRequestAcceptanceCode, {}, "SCT");
    obx->GetObservation_Identifier()->SetAlternateIdentifier({});
    obx->SetValue_Type("FT");
    obx->SetObserv_Results_Status("F");
    SetOBXSetID(obx, counter);
    Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0))
        ->SetSimpleTypeValue(kRequestAcceptanceText);
    written = true;
  }

  const std::string& rtf = RTFText();
  // When the message is to get a display of its own, the display segments already in the model's
  // list are skipped below, so that the letter is not shown twice. Otherwise they go out like the
  // rest.
  const bool ownDisplay = AddPITDisplay() || (addRTF && !rtf.empty());
  const std::int32_t count = OBX_Count();
  for (std::int32_t index = 0; index < count; ++index) {
    TRef<IOBX> listed = OBX(index);
    if (ownDisplay && IsDisplayObservationCode(listed->GetObservation_Identifier(), nullptr)) {
      ModelTrace(kDisplayExcludedTrace);
      continue;
    }
    TRef<IOBX> obx = Supports<IOBX>(out.WriteSegment(kOBX, listed, false, kCopyVersion));
    // Only a missing status becomes final. A status such as "P" that is already there is kept,
    // whereas the references below are all set to "F".
    if (obx->GetObserv_Results_Status().empty()) obx->SetObserv_Results_Status("F");
    SetOBXSetID(obx, counter);
    written = true;
  }

  THL7MsgTranslator& references = FReferenceList->HL7Decoder();
  for (std::int32_t index = 0; index < references.GetCount(); ++index) {
    TRef<IInterface> segment = references.GetSegment(index);
    TRef<IOBX> obx = Supports<IOBX>(
        out.WriteSegment(references.GetSegmentName(index), segment, false, kCopyVersion));
    // The reference list can hold other kinds of segments. They are written as they are, without a
    // set ID, and do not move the counter.
    if (!obx) continue;
    SetOBXSetID(obx, counter);
    obx->SetObserv_Results_Status("F");
  }

  if (HL7ImageList() && HL7ImageList()->Count() > 0) {
    // The images take their numbers from the running counter, so they follow the text and the
    // listed segments.
    HL7ImageList()->WriteToHL7(counter, subID, out);
    written = true;
  }

  // A negative setting is raised to zero, because converting it to an unsigned size would turn it
  // into an enormous limit. At zero no RTF is added at all.
  const std::size_t limit = static_cast<std::size_t>(std::max(0, settings.RTFMaximumSize()));
  // A text never has more UTF-16 units than UTF-8 bytes: most letters are counted by their size.
  const std::size_t rtfLength = rtf.size() < limit ? rtf.size() : Utf16Length(rtf);
  // The length must stay below the limit. With a limit of 10, a text of exactly 10 units is
  // refused, while 12 bytes made of four three-byte characters count as 4 and go in.
  if (addRTF && !rtf.empty() && rtfLength < limit) {
    TRef<IOBX> obx = FillDisplayOBX(NewOBX(combo), "RTF", "Display format in RTF", rtf,
                                    THL7ED_Type::edMachineReadableText, THL7ED_SubType::stRTF,
                                    THL7ED_Encoding::enBase64);
    // The display repeats the abnormal flags of the simple text. They are taken from the model's
    // segment, so they are there even if the text itself was not written.
    for (std::int32_t flag = 0; flag < simple->GetAbnormal_Flags_Count(); ++flag)
      obx->SetAbnormal_Flags(flag, simple->GetAbnormal_Flags(flag));
    SetOBXSetID(obx, counter);
    written = true;
  } else {
    // The display is lost only with the letter's knowledge: say so in the log.
    if (addRTF && !rtf.empty())
      if (TRef<IebLog> log = ModelLog())
        log->SendString(2, kRTFDisplayNotAdded,
                        TArgs{static_cast<std::int64_t>(rtfLength),
                              static_cast<std::int64_t>(settings.RTFMaximumSize())},
                        std::string());
    // The PIT display is considered only when no RTF was added, so this method never writes both.
    if (AddPITDisplay()) {
      TRef<IHL72PITConverter> converter =
          CreateHL72PITConverter(obr->GetFiller_Order_No()->GetNameSpaceID(), 1);
      std::string fileName;
      // The conversion reads the message as built so far. It therefore follows the text, results,
      // references and images, and precedes the new OBX, which would otherwise be converted while
      // still empty.
      const std::string pit =
          converter->ConvertHL72PIT(combo.AsString(), fileName, TRef<IHL7ToPITConfig>());
      TRef<IOBX> obx = NewOBX(combo);
      SetModelCE(obx->GetObservation_Identifier(), {}, {}, "PIT");
      obx->SetValue_Type("FT");
      obx->SetObserv_Results_Status("F");
      Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0))->SetSimpleTypeValue(pit);
      SetOBXSetID(obx, counter);
      written = true;
    }
  }

  const std::string pdfFile = PDFAttachmentFilename();
  // A PDF marked as attached was put among the model's segments by AddPDFDisplaySegmentNow, so it
  // is not read and added again here.
  if (!pdfFile.empty() && !PDFAttached()) {
    // A named PDF that is gone must not leave the report to go without it unnoticed.
    if (!FileExists(pdfFile)) throw EHL7ValidationError(kPDFAttachmentNotFound, {pdfFile});
    TRef<IOBX> obx = FillDisplayOBX(NewOBX(combo), "PDF", "Display in PDF Format",
                                    ReadWholeFile(pdfFile), THL7ED_Type::edApplication,
                                    THL7ED_SubType::stPDF, THL7ED_Encoding::enBase64);
    SetOBXSetID(obx, counter);
    written = true;
  }

  if (AddHtmlDisplay()) throw Exception(kAddHTMLDisplayNotImplemented);
  return written;
}

std::string THL7EditingModel::ORUasString() {
  THL7ComboBase combo;
  // The result is not looked at: a message without any OBX still comes back as text.
  ORUCreateMessage(combo, true, true, true);
  return combo.AsString();
}

// ---------------------------------------------------------------------------------------------
// Referrals

void THL7EditingModel::REFCreateMessage(THL7MsgTranslator& translator) {
  THL7Combo combo;
  ORUCreateMessage(combo, true, true, true);
  const std::string oru = combo.AsString();
  if (oru.empty()) throw Exception(kNoORUMessage);
  THL7ConvertORU_REF::ConvertMsg2Ref(oru, translator, false, nullptr);
  // The result message carries no medication, so the conversion cannot bring any; it is written to
  // the referral afterwards.
  if (HasMedication()) Medication()->WriteToMessage(translator);
}

// Writes the referral directly from the model's segments, without the conversion that
// REFCreateMessage uses. The segments appear in the order of the calls, so moving a call moves its
// segment in the message.
void THL7EditingModel::REFCreateNativeMessage(THL7MsgTranslator& translator) {
  ORUFixups();
  TRef<IHL7RegistrarServices> registrar = HL7RegistrarServices();
  TRef<IMSH> msh = MSH();
  TRef<IHL7MSG> messageType = msh->GetMessage_Type();
  messageType->SetMessageType("REF");
  messageType->SetTriggerEvent("I12");
  messageType->SetMessageStructureID("REF_I12");
  msh->SetDate_of_Message(NowAsHL7TS(5, true));
  // Drawn anew for each message built, so two builds of the same referral have different control
  // IDs.
  msh->SetMessage_Control_ID(registrar->NextControlID());
  TRef<IHL7VID> version = msh->GetVersionID();
  version->SetVersionID("2.4");
  SetModelCE(version->GetInternationalization_Code(), "AUS", "Australia", "ISO3166_1");
  SetModelCE(version->GetInternational_VersionID(), "draft-HL7AU-REF-201706", {}, "L");
  translator.WriteSegment(kMSH, msh, false, kCopyVersion);

  TRef<IRF1> rf1 = RF1();
  TRef<IHL7EI> referral = rf1->getOriginating_Referral_Identifier();
  // An existing referral number is kept, so building again names the same referral; only a blank
  // one gets a new number. The facility is tested separately, so a number that came without one is
  // given this site's.
  if (referral->GetEntityIdentifier().empty())
    referral->SetEntityIdentifier(HL7RegistrarCalls()->NewOrderID());
  if (referral->GetNameSpaceID().empty())
    AssignHDToInterface(registrar->MyAssigningFacility(), referral, THL7Version::hl7v_unknown);
  rf1->setProcess_Date(NowAsHL7TS(5, true));
  translator.WriteSegment(kRF1, rf1, false, kCopyVersion);

  for (std::int32_t index = 0; index < PRD_Count(); ++index)
    translator.WriteSegment("PRD", PRD(index), false, kCopyVersion);
  translator.WriteSegment(kPID, PID(), false, kCopyVersion);
  for (std::int32_t index = 0; index < NK1_Count(); ++index)
    translator.WriteSegment("NK1", NK1(index), false, kCopyVersion);
  Allergies()->WriteToMessage(translator);
  translator.WriteSegment(kORC, ORC(), false, kCopyVersion);
  translator.WriteSegment(kOBR, OBR(), false, kCopyVersion);
  for (std::int32_t index = 0; index < OBX_Count(); ++index)
    translator.WriteSegment(kOBX, OBX(index), false, kCopyVersion);
  // Optional. These segments keep their own names and their stored order, and land between the
  // results and PV1.
  if (FOtherData) {
    THL7MsgTranslator& other = FOtherData->HL7Decoder();
    for (std::int32_t index = 0; index < other.GetCount(); ++index)
      translator.WriteSegment(other.GetSegmentName(index), other.GetSegment(index), false,
                              kCopyVersion);
  }
  translator.WriteSegment(kPV1, PV1(), false, kCopyVersion);
  if (HasMedication()) Medication()->WriteToMessage(translator);
}

// ---------------------------------------------------------------------------------------------
// Set-ups

void THL7EditingModel::ORUSetupNewHalyardMessage(const std::string& pkiKeyName) {
  // Everything is cleared first, and the key name goes in last so that setting up the segments
  // cannot overwrite it.
  ClearAll();
  SetupNewResultSegments(false);
  OBR()->GetPrincipal_Result_Interpreter()->GetName()->SetIDNumber(pkiKeyName);
}

namespace {

// Replaces the identifier every time, whereas REFCreateNativeMessage fills in just what is blank:
// a new set-up is a new referral.
void NewReferralIdentifier(const TRef<IRF1>& rf1) {
  TRef<IHL7EI> referral = rf1->getOriginating_Referral_Identifier();
  referral->SetEntityIdentifier(NewGUIDText());
  AssignHDToInterface(HL7RegistrarServices()->MyAssigningFacility(), referral,
                      THL7Version::hl7v_unknown);
}

}  // namespace

void THL7EditingModel::REFSetupNewMessage() {
  // The result's set-up comes first and the RF1 is filled on top of it.
  ORUSetupNewMessage();
  TRef<IRF1> rf1 = RF1();
  NewReferralIdentifier(rf1);
  rf1->setEffective_Date(NowAsHL7TS(4, true));
  SetModelCE(rf1->getReferral_Priority(), "R", "Routine", "HL70280");
  SetModelCE(rf1->getReferral_Type(), "NOT", "EHR Update", "HL70281");
  SetModelCE(rf1->getReferral_Disposition(0), "UHR", "Patient History Update", "HL70282");
  // A new referral must not carry the medication of the one before.
  SetMedication(nullptr);
}

// Gives the referral an identifier but, unlike REFSetupNewMessage, sets no effective date,
// priority, type or disposition itself.
void THL7EditingModel::REFSetupNewHalyardMessage(const std::string& pkiKeyName) {
  ORUSetupNewHalyardMessage(pkiKeyName);
  NewReferralIdentifier(RF1());
  SetMedication(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Display segments, images, the patient on the server

void THL7EditingModel::AddPDFDisplaySegmentNow(const std::string& fileName) {
  // Read before the segment is added, so a file that cannot be opened leaves no empty OBX behind.
  const std::string bytes = ReadWholeFile(fileName);
  FillDisplayOBX(AddOBX(), "PDF", "Display in PDF Format", bytes, THL7ED_Type::edApplication,
                 THL7ED_SubType::stPDF, THL7ED_Encoding::enBase64);
  // Tells ORUCreateMessage that the PDF is already in: it then neither reads the file again nor
  // adds the acceptance request.
  SetPDFAttached(true);
  SetPDFAttachmentFilename(fileName);
}

// Adds the form data as a segment of its own; the PDF flag and file name are not changed.
void THL7EditingModel::AddXFDFSegmentNow(const std::string& xfdf) {
  FillDisplayOBX(AddOBX(), "XFDF", "XML Forms Data Format", xfdf, THL7ED_Type::edApplication,
                 THL7ED_SubType::stXFDF, THL7ED_Encoding::enBase64);
}

void THL7EditingModel::CopyImagedata(const TRef<IHL7ImageList>& list) {
  // Copying the list onto itself would clear it before the loop could read it. A null list leaves
  // the images as they are.
  if (!list || list.get() == HL7ImageList().get()) return;
  HL7ImageList()->Clear();
  for (std::int32_t index = 0; index < list->Count(); ++index)
    HL7ImageList()->AddImage(list->GetHL7Image(index));
}

void THL7EditingModel::TransferImageData() {
  // These numbers are provisional: ORUCreateMessage gives the listed segments new set IDs when it
  // writes them.
  std::int32_t obxID = 1;
  std::int32_t subID = 1;
  HL7ImageList()->WriteToHL7(obxID, subID, OBXCombo().HL7Decoder());
  // The images are OBX segments of the model now. Left in the list, they would be written a second
  // time by ORUCreateMessage.
  HL7ImageList()->Clear();
}

void THL7EditingModel::SaveCurrentPIDToServer(bool refreshDisplay, bool forceSyncSave) {
  TdmADTA28 builder;
  builder.SetForceSync(forceSyncSave);
  // The builder hands out the PID of its new message. It has to be filled before Execute, which
  // works with what the message holds by then.
  TRef<IPID> pid = builder.AddMessage(true);
  AssignPID(PID(), pid, false, kCopyVersion);
  builder.Execute();
  if (refreshDisplay)
    if (TRef<IStatusManager> manager = Framework()->StatusManager())
      manager->TriggerStatusEvent(kRefreshDisplayStatusEvent, std::string(), 0, nullptr);
}

}  // namespace halyard
