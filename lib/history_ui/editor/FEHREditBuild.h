// The EHR edit form's outgoing message without its widgets: the entries the form gathers, the
// checks OK runs, and the history result (ORU), the history referral (REF) and the IHE referral
// summary built in an editing model with one running OBX Set ID. Part of the unit FEHREdit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/DateUtils.h"
#include "core/ebInterfaceBase.h"
#include "history/family/FamilyHistoryIntf.h"
#include "history/model/AlertsIntf.h"
#include "history/model/ObstetricsIntf.h"
#include "history/model/SocialHistoryIntf.h"
#include "history/model/VitalsHistoryIntf.h"
#include "history/model/ebClinicalTypes.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IAL1Gen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPRDGen.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"

namespace halyard {

class IQDMedications;
class THL7EditingModel;

inline constexpr const char* kEHRMustAddProvider = "You must add at least one Provider";
inline constexpr const char* kEHRProviderRoleDates =
    "A selected providers role start date cannot be after the end date";
inline constexpr const char* kEHRInvalidPastIllness =
    "Invalid Past Illness input. Ensure the correct dates and terminology are used.";
inline constexpr const char* kEHRInvalidProcedure =
    "Invalid Procedure input. Ensure the correct dates and terminology are used.";

enum class TReferralType { rtReferral, rtDischargeSummary, rtEventSummary };

// The referral page's codes by referral type (HL7 tables 283, 280, 281, 282, 336 and 284).
struct TReferralDefaults {
  const char* Status;
  const char* Priority;
  const char* Type;
  const char* Disposition;
  const char* Reason;
  const char* Category;
};
const TReferralDefaults& ReferralDefaults(TReferralType type);

// What the referral page holds.
struct TEHRReferralEntries {
  TRef<IHL7CE> ChiefComplaint;
  std::string DateOfOnset;  // HL7 date text
  std::string ReasonForReferral;  // formatted text
  bool SendPatientSummary = true;
  // Coded values of the combos; null for none chosen.
  TRef<IHL7CE> Status, Disposition, Priority, Type, Category, Reason;
  std::string EffectiveDate, ExpiryDate;
};

// Everything the builders read, gathered from the form's frames.
struct TEHREditContent {
  std::string FinalMessageType = "REF";
  bool ExistingMessageLoaded = false;
  TRef<IMESSAGE_REF> REFMessageToLoad;
  TRef<IPID> PID;
  TRef<IHL7XCN> User;
  std::vector<TRef<IPRD>> Providers;
  std::vector<TRef<IAL1>> Allergies;
  bool NoKnownAllergies = false;
  TRef<ICENSnomedContextList> PastIllnesses;
  TRef<ICENSnomedContextList> Procedures;
  TRef<IFamilyHistory> FamilyHistory;
  TRef<IObstetricHistory> PregnancyHistory;
  TRef<ISocialHistory> SocialHistory;
  TRef<IVitalsList> Vitals;
  TRef<IAlerts> Alerts;
  TEHRReferralEntries Referral;
  // The current and then the past medications into the model's list.
  std::function<void(const TRef<IQDMedications>& medications)> WriteMedications;
  // The archetype tabs' groups (sub-IDs from 2 on), continuing the Set ID.
  std::function<void(THL7EditingModel& model, std::int32_t& setID)> WriteArchetypeGroups;
  // Renders a referral's text as HTML for the IHE display segment; empty adds none.
  std::function<std::string(const std::string& referral)> RenderReferralHTML;
  std::function<TDateTime()> Clock;
};

// The first failing check's text, "" when all pass: providers (REF and IHE only), the providers'
// role dates, the illness and procedure rows.
// The list's own message followed by the row it stops at, by kind, number and what is wrong:
// "Past illness 2: no term was chosen for "asthma"."
std::string InvalidEntryMessage(const char* listMessage, const char* rowKind, int rowNumber,
                                const std::string& problem);
std::string CheckEHREditEntries(const std::string& finalMessageType,
                                const std::vector<TRef<IPRD>>& providers, bool pastIllnessesValid,
                                bool proceduresValid);

// The 160244002 "No Known Allergies" (SCT) coded value.
TRef<IHL7CE> NoKnownAllergiesCE();

std::string BuildEHRHistoryResult(THL7EditingModel& model, const TEHREditContent& content);
std::string BuildEHRHistoryReferral(THL7EditingModel& model, const TEHREditContent& content);
// The referral body of the IHE summary: RF1 from the referral page, providers, allergies and the
// history with the referral group.
void BuildEHRIHEBody(THL7EditingModel& model, const TEHREditContent& content);
std::string BuildEHRIHEReferral(THL7EditingModel& model, const TEHREditContent& content);
// With `html` not empty: `message` with an "HTML" display OBX before its PV1, Set ID one above
// the last OBX's.
std::string AddEHRDisplaySegments(const std::string& message, const std::string& html);

// The history sections with the running Set ID (from 1): the root OBX, the referral group when
// `includeReferral`, then (with the patient summary) illnesses, procedures, family history,
// pregnancy (a female patient with counts), social history, vitals and, without the referral
// group, alerts; then the archetype groups.
void WriteEHRHistorySections(THL7EditingModel& model, const TEHREditContent& content,
                             bool includeReferral);

// What a record holds, as one comparable value: two records are the same record exactly when
// Save would send the same thing for them. `Record` is the history referral as Save builds it
// (providers, allergies, the patient, the history sections and their archetype groups, the
// medications; the widest of the three messages), written with a fixed clock and without its MSH,
// whose time stamp and control ID change on every build; `Referral` is the referral page's
// entries, which only the IHE summary carries, in their HL7 text; `NotWritten` is what the pages
// hold that no message carries (rows Save would drop as not valid), as the pages report it. A
// reader may write a list's rows apart, each as EHRHistoryRowText writes it, after the rest of
// `Record`: the same rows in the same order are the same segments Save writes.
struct TEHRRecordValue {
  std::string Record;
  std::string Referral;
  std::string NotWritten;
  bool operator==(const TEHRRecordValue&) const = default;
};
// `content`'s Record and Referral parts; its writers must change nothing (no clean-up, no clock,
// no control ID taken). Written into `model`, cleared first (a model is costly to make: a reader
// of many values keeps one).
TEHRRecordValue EHRRecordValue(const TEHREditContent& content, THL7EditingModel& model);
// The history lists whose rows the record's value may read one at a time.
enum class TEHRHistoryList { PastIllnesses, Procedures };
// One row of `list` as Save writes it, written alone at the list's first place: its segments
// after the list's section. At any other place Save writes the same segments but for their Set
// IDs and the place in their sub-IDs, which the rows before it give. Written into `model`, whose
// segments are cleared first.
std::string EHRHistoryRowText(THL7EditingModel& model, TEHRHistoryList list,
                              const TRef<ISnomedContextObject>& entry);
// The referral page's entries in their HL7 text, one field a line.
std::string EHRReferralEntriesText(const TEHRReferralEntries& referral);

}  // namespace halyard
