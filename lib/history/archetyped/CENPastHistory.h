// A patient's whole clinical history as one archetyped message carries it ("HL7V2-VMR.v1"): its
// sections, its past-history entries as SNOMED CT context objects, and the editable history
// models built from them. Part of the unit ebPastHistory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "history/archetyped/CENFamilyHistory.h"
#include "history/archetyped/CENHistorySections.h"

namespace halyard {

inline constexpr const char* kMessageStructureCaption = "Message Structure";
inline constexpr const char* kInvalidPastHistoryIndex = "Invalid Past History Index";
inline constexpr const char* kInvalidSurgicalHistoryIndex = "Invalid Surgical History Index";
inline constexpr const char* kInvalidFamilyHistoryIndex = "Invalid Family History Index";
inline constexpr const char* kInvalidDrugMisuseIndex = "Invalid Drug Misuse Index";

// Reads only; nothing is cached. The eight sections live inside this object: a reference to a
// section keeps the whole history alive.
class TCENPastHistory : public TebInterfacedObject, public virtual ICENPatientHistoryv2 {
 public:
  // The reader's tree is logged under "Message Structure" as a debug entry: it is patient data,
  // so it is written (and built) only where the log keeps the debug level.
  static TRef<ICENPatientHistoryv2> CreateFoReader(TRef<IArchetypedMessageReader> reader);

  explicit TCENPastHistory(TRef<IArchetypedMessageReader> reader);
  ~TCENPastHistory() override;

  std::int32_t PastHistoryCount() override;
  std::int32_t DrugMisuseCount() override;
  std::int32_t FamilyHistoryCount() override;
  TRef<ICENAlcoholHistory> GetAlcoholHistory() override;
  TRef<ICENAlertsHistory> GetAlertsHistory() override;
  TRef<ICENSnomedFamilyHistoryContextObject> GetFamilyHistory(std::int32_t index) override;
  TRef<ISnomedContextObject> GetPastHistory(std::int32_t index) override;
  TRef<ICENSmokingHistory> GetSmokingHistory() override;
  std::string GetSocialHistory() override;
  TRef<IHL7CE> GetDrugMisuse(std::int32_t index) override;
  TRef<ICENFamilyHistory> GetFamilyHistoryV2() override;
  TRef<ISnomedContextObject> GetSurgicalHistory(std::int32_t index) override;
  std::int32_t SurgicalHistoryCount() override;
  TRef<ISocialHistory> SocialHistoryViewModel() override;
  TRef<IVitalsList> VitalsHistoryViewModel() override;
  TRef<IAlerts> AlertsHistoryViewModel() override;
  TRef<IObstetricHistory> PregnancyHistoryViewModel() override;
  TRef<ICENPregnancyHistory> GetPregnancyHistory() override;

  // Reachable through the class only.
  TRef<ICENExerciseHistory> ExerciseHistory();
  TRef<ICENPresentingComplaintHistory> PresentingComplaintHistory();

 private:
  // The node of a list entry; EListError with `message` when there is none.
  TArchetypeNode* EntryNode(const std::string& listPath, std::int32_t index,
                            const char* message) const;
  std::int32_t ListCount(const std::string& listPath) const;

  TRef<IArchetypedMessageReader> FReader;
  std::unique_ptr<TCENPresentingComplaintHistory> FCENPresentingComplaintHistory;
  std::unique_ptr<TCENAlcoholHistory> FCENAlcoholHistory;
  std::unique_ptr<TCENSmokingHistory> FCENSmokingHistory;
  std::unique_ptr<TCENExerciseHistory> FCENExerciseHistory;
  std::unique_ptr<TCENFamilyHistory> FCENFamilyHistoryV2;
  std::unique_ptr<TCENVitalsHistory> FCENVitalsHistory;
  std::unique_ptr<TCENAlertsHistory> FCENAlertsHistory;
  std::unique_ptr<TCENPregnancyHistory> FCENPregnancyHistory;
};

}  // namespace halyard
