// Free-standing values of the HL7 composite data types (components held in fields of their own,
// outside any message) and the shared null values that answer for a component a data type does
// not carry.
#pragma once

#include <string>

#include "collections/HDValue.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/HL7ValuesGen.h"

namespace halyard {

class TDefaultEI : public TEIFieldsGen {
 public:
  TDefaultEI() = default;
  TDefaultEI(std::string entityIdentifier, std::string nameSpaceID, std::string universalID,
             std::string universalIDType);
};

class TDefaultCE : public TCEFieldsGen {
 public:
  TDefaultCE() = default;
  // The identifier, text and coding system and their alternates; the version IDs and the
  // original text stay empty.
  TDefaultCE(std::string identifier, std::string text, std::string nameOfCodingSystem,
             std::string altIdentifier, std::string altText, std::string altCodingSystem);
};

// A new CE holding `ce`'s components (an empty one for none).
TRef<IHL7CE> CopiedCE(const TRef<IHL7CE>& ce);

// A CE seen as the later HL7 type CWE; the same nine components.
class TDefaultCWE : public TDefaultCE, public virtual IHL7CWE {
 public:
  using TDefaultCE::TDefaultCE;
};

class TDefaultFN : public TFNFieldsGen {};
class TDefaultSAD : public TSADFieldsGen {};
class TDefaultDR : public TDRFieldsGen {};
class TDefaultDLN : public TDLNFieldsGen {};
class TDefaultSN : public TSNFieldsGen {};
// A telecom entry; CreateSpecific makes one pre-filled for a kind of entry (use code and
// equipment type).
class TDefaultXTN : public TXTNFieldsGen {
 public:
  // Raises Exception "Unhandled XTN Type" for xtNone and values outside TXTNType.
  static TRef<TDefaultXTN> CreateSpecific(TXTNType xtnType);
  // xtOther: any entry. Others: use code and equipment type both exactly the kind's pair.
  // Raises as CreateSpecific does.
  static bool isCompatibleXTN(const TRef<IHL7XTN>& xtn, TXTNType xtnType);
};

// An address whose street address is held as its parts. Writing the street parts copies them
// into the held SAD, so the address never adopts the caller's object.
class TDefaultXAD : public TXADFieldsGen {
 public:
  TDefaultXAD();
  std::string GetStreetAddress() override;
  void SetStreetAddress(const std::string& value) override;
  // Copies the three parts (AssignSAD); null empties them.
  void SetStreetAddressEx(const TRef<IHL7SAD>& value) override;
};

// A person name that adopts the family name, name context and validity range it is given: a
// later change of the given object is seen through the name; null is stored as null.
class TDefaultXPN : public TXPNFieldsGen {
 public:
  TDefaultXPN();
  // The surname of the held family name; empty, and writes dropped, while none is held.
  std::string GetFamilyName() override;
  void SetFamilyName(const std::string& value) override;
};

// A person with an identifier whose composite components are copied in, never adopted: every
// composite read gives the XCN's own object, never null.
class TDefaultXCN : public TXCNFieldsGen {
 public:
  TDefaultXCN();

  std::string GetFamilyName() override;
  void SetFamilyName(const std::string& value) override;
  // Made empty on first use; the same object on every later read.
  TRef<IHL7HD> GetAssigningAuthority() override;
  TRef<IHL7HD> GetAssigningFacility() override;
  // Copy all three HD components (AssignHD, hl7v_unknown); null empties them.
  void SetAssigningAuthority(const TRef<IHL7HD>& value) override;
  void SetAssigningFacility(const TRef<IHL7HD>& value) override;
  // Copies the five parts (AssignFN); null empties them.
  void SetFamilyNameEx(const TRef<IHL7FN>& value) override;
  // Copies the nine components (AssignCE, hl7v_unknown); null empties them.
  void SetNameContext(const TRef<IHL7CE>& value) override;
  // Copies both dates (AssignDR); null leaves the range as it was.
  void SetNameValidityRange(const TRef<IHL7DR>& value) override;

  // A new T (TDefaultXCN or a subclass) filled from `xcn` with AssignXCN for HL7 2.3.1; null
  // gives an empty value.
  template <class T = TDefaultXCN>
  static TRef<IHL7XCN> CloneXCN(const TRef<IHL7XCN>& xcn) {
    TRef<IHL7XCN> clone = MakeRef<T>();
    AssignXCN(xcn, clone, THL7Version::hl7v2_3_1);
    return clone;
  }
};

// A new T (TDefaultHD or a subclass) holding all three components of `hd` (AssignHD,
// hl7v_unknown); null gives an empty HD.
template <class T = TDefaultHD>
TRef<IHL7HD> CloneHD(const TRef<IHL7HD>& hd) {
  TRef<IHL7HD> clone = MakeRef<T>();
  AssignHD(hd, clone, THL7Version::hl7v_unknown);
  return clone;
}

class THL7NullHD : public THL7NullHDGen {};
class THL7NullCE : public THL7NullCEGen {};
class THL7NullDR : public THL7NullDRGen {};

// The shared null values: every read empty, every write dropped. Each call gives the same
// object.
TRef<IHL7HD> NullHD();
TRef<IHL7CE> NullCE();
TRef<IHL7DR> NullDR();

}  // namespace halyard
