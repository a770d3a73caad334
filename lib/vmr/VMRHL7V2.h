// One patient's virtual medical record from HL7 v2 messages: the demographics of the first PID,
// the history sections of the archetype tree "HL7V2-VMR.v1" through the translator table, every
// OBR and OBX as an observation, and the allergies, provider and medications of referrals and
// the appointments of scheduling replies.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/IRXRGen.h"
#include "hl7/util/HL7PatientIdentity.h"
#include "vmr/HL7_v2_VMR_V1Impl.h"

namespace halyard {
class IHL7CE;
class IMESSAGE_REF;
class IOBXSequence;
class THL7MsgTranslator;
class THL7Translator;
class TArchetypeNode;
class TArchetypedMessageReader;
}  // namespace halyard

namespace halyard::HL7_v2_VMR_V1 {

// The archetype of the record's OBX tree, and the paths this conversion reads in it.
inline constexpr const char* kVMRArchetypeID = "HL7V2-VMR.v1";
inline constexpr const char* kProceduresPath = "1.3";
inline constexpr const char* kProcedureGroupPath = "1.3.1";
inline constexpr const char* kProcedurePerformedPath = "1.3.1.%d.1";
inline constexpr const char* kProcedureNotesPath = "1.3.1.%d.2";
inline constexpr const char* kBloodPressuresPath = "1.9.1";
inline constexpr const char* kSystolicPath = "1.9.1.%d.1";
inline constexpr const char* kDiastolicPath = "1.9.1.%d.2";
inline constexpr const char* kPatientPositionPath = "1.9.1.%d.3";
// HL7 table 0001, the code system of the patient's sex.
inline constexpr const char* kSexCodeSystem = "2.16.840.1.113883.12.1";
// HL7 table 0335, the code system of a medication's repeat pattern.
inline constexpr const char* kRepeatPatternCodeSystem = "2.16.840.1.113883.12.335";
inline constexpr const char* kAllergyTypeCodingSystem = "HL70127";
inline constexpr const char* kDefaultLanguage = "en";

inline constexpr const char* kNeedTranslator = "need a populated HL7 translator to convert.";
inline constexpr const char* kNeedIndividualMessages =
    "translator need to have individual messages";
inline constexpr const char* kNeedParentOBR = "Must pass in Parent OBR";
inline constexpr const char* kNilPID = "passed nil PID to TVMRV2_HL7v2ToVMR.CreateFromPID";
inline constexpr const char* kFirstMessageWithoutPID =
    "HL7 to VMR conversion: the first message has no PID";

// A later message of a batch, or a message added to a cached record, whose PID names another
// patient than the record's: %d the message's number (1 the first), %s the record's patient and
// %s the message's.
inline constexpr const char* kAnotherPatientsMessage =
    "HL7 to VMR conversion: message %d is for another patient (the record is %s, the message %s)";

// A later message of a batch without a PID, where the record's patient came from the first
// message's: %d the message's number, %s the record's patient.
inline constexpr const char* kMessageWithoutPID =
    "HL7 to VMR conversion: message %d has no PID (the record is %s)";

// Who a PID or a record names, told apart as the script history tells them (MatchPatients).
using TVMRPatientIdentifier = TPatientIdentifier;
using TVMRPatientIdentity = TPatientIdentity;
TVMRPatientIdentity PatientIdentityOf(const TRef<IPatient>& patient);
// False only when the two plainly name different patients (MatchPatients answers pmDifferent);
// a message that nothing tells apart from the record's patient is the record's.
bool SameVMRPatient(const TVMRPatientIdentity& a, const TVMRPatientIdentity& b);

// The text of HL7 table 0127 for an allergy type code (exact), "" for a code not in it.
std::string AllergyTypeText(const std::string& code);

// Fills a record from HL7 v2 messages. A converter serves one conversion on one thread; the
// class operations make their own.
class TVMRV2_HL7v2ToVMR {
 public:
  TVMRV2_HL7v2ToVMR();
  virtual ~TVMRV2_HL7v2ToVMR();
  TVMRV2_HL7v2ToVMR(const TVMRV2_HL7v2ToVMR&) = delete;
  TVMRV2_HL7v2ToVMR& operator=(const TVMRV2_HL7v2ToVMR&) = delete;

  // The record being filled; a new empty one when none is set.
  TRef<ISinglePatient> SinglePatient();
  void SetSinglePatient(TRef<ISinglePatient> value) { FSinglePatient = std::move(value); }
  // Borrowed for the conversion.
  void SetHL7Translator(THL7MsgTranslator* value) { FHL7Translator = value; }

  // The demographics and the record's empty collections (observations, allergies, provider,
  // medications, appointments). A null PID raises EQDException "HL7 to VMR conversion: the first
  // message has no PID" and changes nothing.
  virtual void LoadPatientFromPID(const TRef<IPID>& APID);
  // The PID of every later message: one for another patient than the first message's raises
  // EQDException kAnotherPatientsMessage (a record holds one patient), none raises
  // kMessageWithoutPID (nothing says whose the message is); the same patient changes nothing.
  virtual void LoadFurtherPID(const TRef<IPID>& APID);

  // Every message of the translator (which must be in individual-messages mode) into the record.
  void ConvertHL7V2ToVMR();
  // The appointments of an SQR^S25 reply into the record.
  void AddAppointmentdata(const std::string& AHL7Message);

  // ---- Referral and scheduling content of the current message
  void LoadMessageContent();
  void LoadAllergies(const TRef<IMESSAGE_REF>& REF, const TRef<ISequence_Allergy_>& target);
  void LoadProvider(const TRef<IMESSAGE_REF>& REF, const TRef<IProvider>& target);
  void LoadMedications(const TRef<IMESSAGE_REF>& REF, const TRef<IMedications>& target);
  void LoadMedication(const TRef<IRXO>& RXO, const TRef<IRXR>& RXR, const TRef<IORC>& ORC,
                      const TRef<ISequence_Medication_>& target);
  void LoadAppointments(const std::string& AHL7Message);
  // No value and no unit for empty text; else the value (a text that is no number raises), the
  // unit's identifier as unit, and the coded unit with the value as the one translation.
  static TRef<IPQ> MakePQ(const std::string& value, const TRef<IHL7CE>& units);
  // The code in that code system, named by the code-system map.
  static TRef<ICD> MakeCodedValue(const std::string& code, const std::string& codeSystemOID);

  // ---- Entry points
  // Parsed into a container of its own; filled at once.
  static TRef<ISinglePatient> ConvertHL7File(const std::string& Filename);
  // A record filled from its own copy of the text on its first use.
  static TRef<ISinglePatient> ConvertHL7Batch(const std::string& HL7Batch);
  static TRef<ISinglePatient> ConvertHL7Translator(THL7MsgTranslator& HL7translator);
  // A record with the PID's demographics on its first use; assertion failure for a null PID.
  static TRef<ISinglePatient> CreateFromPID(const TRef<IPID>& APID);
  static void LoadFromHL7Batch(const TRef<ISinglePatient>& single_patient,
                               const std::string& HL7Batch);
  static void LoadFromPID(const TRef<ISinglePatient>& single_patient, const TRef<IPID>& APID);
  static void LoadFromTranslator(const TRef<ISinglePatient>& single_patient,
                                 THL7MsgTranslator& HL7translator);
  // Observations of the translator's current view (or of every message of the text) appended to
  // the model's; nothing for a null model.
  static void AddObservationDataToExistingModel(THL7Translator& HL7translator,
                                                const TRef<ISinglePatient>& AModel);
  static void AddObservationDataToExistingModel(const std::string& HL7Message,
                                                const TRef<ISinglePatient>& AModel);
  // The same objects, appended in order; nothing for a null model.
  static void AddObservationsToExistingModel(const TRef<ISequence_Observation_>& Observations,
                                             const TRef<ISinglePatient>& AModel);
  static TRef<ISequence_Observation_> ConvertObservationsInMessage(THL7Translator& HL7Translator);
  // The OBR's observation first, then one per OBX of the list (each read from its own copy).
  static TRef<ISequence_Observation_> ConvertObservationsInOBXList(const TRef<IOBXSequence>& Input,
                                                                   const TRef<IOBR>& ParentOBR);
  // Each OBR, and each OBX under its OBR, of the translator's current view as an observation
  // appended to `observations`; "Missing OBR" for an OBX before any OBR.
  static void LoadObservations(THL7Translator& ADecoder,
                               const TRef<ISequence_Observation_>& observations);

  // The deferred loaders: the context is the batch text (an OCL string) or the PID.
  static void LoadVMRFromBatch(const TRef<ISinglePatient>& VMR, const TRef<IInterface>& Context);
  static void LoadVMRFromPID(const TRef<ISinglePatient>& VMR, const TRef<IInterface>& Context);

 private:
  void LoadArchetypedData();
  void LoadProcedures();
  void LoadBloodPressures(const TArchetypeNode* group);
  TRef<IST> MakeST(const std::string& text) const;

  TRef<ISinglePatient> FSinglePatient;
  TRef<IOCLString> Fdefaultlang;
  THL7MsgTranslator* FHL7Translator = nullptr;
  std::unique_ptr<TArchetypedMessageReader> Freader;
  bool VMR_loaded = false;
  // Whom the first message named, and the number of the message being read (1 the first).
  TVMRPatientIdentity FFirstPatient;
  std::int32_t FMessageNumber = 0;
};

}  // namespace halyard::HL7_v2_VMR_V1
