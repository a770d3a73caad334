// The fixed display layouts of HL7 person names, name lists, addresses, telecommunication entries
// and their lists, each as a small reference-counted object wrapping one value (never changed),
// and the text routines the layouts share, with the address marked up as microformat spans.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterfaceBase.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

class TStringList;

// Which group the address types L, C and P belong to (AddressCategory).
enum class TWorkHomeBias { biasWork, biasHome };

class IXXNDisplay : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{139756F8-3DE6-4778-9411-3B8876584B1F}";
  // [prefix (SHOW_PREFIX on)] given family; "" without a value.
  virtual std::string DisplayName() = 0;
  // [prefix] given middle family suffix, then "  - <degree>  " when asked and present; an XCN
  // with none of these gives its ID number.
  virtual std::string FullDisplayName(bool showDegree) = 0;
  // "FAMILY, Given Middle (Prefix)", the prefix whatever SHOW_PREFIX says; "" without a value.
  virtual std::string GetNHS_DisplayName() = 0;
};

class IXCNDisplay : public virtual IXXNDisplay {
 public:
  static constexpr const char* kGuid = "{F3D99203-2810-4A46-AA98-3078E6F25865}";
};

class IXPNDisplay : public virtual IXXNDisplay {
 public:
  static constexpr const char* kGuid = "{A759E373-B2DF-45B9-B10D-75486C8F22C7}";
  // A type code other than "", "L" and "P" (case ignored).
  virtual bool IsOtherNameType() = 0;
  // "Legal Name" and so on; "Code-<code>" for other codes; "" for none.
  virtual std::string NameTypeText() = 0;
};

class IXPNListDisplay : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{77DE5D33-5F57-4AFB-91FC-1DC00874C856}";
  // The first name of type D, else L, else B, else U (case ignored), else the first; null for
  // an empty list.
  virtual TRef<IHL7XPN> PreferredName() = 0;
  // The first name of type exactly "P", else null.
  virtual TRef<IHL7XPN> PartnerName() = 0;
};

class IXADDisplay : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{8E8C21F7-0A38-4B0E-B902-22F6ED6F82BE}";
  // 0: street and other designation; 1: city, state, postcode; 2: the country's description
  // ("" for a hidden Australian one). EListError "Out of range (<index>)" for other indexes.
  virtual std::string AddressLine(std::int32_t index) = 0;
  // 2 for a hidden Australian country, else 3.
  virtual std::int32_t LineCount() = 0;
  // 0 home, 1 business, 2 neither, by the address type ("C" when empty) and the bias.
  virtual std::int32_t AddressCategory() = 0;
  virtual std::string AddressTypeText() = 0;
  // Other designation, street, city, state, postcode, country code, other geographic
  // designation.
  virtual std::string FullAddress() = 0;
  // Street, other designation, city, postcode.
  virtual std::string OneLineAddress() = 0;
  // City, other designation, street.
  virtual std::string CityFirstAddress() = 0;
  // Appends [other designation], street, "<city> <state> <postcode>" and, unless Australian and
  // hidden or empty or exactly "AU", the country's description in capitals.
  virtual void AddressLines(TStringList& list) = 0;
  // Street "<BR>" other designation city postcode, the parts HTML-encoded.
  virtual std::string GetBriefAddressWithHTMLBreak() = 0;
  // City, street.
  virtual std::string CityAndStreet() = 0;
  virtual bool GetHideCountryIfAustralia() = 0;
  // The other designation alone.
  virtual std::string GetPracticeName() = 0;
  virtual void SetHideCountryIfAustralia(bool value) = 0;
};

class IXTNDisplay : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{A43DE754-0DDE-4E98-8FEE-FFBF71B3A788}";
  // The e-mail address of an e-mail entry; the full number when there is no phone number; else
  // "(area) number Extention ext anytext", each where present.
  virtual std::string LocalNumber() = 0;
  virtual std::string EquipmentTypeText() = 0;
  // "+<country code>" (where present) before LocalNumber.
  virtual std::string InternationalNumber() = 0;
  virtual std::string UseCodeText() = 0;
  // Use code "NET" with equipment "Internet" or "X.400" (case ignored).
  virtual bool IsEmail() = 0;
  // Use code "WPN" (case ignored).
  virtual bool IsWorkNumber() = 0;
};

// Each gives the last entry of the list with the operation's use code and equipment type (case
// ignored), or null.
class IXTNListDisplay : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{6EE0F175-9735-4DC3-805B-F919B11F1550}";
  // PRN/PH, else an empty use code with PH.
  virtual TRef<IHL7XTN> HomePhone() = 0;
  virtual TRef<IHL7XTN> Email() = 0;
  virtual TRef<IHL7XTN> Beeper() = 0;
  virtual TRef<IHL7XTN> Mobile() = 0;
  virtual TRef<IHL7XTN> WorkPhone() = 0;
  virtual TRef<IHL7XTN> WorkFax() = 0;
};

class TXXNDisplay : public TebInterfacedObject, public virtual IXXNDisplay {
 public:
  explicit TXXNDisplay(const TRef<IHL7XXN>& xxn) : FXXN(xxn) {}
  static TRef<IXXNDisplay> CreateInterface(const TRef<IHL7XXN>& xxn);

  std::string DisplayName() override;
  std::string FullDisplayName(bool showDegree) override;
  std::string GetNHS_DisplayName() override;

 protected:
  // The text of a name with no parts to show; "" here.
  virtual std::string EmptyNameText() { return ""; }

  TRef<IHL7XXN> FXXN;
};

class TXCNDisplay : public TXXNDisplay, public virtual IXCNDisplay {
 public:
  explicit TXCNDisplay(const TRef<IHL7XCN>& xcn);
  static TRef<IXCNDisplay> CreateInterface(const TRef<IHL7XCN>& xcn);

 protected:
  // The ID number.
  std::string EmptyNameText() override;

 private:
  TRef<IHL7XCN> FXCN;
};

class TXPNDisplay : public TXXNDisplay, public virtual IXPNDisplay {
 public:
  explicit TXPNDisplay(const TRef<IHL7XPN>& xpn);
  static TRef<IXPNDisplay> CreateInterface(const TRef<IHL7XPN>& xpn);

  bool IsOtherNameType() override;
  std::string NameTypeText() override;

 private:
  TRef<IHL7XPN> FXPN;
};

class TXPNListDisplay : public TebInterfacedObject, public virtual IXPNListDisplay {
 public:
  explicit TXPNListDisplay(const TRef<IHL7XPNList>& list) : FXPNList(list) {}
  static TRef<IXPNListDisplay> CreateInterface(const TRef<IHL7XPNList>& list);

  TRef<IHL7XPN> PreferredName() override;
  TRef<IHL7XPN> PartnerName() override;

 private:
  TRef<IHL7XPNList> FXPNList;
};

class TXADDisplay : public TebInterfacedObject, public virtual IXADDisplay {
 public:
  TXADDisplay(const TRef<IHL7XAD>& xad, TWorkHomeBias workHomeBias)
      : FWorkHomeBias(workHomeBias), FXAD(xad) {}
  static TRef<IXADDisplay> CreateInterface(const TRef<IHL7XAD>& xad,
                                           TWorkHomeBias workHomeBias);

  std::string AddressLine(std::int32_t index) override;
  std::int32_t LineCount() override;
  std::int32_t AddressCategory() override;
  std::string AddressTypeText() override;
  std::string FullAddress() override;
  std::string OneLineAddress() override;
  std::string CityFirstAddress() override;
  void AddressLines(TStringList& list) override;
  std::string GetBriefAddressWithHTMLBreak() override;
  std::string CityAndStreet() override;
  bool GetHideCountryIfAustralia() override { return FHideCountryIfAustralia; }
  std::string GetPracticeName() override;
  void SetHideCountryIfAustralia(bool value) override { FHideCountryIfAustralia = value; }

 private:
  // The country is empty with a four-character postcode, or is "au" or "AUS" (case ignored).
  bool IsAustralian();
  bool CountryHidden() { return FHideCountryIfAustralia && IsAustralian(); }

  TWorkHomeBias FWorkHomeBias;
  TRef<IHL7XAD> FXAD;
  std::string FDefaultAddressType = "C";
  bool FHideCountryIfAustralia = false;
};

class TXTNDisplay : public TebInterfacedObject, public virtual IXTNDisplay {
 public:
  explicit TXTNDisplay(const TRef<IHL7XTN>& xtn) : FXTN(xtn) {}
  static TRef<IXTNDisplay> CreateInterface(const TRef<IHL7XTN>& xtn);

  std::string LocalNumber() override;
  std::string EquipmentTypeText() override;
  std::string InternationalNumber() override;
  std::string UseCodeText() override;
  bool IsEmail() override;
  bool IsWorkNumber() override;

 private:
  TRef<IHL7XTN> FXTN;
};

class TXTNListDisplay : public TebInterfacedObject, public virtual IXTNListDisplay {
 public:
  explicit TXTNListDisplay(const TRef<IHL7XTNList>& list) : FXTNList(list) {}
  static TRef<IXTNListDisplay> CreateInterface(const TRef<IHL7XTNList>& list);

  TRef<IHL7XTN> HomePhone() override;
  TRef<IHL7XTN> Email() override;
  TRef<IHL7XTN> Beeper() override;
  TRef<IHL7XTN> Mobile() override;
  TRef<IHL7XTN> WorkPhone() override;
  TRef<IHL7XTN> WorkFax() override;

 private:
  // The last entry with both codes (case ignored), or null.
  TRef<IHL7XTN> LastMatching(const std::string& useCode, const std::string& equipmentType);

  TRef<IHL7XTNList> FXTNList;
};

// An empty `dest` becomes `part`; else a non-empty `part` is added after `separator`.
void AppendWithSeparator(std::string& dest, const std::string& part,
                         const std::string& separator);
// The address as microformat spans ("extended-address", "street-address", "locality",
// "region", "postal-code", "country-name"), each HTML-encoded and present only when not empty,
// with `lineBreak` after each non-empty group of lines (the country ends none).
std::string XADToAdrHTML(const TRef<IHL7XAD>& xad, const std::string& lineBreak);
// Occurrences of `sub` in `s`, overlapping ones included; 0 when either is empty.
std::int32_t CountOccurrences(const std::string& s, const std::string& sub);
// HL7 table 0190: "Current or Temporary" and so on (case ignored); "Code-<code>" for other
// codes; "" for none.
std::string AddressTypeText(const std::string& code);

}  // namespace halyard
