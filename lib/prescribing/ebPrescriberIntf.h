// The prescriber as a prescription prints it: name, degree, prescriber number, phone, practice
// address and practice name.
#pragma once

#include <string>

#include "core/ebInterface.h"
#include "json/JSONValueIntf.h"

namespace halyard {

// Ten plain texts, never trimmed, validated or case-converted by the record itself; the state
// rules compare `State` themselves.
class IPrescriber : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{BCE37176-507B-447B-BA18-13F78332ADCA}";
  virtual std::string GetGivenName() = 0;
  virtual void SetGivenName(const std::string& value) = 0;
  virtual std::string GetFamilyName() = 0;
  virtual void SetFamilyName(const std::string& value) = 0;
  virtual std::string GetDegree() = 0;
  virtual void SetDegree(const std::string& value) = 0;
  virtual std::string GetPrescriberNumber() = 0;
  virtual void SetPrescriberNumber(const std::string& value) = 0;
  virtual std::string GetPhoneNumber() = 0;
  virtual void SetPhoneNumber(const std::string& value) = 0;
  virtual std::string GetAddress() = 0;
  virtual void SetAddress(const std::string& value) = 0;
  virtual std::string GetSuburb() = 0;
  virtual void SetSuburb(const std::string& value) = 0;
  virtual std::string GetState() = 0;
  virtual void SetState(const std::string& value) = 0;
  virtual std::string GetPostcode() = 0;
  virtual void SetPostcode(const std::string& value) = 0;
  // Empties the nine fields from the given name to the postcode.
  virtual void Clear() = 0;
  // Takes all ten texts of `source`, the given name first and the practice name last.
  virtual void CopyFrom(const TRef<IPrescriber>& source) = 0;
  // A new object with the ten texts as string members; the caller owns it.
  virtual TRef<IJSONObject> GetAsJSONObject() = 0;
  virtual std::string GetPracticeName() = 0;
  // The nine fields from the given name to the postcode are non-empty (blanks count as filled).
  virtual bool IsValid() = 0;
  virtual void SetPracticeName(const std::string& value) = 0;
  // Reads the fields from their members; a missing member leaves its field as it is.
  virtual void Assign(const TRef<IJSONObject>& source) = 0;
  // The labels of the fields that are empty once trimmed, joined by ",".
  virtual std::string ValidationErrors() = 0;
};

}  // namespace halyard
