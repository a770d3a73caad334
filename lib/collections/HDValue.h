// The minimal HL7 hierarchic designator (HD: namespace ID, universal ID, universal ID type) that
// the lists of this library need, with a list of HDs and the HPI-O tests on an HD. The HL7
// library builds its full HD type on these interfaces rather than defining its own.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"

namespace halyard {

// One HD value: its three components as text.
class IHL7HD : public virtual IInterface {
 public:
  virtual std::string GetNameSpaceID() = 0;
  virtual std::string GetUniversalID() = 0;
  virtual std::string GetUniversalIDType() = 0;
  virtual void SetNameSpaceID(const std::string& value) = 0;
  virtual void SetUniversalID(const std::string& value) = 0;
  virtual void SetUniversalIDType(const std::string& value) = 0;
};

// An ordered list of HD values. Indexes outside 0..Count-1 raise EListError.
class IHL7HDList : public virtual IInterface {
 public:
  virtual std::int32_t GetCount() = 0;
  // The stored entry itself: changing it changes the list's entry.
  virtual TRef<IHL7HD> GetItem(std::int32_t index) = 0;
  // Copies the components of `hd` into a new last entry and returns its index.
  virtual std::int32_t Add(const TRef<IHL7HD>& hd) = 0;
  virtual void Delete(std::int32_t index) = 0;
  // Exchanges two entries.
  virtual void Swap(std::int32_t index1, std::int32_t index2) = 0;
  // Deletes every entry that is not a valid HD (IsValidHD of the HL7 library), from the last
  // entry down to the first.
  virtual void Delete_Invalid_Items() = 0;
};

// A free-standing HD value.
class TDefaultHD : public TebInterfacedObject, public virtual IHL7HD {
 public:
  TDefaultHD() = default;
  TDefaultHD(std::string nameSpaceID, std::string universalID, std::string universalIDType);
  ~TDefaultHD() override;

  std::string GetNameSpaceID() override { return ns_ID; }
  std::string GetUniversalID() override { return UN_ID; }
  std::string GetUniversalIDType() override { return ID_Type; }
  void SetNameSpaceID(const std::string& value) override { ns_ID = value; }
  void SetUniversalID(const std::string& value) override { UN_ID = value; }
  void SetUniversalIDType(const std::string& value) override { ID_Type = value; }

 private:
  std::string ns_ID;
  std::string UN_ID;
  std::string ID_Type;
};

// The validity test of an HD list's Delete_Invalid_Items. The test lives in the HL7 library,
// above this one: HL7 code makes its lists with NewHDList(IsValidHD).
using THDValidityTest = bool (*)(const TRef<IHL7HD>&);

// A new, empty list of HD values whose Delete_Invalid_Items deletes the entries failing
// `isValid`. A list made without a test fails an assertion in Delete_Invalid_Items.
TRef<IHL7HDList> NewHDList(THDValidityTest isValid = nullptr);

// True when namespace ID, universal ID and universal ID type of both are equal, compared
// case-sensitively. Two null HDs are the same; a null HD differs from any HD.
bool SameHD(const TRef<IHL7HD>& a, const TRef<IHL7HD>& b);

// The ISO OID root under which Australian HPI-O numbers are issued.
inline constexpr const char* kHPIORoot = "1.2.36.1.2001.1003.0.";

// True when the HD's universal ID type is "ISO" and its universal ID starts with the HPI-O root
// (both ignoring ASCII case); `hpi` then receives the universal ID after the root, and is empty
// otherwise. A null HD gives false.
bool HPIFromHD(const TRef<IHL7HD>& hd, std::string& hpi);
// True when the HD names an organisation by its HPI-O: HPIFromHD holds and the number equals the
// namespace ID, ignoring ASCII case.
bool IsHPIOHD(const TRef<IHL7HD>& hd);

}  // namespace halyard
