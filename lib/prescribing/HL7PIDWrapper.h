// A read-only view over a patient identification segment (PID) that answers the patient's names,
// birth date, sex, address, phones and Australian identifiers with the program's own rules for
// picking repetitions.
#pragma once

#include <string>

#include "core/ebInterface.h"
#include "hl7/IPIDGen.h"

namespace halyard {

inline constexpr const char* kPIDSexMale = "Male";
inline constexpr const char* kPIDSexFemale = "Female";

// The readings go through the lists' GetSpecificItem, so a missing repetition reads as empty
// text and the empty repetition of the kind asked for is appended to the segment.
class IHL7PIDWrapper : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{3B019123-90F2-4110-A37E-FF708B503208}";
  // PID-11, the current address's city.
  virtual std::string GetCity() = 0;
  // The ID number of the DVA identifier FindPIDDVAIdentifier finds; empty when none.
  virtual std::string GetDeptVeteransAffairsNum() = 0;
  // PID-7 as written.
  virtual std::string GetDOB() = 0;
  // PID-13, the home phone's full number.
  virtual std::string GetHomePhone() = 0;
  // PID-5's legal name as family name, ", ", prefix, " ", given name.
  virtual std::string GetLegalName() = 0;
  virtual std::string GetHealthCareCardNumber() = 0;
  virtual std::string GetMedicareNo() = 0;
  // The practice's own patient ID of PID-3; else PID-2's ID number when its assigning authority
  // is one of this server's HDs; else empty.
  virtual std::string GetQD_ID() = 0;
  virtual std::string GetPensionNumber() = 0;
  virtual std::string GetPostCode() = 0;
  virtual std::string GetSafetyNetConcessionNumber() = 0;
  // "M" gives "Male", "F" "Female", any other code itself.
  virtual std::string GetSex() = 0;
  virtual std::string GetState() = 0;
  virtual std::string GetStreetAddress() = 0;
  // PID-14, the work phone's full number.
  virtual std::string GetWorkPhone() = 0;
  virtual TRef<IPID> GetPID() = 0;
  virtual void SetPID(const TRef<IPID>& value) = 0;
  // The legal name's given name and family name joined by a blank, trimmed; when that is empty
  // and not `legalNameOnly`, the first repetition whose joined text is not.
  virtual std::string FirstNameSurname(bool legalNameOnly) = 0;
  // The legal name's parts when it has both; else, unless `legalNameOnly`, the first repetition
  // with both; false (and both empty) when none has.
  virtual bool FirstNameSurname(bool legalNameOnly, std::string& firstName,
                                std::string& surname) = 0;
  // The legal name's given name; when empty and not `legalNameOnly`, the first non-empty given
  // name of the repetitions in order.
  virtual std::string FirstName(bool legalNameOnly) = 0;
  // As FirstName, with the family name.
  virtual std::string Surname(bool legalNameOnly) = 0;
};

// Holds its segment counted; expects one (it does not test for none).
class THL7PIDWrapper : public TebInterfacedObject, public virtual IHL7PIDWrapper {
 public:
  explicit THL7PIDWrapper(TRef<IPID> aPID) : FPID(std::move(aPID)) {}
  static TRef<IHL7PIDWrapper> New(const TRef<IPID>& APID);

  std::string GetCity() override;
  std::string GetDeptVeteransAffairsNum() override;
  std::string GetDOB() override;
  std::string GetHomePhone() override;
  std::string GetLegalName() override;
  std::string GetHealthCareCardNumber() override;
  std::string GetMedicareNo() override;
  std::string GetQD_ID() override;
  std::string GetPensionNumber() override;
  std::string GetPostCode() override;
  std::string GetSafetyNetConcessionNumber() override;
  std::string GetSex() override;
  std::string GetState() override;
  std::string GetStreetAddress() override;
  std::string GetWorkPhone() override;
  TRef<IPID> GetPID() override { return FPID; }
  void SetPID(const TRef<IPID>& value) override { FPID = value; }
  std::string FirstNameSurname(bool legalNameOnly) override;
  bool FirstNameSurname(bool legalNameOnly, std::string& firstName,
                        std::string& surname) override;
  std::string FirstName(bool legalNameOnly) override;
  std::string Surname(bool legalNameOnly) override;

 private:
  TRef<IHL7XPN> LegalName();
  TRef<IHL7XAD> CurrentAddress();
  std::string IdentifierNumber(TCXType kind);

  TRef<IPID> FPID;
};

}  // namespace halyard
