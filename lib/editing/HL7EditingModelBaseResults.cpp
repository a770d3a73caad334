// The editing model's result messages (ORU^R01): the set-up of a new message, the fix-ups before
// sending, the copy into a message container and the completeness checks.
#include "config/EditingModelConfig.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "core/ebLogIntf.h"
#include "editing/EditingSettings.h"
#include "editing/HL7EditingModelBase.h"
#include "editing/ReportTitleCatalogue.h"
#include "editing/ResultSegments.h"
#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7Fixers.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7/util/HL7UtilSegments.h"
#include "hl7/util/HL7UtilValues.h"
#include "util/ebGUIDText.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kPITExcludedTrace = "PIT Excluded";

// Appends the local zone to a date that has none; an empty date stays empty.
template <class Get, class Set>
void ZoneDate(Get get, Set set) {
  // The setter runs only when the zone was really added, so a date that already has one is not
  // written again and repeated fix-ups leave it alone.
  const std::string value = get();
  const std::string zoned = AddLocalTimeZone(value);
  if (zoned != value) set(zoned);
}

void Trace(const char* text) {
  // Without a log the text is dropped silently; tracing never stops a message from being written.
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(4, text, std::string());
}

}  // namespace

// Fills the header's version, profile and acknowledgement fields and then the result segments.
// Message type and date are not set here: ORUFixups adds them, so a message created without the
// fix-ups carries the header as it stands.
void THL7EditingModelBase::ORUSetupNewMessage() {
  ClearAll();
  TEditingSettings settings(EditingConfig());
  TRef<IMSH> msh = MSH();
  msh->GetVersionID()->SetVersionID("2.4");
  SetModelCE(msh->GetVersionID()->GetInternationalization_Code(), "AUS", "Australia", "ISO3166_1");
  SetModelCE(msh->GetVersionID()->GetInternational_VersionID(), "HL7AU-OO-ORU-201701", "", "L");
  msh->GetMessage_Profile_Identifier(0)->SetEntityIdentifier("HL7AUSD-STD-OO-ADRM-2021.1");
  msh->SetAccept_Acknowledgement_Type("AL");
  msh->SetApplication_Acknowledgement_Type("AL");
  SetModelCE(msh->GetPrincipal_Language_of_Message(), "en", "English", "ISO639");

  SetupNewResultSegments(true);
  // Has to follow SetupNewResultSegments, which writes the configured area to the same field even
  // when it is empty. Here an empty setting is replaced by the default area.
  const std::string area = settings.ClinicalArea();
  OBR()->SetDiagnostic_Serv_Sect_ID(area.empty() ? kDefaultClinicalArea : area);
}

void THL7EditingModelBase::SetupNewResultSegments(bool withRequestedDate) {
  TEditingSettings settings(EditingConfig());
  TRef<IPV1> pv1 = PV1();
  pv1->SetSet_ID("1");
  pv1->SetPatient_Class(settings.PatientClass());

  TRef<IOBR> obr = OBR();
  obr->SetSet_ID("1");
  TRef<IHL7EI> filler = obr->GetFiller_Order_No();
  // A fresh GUID gives the new result a number of its own. ORUFixups later copies it to the ORC
  // and may derive the laboratory number from it.
  filler->SetEntityIdentifier(NewGUIDText());
  AssignHDToInterface(HL7RegistrarServices()->MyAssigningFacility(), filler,
                      THL7Version::hl7v_unknown);
  obr->SetResult_Status("F");
  const std::string today = NowAsHL7TS(2, true);
  obr->GetQuantityTiming(0)->SetStartDate(today);
  // The requested date is optional, while start and observation date are set to today in either
  // case.
  if (withRequestedDate) obr->SetRequested_Date(today);
  obr->SetObservation_Date(today);
  obr->SetResult_Status_Date(NowAsHL7TS(4, true));
  SetDefaultReportTitle();
  obr->SetDiagnostic_Serv_Sect_ID(settings.ClinicalArea());

  TRef<IOBX> simple = OBX_Simple();
  simple->SetValue_Type("FT");
  simple->SetSet_ID("1");
  simple->SetObserv_Results_Status("F");
}

// The configured report code is read as a coded element first. Only when that yields no text is
// the catalogue asked for the title, so a text given in the setting wins over the catalogue's.
void THL7EditingModelBase::SetDefaultReportTitle() {
  const std::string reportCode = TEditingSettings(EditingConfig()).ReportCode();
  TRef<IHL7CE> title = OBR()->GetUniversal_Service_ID();
  AssignCE(TextToCE(reportCode), title, THL7Version::hl7v_unknown);
  if (title->GetText().empty())
    AssignCE(FindCatalogueReportTitle(reportCode), title, THL7Version::hl7v_unknown);
}

// Works on the model itself, not on a copy, and may be repeated: blanks are filled, and derived
// fields are written again from the OBR. The OBR is the source for provider, order numbers and
// status, so changes to those belong there and not in the ORC.
std::int32_t THL7EditingModelBase::ORUFixups() {
  TRef<IPID> pid = PID();
  pid->GetInternal_ID_List()->Delete_Invalid_Items();
  pid->GetPhone_Number_Home_List()->Delete_Invalid_Items();
  pid->GetPhone_Number_Business_List()->Delete_Invalid_Items();
  pid->GetPatient_Address_List()->Delete_Invalid_Items();
  pid->GetMothers_Identifier_List()->Delete_Invalid_Items();

  TRef<IOBR> obr = OBR();
  // Kept in a local so that there is something to copy even when the OBR names no ordering
  // provider; the PV1 then receives the empty one.
  TRef<IHL7XCN> orderingProvider = MakeRef<TDefaultXCN>();
  if (obr->Ordering_Provider_Count() > 0)
    AssignXCN(obr->GetOrdering_Provider(0), orderingProvider, kSegmentCopyVersion);

  TRef<IMSH> msh = MSH();
  msh->SetDate_of_Message(NowAsHL7TS(5, true));
  TRef<IHL7MSG> messageType = msh->GetMessage_Type();
  messageType->SetMessageType("ORU");
  messageType->SetTriggerEvent("R01");
  messageType->SetMessageStructureID("ORU_R01");

  pid->SetSetID("1");
  TRef<IHL7XPN> patientName = pid->GetPatient_Name(0);
  // A name type already chosen is kept; only a missing one becomes "L".
  if (patientName->GetNameTypeCode().empty()) patientName->SetNameTypeCode("L");

  TRef<IPV1> pv1 = PV1();
  pv1->SetSet_ID("1");
  AssignXCN(orderingProvider, pv1->GetConsulting_Doctor(0), kSegmentCopyVersion);

  TRef<IHL7XCN> interpreter = obr->GetPrincipal_Result_Interpreter()->GetName();
  if (IsReferralOBR(obr)) {
    if (XCNHasContent(interpreter)) {
      if (pv1->GetReferring_Doctor_Count() > 0)
        AssignXCN(pv1->GetReferring_Doctor(0), interpreter, kSegmentCopyVersion);
      else
        pv1->AddReferring_Doctor(interpreter);
    }
  } else {
    // On a result that is not a referral, the ordering provider replaces the first referring
    // doctor.
    AssignXCN(orderingProvider, pv1->GetReferring_Doctor(0), kSegmentCopyVersion);
  }
  if (pv1->GetPatient_Class().empty()) pv1->SetPatient_Class("O");

  TRef<IORC> orc = ORC();
  const std::string resultStatus = obr->GetResult_Status();
  // A corrected or final result, "C" or "F", makes the order complete, "CM". Any other status, an
  // empty one included, gives "IP".
  orc->setOrder_Status(resultStatus == "C" || resultStatus == "F" ? "CM" : "IP");
  if (obr->Ordering_Provider_Count() > 0)
    AssignXCN(obr->GetOrdering_Provider(0), orc->getOrdering_Provider(), kSegmentCopyVersion);
  // Filler and placer numbers are copied from the OBR so that both segments identify the same
  // order; an ORC number entered separately is overwritten.
  AssignEI(obr->GetFiller_Order_No(), orc->getFiller_Order_Number(), kSegmentCopyVersion);
  AssignEI(obr->GetPlacer_Order_No(), orc->getPlacer_Order_Number(), kSegmentCopyVersion);
  orc->setOrder_Control("RE");

  // The count is checked first, so the start date is handled only when a timing exists.
  if (obr->QuantityTiming_Count() > 0) {
    TRef<IHL7TQ> timing = obr->GetQuantityTiming(0);
    ZoneDate([&] { return timing->GetStartDate(); },
             [&](const std::string& v) { timing->SetStartDate(v); });
  }
  ZoneDate([&] { return obr->GetRequested_Date(); },
           [&](const std::string& v) { obr->SetRequested_Date(v); });
  ZoneDate([&] { return obr->GetObservation_Date(); },
           [&](const std::string& v) { obr->SetObservation_Date(v); });
  ZoneDate([&] { return obr->GetObservation_End_Date(); },
           [&](const std::string& v) { obr->SetObservation_End_Date(v); });
  ZoneDate([&] { return obr->GetSpecimen_Received_Date(); },
           [&](const std::string& v) { obr->SetSpecimen_Received_Date(v); });
  ZoneDate([&] { return obr->GetResult_Status_Date(); },
           [&](const std::string& v) { obr->SetResult_Status_Date(v); });
  ZoneDate([&] { return obr->GetScheduled_Date(); },
           [&](const std::string& v) { obr->SetScheduled_Date(v); });

  TRef<IHL7OBR20QLD> labData = obr->GetHL7QLDData();
  TStringList entries = labData->GetValues();
  // An "LN" entry that is already there is kept. Otherwise the filler number serves, cut before
  // its last dash when it has a number suffix: "AB-12-3" gives "AB-12".
  if (entries.Values("LN").empty()) {
    std::string labNumber = obr->GetFiller_Order_No()->GetEntityIdentifier();
    if (HasDashNumberSuffix(labNumber)) labNumber = TextBeforeLastChar('-', labNumber);
    entries.SetValue("LN", labNumber);
    labData->SetValues(entries);
  }

  // The simple OBX takes number 1 if it has text, and the list goes on from there. With text and
  // three listed observations the list gets 2 to 4 and the result is 5; without text it gets 1 to
  // 3 and the result is 4.
  std::int32_t nextSetID = 1;
  TRef<IOBX> simple = OBX_Simple();
  if (!SimpleOBXString().empty()) {
    simple->SetSet_ID("1");
    simple->SetObserv_Results_Status("F");
    TRef<IHL7CE> code = simple->GetObservation_Identifier();
    // An observation without a code of its own takes the report title's code and coding system.
    // The title's text is not carried over; the code's text is emptied.
    if (code->GetIdentifier().empty()) {
      TRef<IHL7CE> title = obr->GetUniversal_Service_ID();
      code->SetIdentifier(title->GetIdentifier());
      code->SetNameOfCodingSystem(title->GetNameOfCodingSystem());
      code->SetText({});
    }
    nextSetID = 2;
  }
  const std::int32_t count = OBX_Count();
  for (std::int32_t index = 0; index < count; ++index) {
    TRef<IOBX> obx = OBX(index);
    obx->SetSet_ID(std::to_string(nextSetID++));
    if (obx->GetObserv_Results_Status().empty()) obx->SetObserv_Results_Status("F");
  }
  return nextSetID;
}

// Patient names and the maiden and staff names are fixed with type "L", aliases with "A". The
// maiden and staff names are passed on only when assigned, so a blank one is left as it is.
// ORUFixups does not call this.
void THL7EditingModelBase::ApplyFixups() {
  TRef<IPID> pid = PID();
  for (std::int32_t index = 0; index < pid->GetPatient_Name_Count(); ++index)
    FixXPN(pid->GetPatient_Name(index), "L");
  for (std::int32_t index = 0; index < pid->GetPatient_Alias_Count(); ++index)
    FixXPN(pid->GetPatient_Alias(index), "A");
  if (TRef<IHL7XPN> maiden = pid->GetMothers_Maiden_Name(); maiden && IsXPNAssigned(maiden))
    FixXPN(maiden, "L");
  if (TRef<IHL7XPN> staffName = STF()->GetStaff_Name(); staffName && IsXPNAssigned(staffName))
    FixXPN(staffName, "L");
}

bool THL7EditingModelBase::ORUCreateMessage(THL7ComboBase& combo, bool addRTF, bool oruFixes,
                                            bool /*addFT*/) {
  // Must precede the first WriteSegment, since the segments are copied as they are at that moment.
  // The returned set ID is not needed: the observations are numbered again below as they are
  // written.
  if (oruFixes) ORUFixups();
  THL7MsgTranslator& out = combo.HL7Decoder();
  out.WriteSegment(kMSH, MSH(), false, kSegmentCopyVersion);
  out.WriteSegment(kPID, PID(), false, kSegmentCopyVersion);
  out.WriteSegment(kPV1, PV1(), false, kSegmentCopyVersion);
  // The flag decides, not the segment, because the skeleton has a place for a PV2 even when the
  // message carries none.
  if (HasPV2()) out.WriteSegment(kPV2, PV2(), false, kSegmentCopyVersion);
  out.WriteSegment(kORC, ORC(), false, kSegmentCopyVersion);
  out.WriteSegment(kOBR, OBR(), false, kSegmentCopyVersion);

  bool written = false;
  std::int32_t setID = 1;
  TRef<IOBX> simple = OBX_Simple();
  const std::string text = ModelOBXValueText(simple);
  // Text of only blanks counts as none and takes no number. Otherwise the text is written
  // untrimmed.
  if (!Trim(text).empty()) {
    TRef<IOBX> obx = Supports<IOBX>(out.WriteSegment(kOBX, simple, false, kSegmentCopyVersion));
    if (TEditingSettings(EditingConfig()).AppendSenderAddress()) {
      TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
      // The sender's details go into the segment just written, not into the model, so the user's
      // text stays as typed and sending again does not add them twice.
      value->SetSimpleTypeValue(
          WithSenderDetails(text, OBR()->GetPrincipal_Result_Interpreter()->GetName()));
    }
    obx->SetSet_ID(std::to_string(setID++));
    written = true;
  }

  const std::string rtf = RTF();
  const bool withRTF = addRTF && !rtf.empty();
  const std::int32_t count = OBX_Count();
  for (std::int32_t index = 0; index < count; ++index) {
    TRef<IOBX> listed = OBX(index);
    // The rich text replaces the display segments the list carries.
    if (withRTF && IsDisplayObservationCode(listed->GetObservation_Identifier(), nullptr)) {
      Trace(kPITExcludedTrace);
      continue;
    }
    TRef<IOBX> obx = Supports<IOBX>(out.WriteSegment(kOBX, listed, false, kSegmentCopyVersion));
    if (obx->GetObserv_Results_Status().empty()) obx->SetObserv_Results_Status("F");
    obx->SetSet_ID(std::to_string(setID++));
    written = true;
  }

  // Raised to at least 0 before the cast, because a negative setting would turn into a huge
  // unsigned limit. With a limit of 0 no rich text passes the test below, which needs a length
  // strictly under the limit, counted in UTF-16 units.
  const auto maximum =
      static_cast<std::size_t>(std::max(0, TEditingSettings(EditingConfig()).RTFMaximumSize()));
  if (withRTF && Utf16Length(rtf) < maximum) {
    FillDisplayOBX(Supports<IOBX>(combo.AddSegment(kOBX)), "RTF", "Display format in RTF", rtf,
                   THL7ED_Type::edMachineReadableText, THL7ED_SubType::stRTF,
                   THL7ED_Encoding::enBase64)
        ->SetSet_ID(std::to_string(setID++));
    written = true;
  }
  const std::string html = HTML();
  // Governed by the model's own AddHTML setting, not by a parameter, and not subject to the size
  // limit of the rich text.
  if (AddHTML() && !html.empty()) {
    FillDisplayOBX(Supports<IOBX>(combo.AddSegment(kOBX)), "HTML", "Display format in HTML",
                   html, THL7ED_Type::edMachineReadableText, THL7ED_SubType::stHTML,
                   THL7ED_Encoding::enASCII)
        ->SetSet_ID(std::to_string(setID++));
    written = true;
  }
  return written;
}

// The temporary model keeps the caller's models untouched and is destroyed on return. The fix-ups
// are switched on because they supply the message type and date.
void THL7EditingModelBase::NewORUToHL7Combo(THL7ComboBase& combo) {
  THL7EditingModelBase model;
  model.ORUSetupNewMessage();
  model.ORUCreateMessage(combo, false, true, true);
}

// One listed observation is enough, whatever it contains. Rich text and HTML are not looked at, so
// a model holding only those does not count as a document.
bool THL7EditingModelBase::HaveValidDocument() {
  return !Trim(SimpleOBXString()).empty() || OBX_Count() > 0;
}

// Needs a valid result interpreter, a patient name, a report title with text and a filler number.
// ORUSetupNewMessage supplies the filler number and tries to supply the title, so the interpreter
// and the patient remain to be entered.
bool THL7EditingModelBase::IsORUMessageValid() {
  TRef<IOBR> obr = OBR();
  if (!IsValidXCN(obr->GetPrincipal_Result_Interpreter()->GetName())) return false;
  if (!IsXPNAssigned(PID()->GetPatient_Name(0))) return false;
  if (obr->GetUniversal_Service_ID()->GetText().empty()) return false;
  return !obr->GetFiller_Order_No()->GetEntityIdentifier().empty();
}

// Stricter about the patient than IsORUMessageValid, which does not call it: family name, given
// name and date of birth must all be present, though none is checked for form.
bool THL7EditingModelBase::isPIDValid() {
  TRef<IPID> pid = PID();
  TRef<IHL7XPN> name = pid->GetPatient_Name(0);
  return !name->GetFamilyName().empty() && !name->GetGivenName().empty() &&
         !pid->GetDate_Of_Birth().empty();
}

}  // namespace halyard
