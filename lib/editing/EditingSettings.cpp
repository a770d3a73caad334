/*
 * Each getter asks the configuration object given at construction and falls back to a fixed
 * default only when that object is null; a value the configuration returns is passed on as it is,
 * even when empty or zero.
 */
#include "editing/EditingSettings.h"

#include "config/EditingModelConfig.h"

namespace halyard {

std::string TEditingSettings::PatientClass() const {
  return FConfig ? FConfig->GetPatientClass() : kDefaultPatientClass;
}

std::string TEditingSettings::ClinicalArea() const {
  return FConfig ? FConfig->GetClinicalArea() : kDefaultClinicalArea;
}

std::string TEditingSettings::ReportCode() const {
  return FConfig ? FConfig->GetReportCode() : kDefaultReportCode;
}

bool TEditingSettings::AppendSenderAddress() const {
  return FConfig ? FConfig->GetAppendSenderAddressDefails() : false;
}

int TEditingSettings::RTFMaximumSize() const {
  return FConfig ? FConfig->GetRTFMaximumSize() : kDefaultRTFMaximumSize;
}

}  // namespace halyard
