// A patient's medication list as one printable XHTML page: title, print time, the patient's name
// and date of birth, and one table row per pharmacy order group.
#pragma once

#include <functional>
#include <string>

#include "core/DateUtils.h"
#include "core/ebInterfaceBase.h"

namespace halyard {

class IPID;
class IQDMedications;

inline constexpr const char* kMedicationListPrintedOn = "Printed on %s at %s";
inline constexpr const char* kMedicationListPatientName = "Patient Name: ";
inline constexpr const char* kMedicationListPatientDOB = "Patient DOB: ";
inline constexpr const char* kMedicationListPIDNotSet = "PID not set.";

class IMedicationListPrinter : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{70D77D27-4ED4-4C5E-A18D-00B9D3F4140E}";
  virtual std::string Execute(const std::string& title) = 0;
};

class TMedicationListPrinter : public TebInterfacedObject, public virtual IMedicationListPrinter {
 public:
  // The time printed on the page; the system clock by default.
  using TClock = std::function<TDateTime()>;

  // Raises EQDException "PID not set." without a patient.
  TMedicationListPrinter(TRef<IQDMedications> AMedications, TRef<IPID> APID,
                         TClock clock = nullptr);
  static TRef<IMedicationListPrinter> New(const TRef<IQDMedications>& AMedications,
                                          const TRef<IPID>& APID, TClock clock = nullptr);

  std::string Execute(const std::string& title) override;

 private:
  TRef<IQDMedications> FMedications;
  TRef<IPID> FPID;
  TClock FClock;
};

// The fixed style sheet of the page (CR LF lines, tab-indented declarations).
std::string MedicationListStyleSheet();
// New, then Execute.
std::string MedicationListToHTML(const std::string& title, const TRef<IQDMedications>& medications,
                                 const TRef<IPID>& PID);

}  // namespace halyard
