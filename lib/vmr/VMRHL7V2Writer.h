// A patient's record written as one HL7 v2 result message: PID for the demographics and the
// history sections as a tree of OBX under the archetype root "HL7V2-VMR.v1", at the sub-IDs the
// translator table reads back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/StringList.h"
#include "core/ebInterfaceBase.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "vmr/HL7_v2_VMR_V1Impl.h"

namespace halyard {
class THL7EditingModelBase;
}

namespace halyard::HL7_v2_VMR_V1 {

inline constexpr const char* kObservationValueUnsupported =
    "unsupported Observation.value class %s in TVMRV2ToHL7Visitor.Visit(Observation: IObservation)";
inline constexpr const char* kModelDataErrors = "Errors in data: %s";

// The text of a visitor's message.
class IVMRV2VisitorAccess : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("634EA26D-0184-4580-914E-5B48EB7BE27F");
  static constexpr std::string_view kInterfaceName = "IVMRV2VisitorAccess";
  virtual std::string GetAsString() = 0;
};

// The visitor that writes one record into an editing model. It serves one record: its counters
// and set IDs run from the start of the message it is making.
class TVMRV2ToHL7Visitor : public TebInterfacedObject,
                           public virtual IVMRV2VisitorAccess,
                           public virtual IVMRV2Visitor {
 public:
  TVMRV2ToHL7Visitor();
  ~TVMRV2ToHL7Visitor() override;

  // The ORU the editing model assembles, as ER7 text.
  std::string GetAsString() override;

  // A collection lets each element accept the visitor in order; a single instance is passed by.
  void Visit(const TRef<IRTTIClassInstance>& instance) override;
  void Visit(const TRef<IAlcoholIntake>& alcoholIntake) override;
  void Visit(const TRef<IAlert>& alert) override;
  void Visit(const TRef<IObservation>& observation) override;
  void Visit(const TRef<IClinicalGenomicChoice>& clinicalGenomicChoice) override;
  void Visit(const TRef<IExerciseHistory>& exerciseHistory) override;
  void Visit(const TRef<IFamilyHistory>& familyHistory) override;
  void Visit(const TRef<IHistoryOfPastIllness>& historyOfPastIllness) override;
  void Visit(const TRef<IHistoryOfPresentingComplaint>& historyOfPresentingComplaint) override;
  void Visit(const TRef<IInputParameters>& inputParameters) override;
  void Visit(const TRef<IBloodPressure>& bloodPressure) override;
  void Visit(const TRef<IOtherSubstanceUse>& otherSubstanceUse) override;
  void Visit(const TRef<IPatient>& patient) override;
  void Visit(const TRef<IPedigreeAnalysisResults>& pedigreeAnalysisResults) override;
  void Visit(const TRef<IPregnancyHistory>& pregnancyHistory) override;
  void Visit(const TRef<IProcedure>& procedure) override;
  void Visit(const TRef<IRelative>& relative) override;
  void Visit(const TRef<ISinglePatient>& singlePatient) override;
  void Visit(const TRef<ISmokingHistory>& smokingHistory) override;
  void Visit(const TRef<ISocialHistory>& socialHistory) override;
  void Visit(const TRef<ISubstanceUse>& substanceUse) override;
  void Visit(const TRef<IThirtyDayQuantityAndFrequency>& thirtyDayQuantityAndFrequency) override;
  void Visit(const TRef<IVitals>& vitals) override;

  // Each read takes the next number of its kind (from 1).
  std::int32_t AlertCount() { return ++FAlertCount; }
  std::int32_t BloodPressureCount() { return ++FBloodPressureCount; }
  std::int32_t ObservationCount() { return ++FObservationCount; }
  std::int32_t PedigreeAnalisysResultsCount() { return ++FPedigreeAnalisysResultsCount; }
  const std::string& SubIDRoot() const { return FSubIDRoot; }

 private:
  // A new OBX of the editing model with the next set ID, the value type, the identifier (HL7
  // CE text), the sub-ID and, when given, the date of observation.
  TRef<IOBX> WriteOBX(const char* valueType, const char* identifier, const std::string& subID,
                      const TRef<ITS>& date = {});
  void WriteText(const char* valueType, const char* identifier, const std::string& subID, const std::string& text);
  void WriteCE(const char* identifier, const std::string& subID, const TRef<IHL7CE>& value, const TRef<ITS>& date = {});
  void WriteCD(const char* identifier, const std::string& subID, const TRef<ICD>& value, const TRef<ITS>& date = {});
  void WriteBL(const char* identifier, const std::string& subID, const TRef<IBL>& value);
  void WriteDT(const char* identifier, const std::string& subID, const TRef<ITS>& value);
  void WritePQ(const char* identifier, const std::string& subID, const TRef<IPQ>& value, const TRef<ITS>& date = {});
  void WriteST(const char* valueType, const char* identifier, const std::string& subID, const TRef<IST>& value);
  void WriteII(const char* identifier, const std::string& subID, const TRef<III>& value);
  void WriteINT(const char* identifier, const std::string& subID, const TRef<IINT>& value);
  void WriteREAL(const char* identifier, const std::string& subID, const TRef<IREAL>& value);
  // Makes the sub-ID the current section and writes its header once per message.
  void WriteSectionHeader(const std::string& subID, const char* code);
  void WriteSectionOBX(const std::string& subID, const char* code);
  // Sub-ID below the root.
  std::string Sub(const std::string& path) const { return FSubIDRoot + "." + path; }
  void VisitList(const TRef<IInterface>& list);

  std::int32_t FAlertCount = 0;
  std::int32_t FBloodPressureCount = 0;
  std::int32_t FClinicalGenomicChoiceCount = 0;
  std::string FCurrentSectionID;
  std::string FinputParamsSubID;
  std::int32_t FObservationCount = 0;
  std::string FObservationIdentifier;
  std::int32_t FPastIllnessCount = 0;
  std::int32_t FPedigreeAnalisysResultsCount = 0;
  std::int32_t FProceduresCount = 0;
  std::int32_t FRelativeCount = 0;
  std::string FRelativeRoot;
  std::int32_t FSet_ID = 0;
  std::string FSubIDRoot;
  TStringList FwrittenSections;
  std::string FObservationSubIDRoot;
  std::unique_ptr<THL7EditingModelBase> FModel;
};

// Writes a record (SinglePatient) as HL7 v2 text (HL7BatchFile).
class TVMRV2_VMRToHL7v2 {
 public:
  void ConvertVMRToHL7V2();
  // Reads the record from XML with the patient root's registered class.
  void LoadXML(const std::string& xmlData);
  // An instance of modelClass read from XML; raises "Errors in data: %s" with the errors met.
  static TRef<IOCLAny> ReadModelData(const std::string& xmlData, const TRef<IRTTIClass>& modelClass);

  const std::string& HL7BatchFile() const { return FHL7BatchFile; }
  const TRef<ISinglePatient>& SinglePatient() const { return FSinglePatient; }
  void SetSinglePatient(const TRef<ISinglePatient>& value) { FSinglePatient = value; }

 private:
  std::string FHL7BatchFile;
  TRef<ISinglePatient> FSinglePatient;
};

}  // namespace halyard::HL7_v2_VMR_V1
