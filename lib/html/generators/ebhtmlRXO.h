// The medication rows of referral pages: current and past medications, and the current
// medications taken from the national health record, with their header and "none" rows.
#pragma once

#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IMESSAGE_RXO;
class IRXO;
class TXMLNode;

inline constexpr const char* kNoMedicationRecorded = "Absent or not recorded.";

class IHTMLforRXO : public virtual IInterface {
 public:
  // The medication order of the last row rendered.
  virtual TRef<IMESSAGE_RXO> GetMedication() = 0;
  // One "even" row saying nothing is recorded (six and five columns); nothing for a null table.
  virtual void RenderNoPastMedication(TXMLNode* table) = 0;
  virtual void RenderNoCurrentMedication(TXMLNode* table) = 0;
  virtual void RenderCurrentMedicationHeader(TXMLNode* table) = 0;
  virtual void RenderPastMedicationHeader(TXMLNode* table) = 0;
  // Drug, dose, frequency, route and start date. The medication must be given.
  virtual void RenderCurrentMedication(TXMLNode* table, const TRef<IMESSAGE_RXO>& medication,
                                       const std::string& rowClass) = 0;
  // Type, drug, form, dose, instruction and start date.
  virtual void RenderCurrentMedicationFromMHR(TXMLNode* table, const TRef<IMESSAGE_RXO>& medication,
                                              const std::string& rowClass) = 0;
  virtual void RenderCurrentMedicationHeaderFromMHR(TXMLNode* table) = 0;
  // As the current medication, then the end date.
  virtual void RenderPastMedication(TXMLNode* table, const TRef<IMESSAGE_RXO>& medication,
                                    const std::string& rowClass) = 0;
  virtual void SetMedication(const TRef<IMESSAGE_RXO>& value) = 0;
};

class TebRXOhtmlGeneration : public TebInterfacedObject, public virtual IHTMLforRXO {
 public:
  TRef<IMESSAGE_RXO> GetMedication() override { return FMedication; }
  void RenderNoPastMedication(TXMLNode* table) override;
  void RenderNoCurrentMedication(TXMLNode* table) override;
  void RenderCurrentMedicationHeader(TXMLNode* table) override;
  void RenderPastMedicationHeader(TXMLNode* table) override;
  void RenderCurrentMedication(TXMLNode* table, const TRef<IMESSAGE_RXO>& medication,
                               const std::string& rowClass) override;
  void RenderCurrentMedicationFromMHR(TXMLNode* table, const TRef<IMESSAGE_RXO>& medication,
                                      const std::string& rowClass) override;
  void RenderCurrentMedicationHeaderFromMHR(TXMLNode* table) override;
  void RenderPastMedication(TXMLNode* table, const TRef<IMESSAGE_RXO>& medication,
                            const std::string& rowClass) override;
  void SetMedication(const TRef<IMESSAGE_RXO>& value) override { FMedication = value; }

 private:
  // Asserts the medication and its RXO and keeps the medication.
  TRef<IRXO> TakeMedication(const TRef<IMESSAGE_RXO>& medication);
  // The row with drug, dose, frequency and route.
  TXMLNode* StartMedicationRow(TXMLNode* table, const TRef<IMESSAGE_RXO>& medication,
                               const std::string& rowClass);

  TRef<IMESSAGE_RXO> FMedication;
};

TRef<IHTMLforRXO> CreateRXOGenerator();

}  // namespace halyard
