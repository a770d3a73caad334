// The editing settings the model's set-ups read ("COMSERVER"), each read when used; a model made
// without a framework configuration uses their defaults.
#pragma once

#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IHL7EditingConfig;

inline constexpr const char* kDefaultPatientClass = "O";
inline constexpr const char* kDefaultClinicalArea = "PHY";
inline constexpr const char* kDefaultReportCode = "11488-4^Consultation Note^LN";
inline constexpr int kDefaultRTFMaximumSize = 3072000;

class TEditingSettings {
 public:
  explicit TEditingSettings(TRef<IHL7EditingConfig> config) : FConfig(std::move(config)) {}

  // "PATIENT CLASS"
  std::string PatientClass() const;
  // "CLINICAL AREA"
  std::string ClinicalArea() const;
  // "REPORTNAME": the default report title as encoded CE text.
  std::string ReportCode() const;
  // "APPEND_SENDER_ADDRESS"
  bool AppendSenderAddress() const;
  // "RTF_MAXIMUM_SIZE", in UTF-16 code units.
  int RTFMaximumSize() const;

 private:
  TRef<IHL7EditingConfig> FConfig;
};

}  // namespace halyard
