/*
 * Turns the entries gathered from the edit form into one outgoing HL7 message, as a history
 * result, a history referral or a referral summary, and also into a plain value that tells whether
 * the record has changed. The complete builders clear the model they are given, set up the
 * message, fill its header segments, write the history sections and then encode the model as text.
 * One set ID counter runs by reference through the section writers, so the order of the calls is
 * the order and numbering of the OBX rows. The record's value goes through the same filling step
 * as the history referral but writes out only the segments that carry the record. The model is
 * working space here, so a caller must not expect its earlier content to survive.
 */
#include "history_ui/editor/FEHREditBuild.h"

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "editing/HL7EditingModel.h"
#include "editing/ResultSegments.h"
#include "history/model/ObstetricsIntf.h"
#include "history/model/ebPastHistory.h"
#include "history/writers/AlertsManagerImpl.h"
#include "history/writers/FamilyHistoryManagerImpl.h"
#include "history/writers/HistoryOBXWriter.h"
#include "history/writers/PastHistoryManagerImpl.h"
#include "history/writers/PregnancyHistoryManagerImpl.h"
#include "history/writers/VitalsHistoryManagerImpl.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/IAL1Gen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPRDGen.h"
#include "hl7/IRF1Gen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/MedicationsIntf.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7UtilMessages.h"
#include "html/vmr/VMRLayout.h"
#include "util/ebGUIDText.h"

namespace halyard {

namespace {

// ReferralDefaults picks a row by the ordinal of TReferralType, so the rows must stay in the
// enum's order and a type added there needs a row here.
constexpr TReferralDefaults kEHRReferralDefaults[] = {
    {"P", "R", "GRF", "WR", "O", "A"},
    {"A", "R", "DRF", "AM", "0", "A"},
    {"A", "R", "NOT", "UHR", "E", "A"},
};

// The referral group: the presenting complaint.
constexpr TVMRNode kEHRPresentingComplaint =
    VMRSectionNode("1.1", {"", "History of Presenting Complaint"});
// The three nodes differ in value type, which decides the writer call they need: this CE goes
// through Coded, the TS and FT nodes below through Text.
constexpr TVMRNode kEHRChiefComplaint = {
    "1.1.1", "CE", {"10154-3", "Chief Complaint", "LN", "33962009", "SCT"}};
constexpr TVMRNode kEHRDateOfOnset = {
    "1.1.2", "TS", {"11368-8", "Date of Onset", "LN", "298059007", "SCT"}};
constexpr TVMRNode kEHRReferralNotes = {"1.1.3", "FT", {"8251-1", "Notes", "LN"}};

// Only spaces count as blank, and so does the empty string; a tab or a line break makes the text
// an entry that is written.
bool EHRBlank(const std::string& text) {
  return text.find_first_not_of(' ') == std::string::npos;
}

TDateTime EHRNow(const TEHREditContent& content) {
  return content.Clock ? content.Clock() : Now();
}

// The target must support IHL7Assign, as the result of the query is used directly.
void EHRCopy(const TRef<IInterface>& target, const TRef<IInterface>& source) {
  Supports<IHL7Assign>(target)->HL7Assign(source, false, THL7Version::hl7v2_3_1);
}

// A null source leaves the target as it was. BuildEHRIHEBody relies on this: a disposition that is
// null keeps the "UHR" which WriteEHRRF1Defaults put there.
void EHRCopyCE(const TRef<IHL7CE>& target, const TRef<IHL7CE>& source) {
  if (source) AssignCE(source, target, THL7Version::hl7v_unknown);
}

// Must run before the other section writers: it takes the first set ID, 1, and leaves the counter
// at 2 for them. Its sub ID "1" is the root under which groups such as "1.1" are numbered.
void WriteEHRRootOBX(THL7EditingModel& model, std::int32_t& setID) {
  TRef<IOBX> root = model.AddOBX();
  root->SetSet_ID(std::to_string(setID++));
  // Set before the value is fetched below, because OBX-2 states which data type OBX-5 holds and
  // the value is then used as an RP.
  root->SetValue_Type("RP");
  PopulateArchetypeHeaderCodes(root->GetObservation_Identifier());
  root->SetObservation_SubID("1");
  TRef<IHL7RP> pointer = Supports<IHL7RP>(root->GetObservation_Value(0));
  pointer->SetPointer(kHL7V2VMRArchetypeID);
  TRef<IHL7HD> application = pointer->GetApplicationID();
  application->SetNameSpaceID("HL7V2 VMR");
  application->SetUniversalID("99A-9AAC5A649D18B6F2");
  application->SetUniversalIDType("L");
  pointer->SetData_Type(THL7ED_Type::edMachineReadableText);
  pointer->SetData_SubType(THL7ED_SubType::stOctetStream);
  root->SetObserv_Results_Status("F");
}

void WriteEHRReferralGroup(THL7EditingModel& model, std::int32_t& setID,
                           const TEHRReferralEntries& referral) {
  // A complaint counts only with a code: one that has text but a blank identifier is not written.
  const bool complaint = referral.ChiefComplaint && !EHRBlank(referral.ChiefComplaint->GetIdentifier());
  const bool onset = !EHRBlank(referral.DateOfOnset);
  const bool notes = !EHRBlank(referral.ReasonForReferral);
  // With nothing entered the group is left out whole, so no section heading stands without rows
  // and the set ID does not move.
  if (!complaint && !onset && !notes) return;
  THistoryOBXWriter writer(model, setID);
  writer.Section(kEHRPresentingComplaint);
  if (complaint) writer.Coded(kEHRChiefComplaint, referral.ChiefComplaint);
  if (onset) writer.Text(kEHRDateOfOnset, referral.DateOfOnset);
  if (notes) writer.Text(kEHRReferralNotes, referral.ReasonForReferral);
}

void WriteEHRCommonOBR(THL7EditingModel& model, const TEHREditContent& content) {
  TRef<IOBR> obr = model.OBR();
  SetModelCE(obr->GetUniversal_Service_ID(), "4908009", "Patient History", "SCT");
  // The clock is read once, so the observation date and the status date of one message come from
  // the same moment.
  const TDateTime now = EHRNow(content);
  obr->SetObservation_Date(DateTimeToHL7TS(now, 4, true));
  // "C" marks a correction of a history already sent, "F" a final first result.
  obr->SetResult_Status(content.ExistingMessageLoaded ? "C" : "F");
  if (content.User) {
    AssignXCN(content.User, obr->GetPrincipal_Result_Interpreter()->GetName(),
              THL7Version::hl7v_unknown);
    AssignXCN(content.User, obr->GetOrdering_Provider(0), THL7Version::hl7v_unknown);
  }
  obr->SetSet_ID("1");
  obr->SetResult_Status_Date(DateTimeToHL7TS(now, 5, true));
}

// Fills RF1 as a health record update. The history referral keeps these values, while
// BuildEHRIHEBody copies the form's own codes over them, so this has to run first.
void WriteEHRRF1Defaults(THL7EditingModel& model, const TEHREditContent& content) {
  TRef<IRF1> rf1 = model.RF1();
  SetModelCE(rf1->getReferral_Status(), content.ExistingMessageLoaded ? "C" : "F", {}, "HL70283");
  // The referral's identifier is carried over only for an existing message, so that the correction
  // names the same referral as the message it was loaded from.
  if (content.ExistingMessageLoaded && content.REFMessageToLoad)
    AssignEI(content.REFMessageToLoad->GetRF1()->getOriginating_Referral_Identifier(),
             rf1->getOriginating_Referral_Identifier(), THL7Version::hl7v_unknown);
  SetModelCE(rf1->getReferral_Disposition(0), "UHR", "Update Health Record", "HL70282");
  SetModelCE(rf1->getReferral_Type(), "NOT", "Notification", "HL70281");
}

void WriteEHRProvidersAndAllergies(THL7EditingModel& model, const TEHREditContent& content) {
  for (const TRef<IPRD>& provider : content.Providers)
    if (provider) EHRCopy(model.AddPRD(), provider);
  // Rows really added are counted, rather than testing the list for empty, because null entries
  // are skipped: a list of nulls with the box ticked still gets the "No Known Allergies" row. One
  // real allergy suppresses that row even if the box is ticked.
  const TRef<IQDAllergies> allergies = model.Allergies();
  int added = 0;
  for (const TRef<IAL1>& allergy : content.Allergies) {
    if (!allergy) continue;
    allergies->AddAL1(allergy);
    ++added;
  }
  if (added == 0 && content.NoKnownAllergies) {
    // This AL1 is made on its own, outside the model, and joins the message only through AddAL1
    // below.
    TRef<IAL1> none = Supports<IAL1>(THL7ComboBase::SegmentHolder("AL1"));
    none->setSet_ID_AL1("1");
    none->GetAllergy_Type()->SetIdentifier("DA");
    AssignCE(NoKnownAllergiesCE(), none->getAllergy_Code_Mnemonic_Description(),
             THL7Version::hl7v_unknown);
    allergies->AddAL1(none);
  }
}

void WriteEHRMedications(THL7EditingModel& model, const TEHREditContent& content) {
  if (content.WriteMedications) content.WriteMedications(model.Medication());
}

std::string EHRReferralText(THL7EditingModel& model) {
  THL7ComboBase combo;
  model.SetAddPITDisplay(false);
  model.REFCreateNativeMessage(combo.HL7Decoder());
  return combo.AsString();
}

}  // namespace

const TReferralDefaults& ReferralDefaults(TReferralType type) {
  return kEHRReferralDefaults[static_cast<int>(type)];
}

// Builds for example "<list message>", a blank line, then "Row 3: no date." from "Row", 3 and "no
// date". The full stop is added here, so the problem comes without one, and the row number is
// printed as given, so it must already count the way the person does.
std::string InvalidEntryMessage(const char* listMessage, const char* rowKind, int rowNumber,
                                const std::string& problem) {
  std::string message = listMessage;
  if (problem.empty()) return message;
  return message + "\n\n" + rowKind + " " + std::to_string(rowNumber) + ": " + problem + ".";
}

// Gives the first problem found, in the order provider, role dates, past illnesses, procedures; an
// empty string means the entries are accepted.
std::string CheckEHREditEntries(const std::string& finalMessageType,
                                const std::vector<TRef<IPRD>>& providers, bool pastIllnessesValid,
                                bool proceduresValid) {
  if (finalMessageType == "REF" || finalMessageType == "IHE") {
    // Only the first provider is looked at: a named provider in second place does not satisfy a
    // REF or IHE message. An ORU needs no provider at all.
    const bool named = !providers.empty() && providers.front() &&
                       providers.front()->Provider_Name_count() > 0;
    if (!named) return kEHRMustAddProvider;
  }
  for (const TRef<IPRD>& provider : providers) {
    if (!provider) continue;
    // The dates are compared only when both can be read, so a role with an open start or end
    // passes, as does one that starts and ends at the same moment.
    TDateTime start = 0;
    TDateTime end = 0;
    if (TryGetHL7TSDateTime(provider->getEffective_Start_Date_of_Role(), start) &&
        TryGetHL7TSDateTime(provider->getEffective_End_Date_of_Role(), end) && start > end)
      return kEHRProviderRoleDates;
  }
  if (!pastIllnessesValid) return kEHRInvalidPastIllness;
  if (!proceduresValid) return kEHRInvalidProcedure;
  return {};
}

// Makes a new object on each call, so a caller may change or keep its copy without affecting
// others.
TRef<IHL7CE> NoKnownAllergiesCE() {
  TRef<IHL7CE> ce = MakeRef<TDefaultCE>();
  ce->SetIdentifier("160244002");
  ce->SetText("No Known Allergies");
  ce->SetNameOfCodingSystem("SCT");
  return ce;
}

// With `includeReferral` the referral group comes first and the patient's summary follows only if
// SendPatientSummary is set; without it the summary is always written, whatever that flag says.
// Alerts are written only without the referral group.
void WriteEHRHistorySections(THL7EditingModel& model, const TEHREditContent& content,
                             bool includeReferral) {
  // The one counter for the whole message: each writer continues from where the last stopped, so a
  // writer given a counter of its own would repeat set IDs.
  std::int32_t setID = 1;
  WriteEHRRootOBX(model, setID);
  if (includeReferral) WriteEHRReferralGroup(model, setID, content.Referral);
  if (content.Referral.SendPatientSummary || !includeReferral) {
    if (content.PastIllnesses)
      TPastHistoryManager::SavePastIllnessToHL7Model(model, setID, content.PastIllnesses);
    if (content.Procedures)
      TPastHistoryManager::SavePastProceduresToHL7Model(model, setID, content.Procedures);
    if (content.FamilyHistory)
      TFamilyHistoryManager::SaveEntireFamilyHistoryToHL7Model(model, setID,
                                                               content.FamilyHistory);
    // Obstetric history needs a patient whose sex is "F" in either case; with no PID, or with the
    // history marked undefined, it is left out.
    if (content.PregnancyHistory && !content.PregnancyHistory->GetUndefined() && content.PID &&
        SameText(content.PID->GetSex(), "F"))
      TPregnancyHistoryManager::SaveObstetricHistoryToHL7Model(model, setID,
                                                               content.PregnancyHistory);
    if (content.SocialHistory)
      TPastHistoryManager::SaveSocialHistoryToHL7Model(model, setID, content.SocialHistory);
    if (content.Vitals) TVitalsHistoryManager::SaveVitalsToHL7Model(model, setID, content.Vitals);
    if (!includeReferral && content.Alerts)
      TAlertsManager::SaveAlertsToHL7Model(model, setID, content.Alerts);
  }
  // Outside the summary's condition, so the archetype tabs are sent even when the patient summary
  // is not. They come last and continue the numbering.
  if (content.WriteArchetypeGroups) content.WriteArchetypeGroups(model, setID);
}

std::string BuildEHRHistoryResult(THL7EditingModel& model, const TEHREditContent& content) {
  model.ClearAll();
  model.ORUSetupNewMessage();
  if (content.PID) model.SetPID(content.PID);
  WriteEHRCommonOBR(model, content);
  // A fresh order number each time, so two results built from the same entries are never the same
  // text; comparing records goes through EHRRecordValue instead.
  model.OBR()->GetFiller_Order_No()->SetEntityIdentifier(NewGUIDText());
  WriteEHRHistorySections(model, content, false);
  THL7ComboBase combo;
  model.SetAddPITDisplay(false);
  model.ORUCreateMessage(combo, false, true, false);
  return combo.AsString();
}

namespace {

// The history referral in `model`, still to be written out.
void WriteEHRHistoryReferral(THL7EditingModel& model, const TEHREditContent& content) {
  // Kept apart from the encoding so that EHRRecordValue can fill the model the same way and then
  // read its segments itself.
  model.ClearAll();
  model.REFSetupNewMessage();
  WriteEHRRF1Defaults(model, content);
  // Reuses the loaded referral's order number whenever there is such a referral, even where
  // ExistingMessageLoaded is false; the RF1 identifier above needs both.
  if (content.REFMessageToLoad)
    AssignEI(content.REFMessageToLoad->GetOBR()->GetFiller_Order_No(),
             model.OBR()->GetFiller_Order_No(), THL7Version::hl7v_unknown);
  WriteEHRProvidersAndAllergies(model, content);
  if (content.PID) model.SetPID(content.PID);
  WriteEHRCommonOBR(model, content);
  WriteEHRHistorySections(model, content, false);
  WriteEHRMedications(model, content);
}

}  // namespace

std::string BuildEHRHistoryReferral(THL7EditingModel& model, const TEHREditContent& content) {
  WriteEHRHistoryReferral(model, content);
  return EHRReferralText(model);
}

// Expects a model already cleared by its caller, and writes neither the patient, the OBR nor the
// medications: BuildEHRIHEReferral adds those.
void BuildEHRIHEBody(THL7EditingModel& model, const TEHREditContent& content) {
  model.REFSetupNewMessage();
  WriteEHRRF1Defaults(model, content);
  TRef<IRF1> rf1 = model.RF1();
  const TEHRReferralEntries& referral = content.Referral;
  EHRCopyCE(rf1->getReferral_Disposition(0), referral.Disposition);
  EHRCopyCE(rf1->getReferral_Status(), referral.Status);
  EHRCopyCE(rf1->getReferral_Priority(), referral.Priority);
  EHRCopyCE(rf1->getReferral_Type(), referral.Type);
  EHRCopyCE(rf1->getReferral_Category(), referral.Category);
  EHRCopyCE(rf1->getReferral_Reason(0), referral.Reason);
  // Unlike the codes above, the dates are set unconditionally, so an empty date is written as
  // empty.
  rf1->setEffective_Date(referral.EffectiveDate);
  rf1->setExpiration_Date(referral.ExpiryDate);
  WriteEHRProvidersAndAllergies(model, content);
  WriteEHRHistorySections(model, content, true);
}

std::string BuildEHRIHEReferral(THL7EditingModel& model, const TEHREditContent& content) {
  model.ClearAll();
  BuildEHRIHEBody(model, content);
  if (content.PID) model.SetPID(content.PID);
  // Changed on a copy, and only after the body is built: RF1 still follows the real flag, while
  // the OBR does not.
  TEHREditContent common = content;
  common.ExistingMessageLoaded = false;  // OBR-25 is always "F" here
  WriteEHRCommonOBR(model, common);
  // Has to follow WriteEHRCommonOBR, which sets the service to "Patient History".
  SetModelCE(model.OBR()->GetUniversal_Service_ID(), "1.3.6.1.4.1.19376.1.5.3.1.1.3",
             "Referral Summary", "ISO");
  // Replaces the identifier the body may have taken from a loaded referral, so each summary goes
  // out as a referral of its own.
  model.RF1()->getOriginating_Referral_Identifier()->SetEntityIdentifier(NewGUIDText());
  WriteEHRMedications(model, content);
  // The model's result fixups make the history group's ORC-1 "RE"; a summary is "IN".
  std::string text = EHRReferralText(model);
  // The carriage return ties the match to the start of a segment. From it, 5 characters ("\r",
  // "ORC" and "|") lead to the "RE" that is replaced by the equally long "IN"; only the first such
  // ORC is changed.
  const std::string::size_type orc = text.find("\rORC|RE|");
  if (orc != std::string::npos) text.replace(orc + 5, 2, "IN");
  // The display is rendered from the finished text, after the ORC change; with no renderer the
  // empty HTML leaves the message as it is.
  return AddEHRDisplaySegments(text, content.RenderReferralHTML ? content.RenderReferralHTML(text)
                                                                : std::string());
}

// Serves comparison, not sending. Each field ends its own line even when empty, so the same text
// moved from the effective date to the expiry date still gives a different result.
std::string EHRReferralEntriesText(const TEHRReferralEntries& referral) {
  std::string text;
  for (const TRef<IHL7CE>& code :
       {referral.ChiefComplaint, referral.Status, referral.Disposition, referral.Priority,
        referral.Type, referral.Category, referral.Reason})
    text += CEToText(code) + '\n';
  for (const std::string* field : {&referral.DateOfOnset, &referral.ReasonForReferral,
                                   &referral.EffectiveDate, &referral.ExpiryDate})
    text += *field + '\n';
  text += referral.SendPatientSummary ? "summary\n" : "no summary\n";
  return text;
}

namespace {

// The version the record's value writes its segments in.
constexpr THL7Version kEHRRecordVersion = THL7Version::hl7v2_3_1;

}  // namespace

// Writes one history entry as a list of its own. Numbering restarts at 1 for every call, so the
// text depends on the entry and not on its place in the list, and a row can be compared or kept by
// itself.
std::string EHRHistoryRowText(THL7EditingModel& model, TEHRHistoryList list,
                              const TRef<ISnomedContextObject>& entry) {
  // Drops the rows of the previous call. Clearing the rest of the model is not needed, as only its
  // OBX rows are read here.
  model.SetOBX_Count(0);
  const TRef<ICENSnomedContextList> alone = MakeRef<TCENSnomedContextList>();
  alone->Add(entry);
  std::int32_t setID = 1;
  if (list == TEHRHistoryList::PastIllnesses)
    TPastHistoryManager::SavePastIllnessToHL7Model(model, setID, alone);
  else
    TPastHistoryManager::SavePastProceduresToHL7Model(model, setID, alone);
  THL7ComboBase combo;
  // After the section, which is the list's.
  for (std::int32_t index = 1; index < model.OBX_Count(); ++index)
    combo.HL7Decoder().WriteSegment("OBX", model.OBX(index), false, kEHRRecordVersion);
  return combo.AsString();
}

// The model's former content is lost, as it is filled anew. Two values are comparable because both
// are written in the same segment order and the same HL7 version.
TEHRRecordValue EHRRecordValue(const TEHREditContent& content, THL7EditingModel& model) {
  TEHREditContent fixed = content;
  // The clock only stamps the message (OBR-7, OBR-22): any fixed time leaves what it holds.
  fixed.Clock = [] { return TDateTime(0); };
  fixed.RenderReferralHTML = nullptr;
  WriteEHRHistoryReferral(model, fixed);
  // The segments that carry what the record holds, as the referral writes them; without the
  // message's header (MSH, RF1, ORC, OBR, PV1: who sends it, when, under which IDs, all the
  // form's own or stamped as it is built) and without the fix-ups of a send, which stamp it too.
  THL7ComboBase combo;
  THL7MsgTranslator& out = combo.HL7Decoder();
  for (std::int32_t index = 0; index < model.PRD_Count(); ++index)
    out.WriteSegment("PRD", model.PRD(index), false, kEHRRecordVersion);
  out.WriteSegment("PID", model.PID(), false, kEHRRecordVersion);
  for (std::int32_t index = 0; index < model.NK1_Count(); ++index)
    out.WriteSegment("NK1", model.NK1(index), false, kEHRRecordVersion);
  model.Allergies()->WriteToMessage(out);
  for (std::int32_t index = 0; index < model.OBX_Count(); ++index) {
    const TRef<IOBX> obx = model.OBX(index);
    // A listing printed from the other segments' values (an archetype tab's plain-text report),
    // stamped with the time it was made: it shows what they hold.
    if (SameText(obx->GetObservation_Identifier()->GetNameOfCodingSystem(), "PIT")) continue;
    out.WriteSegment("OBX", obx, false, kEHRRecordVersion);
  }
  if (model.HasMedication()) model.Medication()->WriteToMessage(out);
  TEHRRecordValue value;
  value.Record = combo.AsString();
  // Held separately because the history referral filled above leaves out the referral group and
  // the form's RF1 codes; without this, a changed referral reason would not show as a change.
  value.Referral = EHRReferralEntriesText(content.Referral);
  return value;
}

// Copies the message segment by segment into a second one, adding the HTML display as an OBX just
// ahead of PV1. A message without a PV1 gets no display, and empty HTML returns the text
// untouched.
std::string AddEHRDisplaySegments(const std::string& message, const std::string& html) {
  if (html.empty()) return message;
  THL7ComboBase source;
  source.LoadFromString(message);
  THL7ComboBase target;
  std::int32_t lastSetID = 0;
  THL7MsgTranslator& from = source.HL7Decoder();
  for (std::int32_t index = 0; index < from.GetCount(); ++index) {
    const std::string name = from.GetSegmentName(index);
    if (name == "PV1") {
      TRef<IOBX> display = Supports<IOBX>(target.AddSegment("OBX"));
      // Continues the numbering of the OBX rows passed so far: after a last set ID of 41 the
      // display gets 42, and with no OBX before it gets 1.
      display->SetSet_ID(std::to_string(lastSetID + 1));
      FillDisplayOBX(display, "HTML", "Display format in HTML", html, THL7ED_Type::edMimeText,
                     THL7ED_SubType::stHTML, THL7ED_Encoding::enBase64);
    }
    if (name == "OBX") {
      const TRef<IOBX> obx = Supports<IOBX>(from.GetSegment(index));
      // A set ID that is not a number counts as 1.
      lastSetID = StrToIntDef(obx->GetSet_ID(), 1);
    }
    target.HL7Decoder().CopySegmentFrom(from, index);
  }
  return target.AsString();
}

}  // namespace halyard
