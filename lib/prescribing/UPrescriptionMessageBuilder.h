// The ORM^O01 order message that carries one prescription to the messaging server: the patient,
// and one pharmacy order group (ORC, RXO, RXR, the notes and the token notification).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/ebInterface.h"
#include "prescribing/ebMedicationItem.h"
#include "prescribing/ebPrescriptionIntf.h"

namespace halyard {

class THL7Combo;

// MSH-6 of a prescription that goes to My Health Record.
inline constexpr const char* kMyHealthRecordNamespace = "My Health Record";
inline constexpr const char* kMyHealthRecordUniversalID = "0ACB1B6A-EFC6-4172-9D56-094DA6885208";
// Execute without a prescription, or with a prescription without items.
inline constexpr const char* kNoPrescriptionToBuild = "The order message needs a prescription.";
inline constexpr const char* kNoItemToBuild = "The order message needs a medication item.";

class IPrescriptionMessageBuilder : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{DD1990B0-F9BF-4FC4-9102-AF9C3D91C432}";
  virtual TRef<IQDPrescriptionData> GetPrescriptionData() = 0;
  virtual void SetPrescriptionData(const TRef<IQDPrescriptionData>& value) = 0;
  // The message as ER7 text; the builder checks nothing, and what the prescription, the
  // catalogue or the segments raise passes out.
  virtual std::string Execute() = 0;
};

class TPrescriptionMessageBuilder : public TebInterfacedObject,
                                    public virtual IPrescriptionMessageBuilder {
 public:
  TPrescriptionMessageBuilder();
  explicit TPrescriptionMessageBuilder(const TRef<IQDPrescriptionData>& APrescriptionData);
  ~TPrescriptionMessageBuilder() override;

  static TRef<IPrescriptionMessageBuilder> New();

  TRef<IQDPrescriptionData> GetPrescriptionData() override { return FPrescriptionData; }
  void SetPrescriptionData(const TRef<IQDPrescriptionData>& value) override {
    FPrescriptionData = value;
  }
  std::string Execute() override;

 private:
  void BuildMessage();
  TRef<IQDMedicationItem> GetCurrentMedication();

  std::unique_ptr<THL7Combo> FCombo;
  TRef<IQDPrescriptionData> FPrescriptionData;
  std::int32_t FMedicationIndex = 0;
};

// The leading characters of `strength` up to the first that is not a digit, "+", "-" or ".".
std::string NumericPrefix(const std::string& strength);
// Any character outside digits, "+", "-" and ".".
bool HasNonNumericChar(const std::string& strength);
// The units of a strength: from its first ASCII letter to the end, trimmed, as identifier and
// text under "ISO+"; an empty CE without a letter.
TRef<IHL7CE> StrengthUnitsToCE(const std::string& strength);

}  // namespace halyard
