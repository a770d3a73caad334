// The display layouts of HL7 names, addresses and telecommunication entries.
#include "hl7client/registrar/UHL7TypeDisplay.h"

#include <array>
#include <utility>

#include "config/ConfigObjects.h"
#include "config/HTMLConfig.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "hl7client/caches/DLookupTables.h"

namespace halyard {
namespace {

using TTypeDisplayPair = std::pair<const char*, const char*>;

// Turns HL7 names, addresses and telecommunication entries into text and HTML for display.
// CreateInterface of each display class returns null for a null value, so callers test the display
// object before using it. TypeDisplayJoin builds the one-line texts and leaves out empty parts
// through AppendWithSeparator. Type and use codes are looked up in the fixed tables below with
// case ignored, while country codes go to the look-up table service. The list classes pick a
// single entry: names by rank of their type, telecommunication entries by use code and equipment
// type, searched from the end.
constexpr std::array<TTypeDisplayPair, 10> kTypeDisplayNameTypes{{
    {"A", "Alias Name"},
    {"B", "Name at Birth"},
    {"C", "Adopted Name"},
    {"D", "Display Name"},
    {"L", "Legal Name"},
    {"M", "Maiden Name"},
    {"P", "Name of Partner/Spouse"},
    {"S", "Coded Pseudo-Name"},
    {"T", "Tribal/Community Name"},
    {"U", "Unspecified"},
}};

// Codes of one, two and three letters stand side by side. Whole codes are compared, so "BA", "BR"
// and "BDL" are not mistaken for "B".
constexpr std::array<TTypeDisplayPair, 13> kTypeDisplayAddressTypes{{
    {"C", "Current or Temporary"},
    {"P", "Permanent"},
    {"M", "Mailing"},
    {"B", "Firm/Business"},
    {"O", "Office"},
    {"H", "Home"},
    {"N", "Birth"},
    {"BDL", "Birth Delivery Location"},
    {"BR", "Residence at Birth"},
    {"F", "Country of Origin"},
    {"L", "Legal Address"},
    {"RH", "Registry Home"},
    {"BA", "Bad Address"},
}};

// These rows only supply texts. IsEmail and the list look-ups compare the codes as literals of
// their own, so a change here does not alter which entry they pick.
constexpr std::array<TTypeDisplayPair, 7> kTypeDisplayEquipmentTypes{{
    {"PH", "Telephone"},
    {"FX", "Fax"},
    {"MD", "Modem"},
    {"CP", "Mobile"},
    {"BP", "Beeper"},
    {"Internet", "Internet E-mail"},
    {"X.400", "X.400 E-mail"},
}};

constexpr std::array<TTypeDisplayPair, 8> kTypeDisplayUseCodes{{
    {"PRN", "Primary Residence"},
    {"ORN", "Other Residence"},
    {"WPN", "Work Number"},
    {"VHN", "Vacation Home"},
    {"ASN", "Answering Service"},
    {"EMR", "Emergency"},
    {"NET", "E-mail"},
    {"BPN", "Beeper"},
}};

// The text of `code` in `table` (case ignored), or null.
template <std::size_t N>
const char* TypeDisplayFind(const std::array<TTypeDisplayPair, N>& table,
                            const std::string& code) {
  // The first matching row wins. The pointer is to a string literal, so it stays valid after the
  // call.
  for (const TTypeDisplayPair& row : table)
    if (SameText(code, row.first)) return row.second;
  return nullptr;
}

// The text of `code`, "Code-<code>" when the table has none, "" for an empty code.
template <std::size_t N>
std::string TypeDisplayCodeText(const std::array<TTypeDisplayPair, N>& table,
                                const std::string& code) {
  // Without this test an empty code would come out as a bare "Code-".
  if (code.empty()) return "";
  const char* text = TypeDisplayFind(table, code);
  return text ? std::string(text) : "Code-" + code;
}

// The text of `code`, or the code unchanged when the table has none.
template <std::size_t N>
std::string TypeDisplayCodeOrSelf(const std::array<TTypeDisplayPair, N>& table,
                                  const std::string& code) {
  // An empty code has no row in these tables, so it comes back empty.
  const char* text = TypeDisplayFind(table, code);
  return text ? std::string(text) : code;
}

// The parts joined by single spaces, empty parts left out.
std::string TypeDisplayJoin(std::initializer_list<std::string> parts) {
  std::string result;
  // An empty first part leaves no leading space: "", "Ann" and "Smith" give "Ann Smith". Parts are
  // not trimmed, so one made of blanks counts as text.
  for (const std::string& part : parts) AppendWithSeparator(result, part, " ");
  return result;
}

// Asked for at each name and not kept here, so the display objects hold no copy of the setting.
bool TypeDisplayShowPrefix() { return FrameworkConfig()->HTMLConfig()->GetShowPrefix(); }

// "<", ">", "&" and the double quote as entities.
std::string TypeDisplayHTMLEncode(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  // Works byte by byte: the bytes of a multi-byte UTF-8 character are all above 0x7F and pass
  // unchanged. Text must be encoded once only, since a second pass turns "&lt;" into "&amp;lt;".
  for (char c : text) {
    switch (c) {
      case '<': result += "&lt;"; break;
      case '>': result += "&gt;"; break;
      case '&': result += "&amp;"; break;
      case '"': result += "&quot;"; break;
      default: result += c;
    }
  }
  return result;
}

// The description of a country code in HL7 table 0212 (the code itself when it has none).
std::string TypeDisplayCountryText(const std::string& code) {
  return GetHL7TableLookup()->CodeDescription("212", code);
}

// A span of the address microformat, after a space when `result` is not empty; nothing for an
// empty part.
void TypeDisplayAddSpan(std::string& result, const std::string& cssClass,
                        const std::string& part) {
  // Returning before the space is added means a missing part leaves no gap. Only the part is
  // encoded; the class name is written as given, and the callers here pass literals.
  if (part.empty()) return;
  if (!result.empty()) result += " ";
  result += "<span class=\"" + cssClass + "\">" + TypeDisplayHTMLEncode(part) + "</span>";
}

}  // namespace

void AppendWithSeparator(std::string& dest, const std::string& part,
                         const std::string& separator) {
  // An empty `dest` takes the part without a separator, which keeps a separator from leading the
  // text. An empty part leaves `dest` unchanged, so none trails it either.
  if (dest.empty())
    dest = part;
  else if (!part.empty())
    dest += separator + part;
}

std::string XADToAdrHTML(const TRef<IHL7XAD>& xad, const std::string& lineBreak) {
  std::string result;
  TypeDisplayAddSpan(result, "extended-address", xad->GetOtherDesignation());
  // A break goes in only when something stands before it, so an address starting with the street
  // has no leading break. It is written without encoding, so the caller can pass markup.
  if (!result.empty()) result += lineBreak;
  TypeDisplayAddSpan(result, "street-address", xad->GetStreetAddress());
  if (!result.empty()) result += lineBreak;
  TypeDisplayAddSpan(result, "locality", xad->GetCity());
  TypeDisplayAddSpan(result, "region", xad->GetState());
  TypeDisplayAddSpan(result, "postal-code", xad->GetPostCode());
  if (!result.empty()) result += lineBreak;
  // The country goes in as it stands in the address, not as the description that AddressLine looks
  // up.
  TypeDisplayAddSpan(result, "country-name", xad->GetCountry());
  return result;
}

std::int32_t CountOccurrences(const std::string& s, const std::string& sub) {
  // An empty `sub` has to be stopped here, because find matches it at every position.
  if (s.empty() || sub.empty()) return 0;
  std::int32_t count = 0;
  // The search goes on one character after the last hit, so overlapping hits count: "aa" is found
  // twice in "aaa".
  for (std::size_t at = s.find(sub); at != std::string::npos; at = s.find(sub, at + 1)) ++count;
  return count;
}

std::string AddressTypeText(const std::string& code) {
  return TypeDisplayCodeText(kTypeDisplayAddressTypes, code);
}

// Names.

TRef<IXXNDisplay> TXXNDisplay::CreateInterface(const TRef<IHL7XXN>& xxn) {
  if (!xxn) return nullptr;
  return MakeRef<TXXNDisplay>(xxn);
}

std::string TXXNDisplay::DisplayName() {
  if (!FXXN) return "";
  // The short form: "Dr Ann Smith" with the prefix setting on, "Ann Smith" with it off. Middle
  // name, suffix and degree appear only in FullDisplayName.
  return TypeDisplayJoin({TypeDisplayShowPrefix() ? FXXN->GetPrefix() : std::string(),
                          FXXN->GetGivenName(), FXXN->GetFamilyName()});
}

std::string TXXNDisplay::FullDisplayName(bool showDegree) {
  std::string result =
      TypeDisplayJoin({TypeDisplayShowPrefix() ? FXXN->GetPrefix() : std::string(),
                       FXXN->GetGivenName(), FXXN->GetMiddleName(), FXXN->GetFamilyName(),
                       FXXN->GetSuffix()});
  std::string degree = FXXN->GetDegree();
  // The degree is added after the join with its own spacing: "Ann Smith" with degree "MD" gives
  // "Ann Smith  - MD  ", trailing blanks included.
  if (showDegree && !degree.empty()) result += "  - " + degree + "  ";
  // Reached with an empty text only when there are no name parts and no degree was shown; derived
  // classes supply the substitute.
  if (result.empty()) result = EmptyNameText();
  return result;
}

std::string TXXNDisplay::GetNHS_DisplayName() {
  if (!FXXN) return "";
  // Builds "SMITH, Ann Jane (Dr)". The comma is part of the start text, so it is there even
  // without a family name.
  std::string result = UpperCase(FXXN->GetFamilyName()) + ",";
  AppendWithSeparator(result, FXXN->GetGivenName(), " ");
  AppendWithSeparator(result, FXXN->GetMiddleName(), " ");
  std::string prefix = Trim(FXXN->GetPrefix());
  // The prefix is shown whatever the prefix setting says. The test also protects prefix[0], as an
  // empty text has no first character to replace. "MRS" becomes "mrs", then "Mrs".
  if (!prefix.empty()) {
    prefix = LowerCase(prefix);
    prefix[0] = UpperCase(prefix.substr(0, 1))[0];
    AppendWithSeparator(result, "(" + prefix + ")", " ");
  }
  return result;
}

// The base class works on the name parts; the same value is kept here under its own type because
// EmptyNameText needs the ID number.
TXCNDisplay::TXCNDisplay(const TRef<IHL7XCN>& xcn) : TXXNDisplay(xcn), FXCN(xcn) {}

TRef<IXCNDisplay> TXCNDisplay::CreateInterface(const TRef<IHL7XCN>& xcn) {
  if (!xcn) return nullptr;
  return MakeRef<TXCNDisplay>(xcn);
}

// FullDisplayName asks for this, so a person sent with a number but no name is shown by the
// number.
std::string TXCNDisplay::EmptyNameText() { return FXCN->GetIDNumber(); }

TXPNDisplay::TXPNDisplay(const TRef<IHL7XPN>& xpn) : TXXNDisplay(xpn), FXPN(xpn) {}

TRef<IXPNDisplay> TXPNDisplay::CreateInterface(const TRef<IHL7XPN>& xpn) {
  if (!xpn) return nullptr;
  return MakeRef<TXPNDisplay>(xpn);
}

bool TXPNDisplay::IsOtherNameType() {
  std::string code = FXPN->GetNameTypeCode();
  // No type, "L" and "P" count as the ordinary name. Other codes answer true, including ones that
  // the table of name types lacks.
  return !code.empty() && !SameText(code, "L") && !SameText(code, "P");
}

std::string TXPNDisplay::NameTypeText() {
  std::string code = FXPN->GetNameTypeCode();
  // Only one-letter codes have a text of their own.
  if (code.size() > 1) return "Code-" + code;
  // "M" gives "Maiden Name", a letter without a row such as "Z" gives "Code-Z", and an empty code
  // gives an empty text.
  return TypeDisplayCodeText(kTypeDisplayNameTypes, code);
}

TRef<IXPNListDisplay> TXPNListDisplay::CreateInterface(const TRef<IHL7XPNList>& list) {
  if (!list) return nullptr;
  return MakeRef<TXPNListDisplay>(list);
}

TRef<IHL7XPN> TXPNListDisplay::PreferredName() {
  std::int32_t count = FXPNList->GetCount();
  // The type is the outer loop, so rank beats position: in a list holding "L" and then "D", the
  // "D" name is the answer. Among names of the same type the first wins.
  for (const char* type : {"D", "L", "B", "U"})
    for (std::int32_t i = 0; i < count; ++i) {
      TRef<IHL7XPN> name = FXPNList->GetItem(i);
      if (SameText(name->GetNameTypeCode(), type)) return name;
    }
  // When no name has a ranked type, the first one is taken whatever its type. Null comes back only
  // for an empty list, so callers have to allow for it.
  if (count == 0) return nullptr;
  return FXPNList->GetItem(0);
}

TRef<IHL7XPN> TXPNListDisplay::PartnerName() {
  for (std::int32_t i = 0; i < FXPNList->GetCount(); ++i) {
    TRef<IHL7XPN> name = FXPNList->GetItem(i);
    if (name->GetNameTypeCode() == "P") return name;
  }
  return nullptr;
}

// Addresses.

TRef<IXADDisplay> TXADDisplay::CreateInterface(const TRef<IHL7XAD>& xad,
                                               TWorkHomeBias workHomeBias) {
  if (!xad) return nullptr;
  return MakeRef<TXADDisplay>(xad, workHomeBias);
}

bool TXADDisplay::IsAustralian() {
  std::string country = FXAD->GetCountry();
  // Without a country the length of the postcode decides: "4000" passes and "SW1A 1AA" does not.
  // The characters are not checked for being digits.
  if (country.empty()) return FXAD->GetPostCode().size() == 4;
  return SameText(country, "au") || SameText(country, "AUS");
}

std::string TXADDisplay::AddressLine(std::int32_t index) {
  // Indexes start at 0. Index 2 is accepted even when the country is hidden and then gives an
  // empty text; other values raise EListError.
  switch (index) {
    case 0:
      return TypeDisplayJoin({FXAD->GetStreetAddress(), FXAD->GetOtherDesignation()});
    case 1:
      return TypeDisplayJoin({FXAD->GetCity(), FXAD->GetState(), FXAD->GetPostCode()});
    case 2:
      return CountryHidden() ? "" : TypeDisplayCountryText(FXAD->GetCountry());
    default:
      throw EListError(Format("Out of range (%d)", {index}));
  }
}

// Has to agree with AddressLine, whose last line, index 2, is the country.
std::int32_t TXADDisplay::LineCount() { return CountryHidden() ? 2 : 3; }

std::int32_t TXADDisplay::AddressCategory() {
  std::string type = FXAD->GetAddressType();
  // The answer is 0 for home, 1 for work and 2 for the rest. An address without a type takes the
  // default type first. "L", "C" and "P" fit both, so the bias decides: "C" gives 0 under biasHome
  // and 1 otherwise, while "BDL" gives 2.
  if (type.empty()) type = FDefaultAddressType;
  bool home = FWorkHomeBias == TWorkHomeBias::biasHome;
  for (const char* shared : {"L", "C", "P"})
    if (SameText(type, shared)) return home ? 0 : 1;
  if (SameText(type, "H") || SameText(type, "M")) return 0;
  if (SameText(type, "B") || SameText(type, "O")) return 1;
  return 2;
}

std::string TXADDisplay::AddressTypeText() {
  // The qualifier is needed: inside the class the plain name would find this member, which takes
  // no argument.
  return halyard::AddressTypeText(FXAD->GetAddressType());
}

std::string TXADDisplay::FullAddress() {
  // The country appears as its code here, without a look-up, and is not subject to CountryHidden.
  return TypeDisplayJoin({FXAD->GetOtherDesignation(), FXAD->GetStreetAddress(),
                          FXAD->GetCity(), FXAD->GetState(), FXAD->GetPostCode(),
                          FXAD->GetCountry(), FXAD->GetOtherGeographicDesignation()});
}

std::string TXADDisplay::OneLineAddress() {
  return TypeDisplayJoin({FXAD->GetStreetAddress(), FXAD->GetOtherDesignation(),
                          FXAD->GetCity(), FXAD->GetPostCode()});
}

std::string TXADDisplay::CityFirstAddress() {
  return TypeDisplayJoin(
      {FXAD->GetCity(), FXAD->GetOtherDesignation(), FXAD->GetStreetAddress()});
}

void TXADDisplay::AddressLines(TStringList& list) {
  std::string other = FXAD->GetOtherDesignation();
  if (!other.empty()) list.Add(other);
  // This line and the city line are added even when empty, so the list grows by at least two.
  // Lines already in the list stay.
  list.Add(FXAD->GetStreetAddress());
  list.Add(FXAD->GetCity() + " " + FXAD->GetState() + " " + FXAD->GetPostCode());
  if (CountryHidden()) return;
  std::string country = FXAD->GetCountry();
  // A missing country or "AU" adds no line; the others are written as their description in
  // capitals.
  if (country.empty() || country == "AU") return;
  list.Add(Utf8UpperCase(TypeDisplayCountryText(country)));
}

std::string TXADDisplay::GetBriefAddressWithHTMLBreak() {
  // Each part is encoded before the join so that "<BR>" itself stays markup. It counts as a part
  // of its own, so it is there even when the street is empty.
  return TypeDisplayJoin({TypeDisplayHTMLEncode(FXAD->GetStreetAddress()), "<BR>",
                          TypeDisplayHTMLEncode(FXAD->GetOtherDesignation()),
                          TypeDisplayHTMLEncode(FXAD->GetCity()),
                          TypeDisplayHTMLEncode(FXAD->GetPostCode())});
}

std::string TXADDisplay::CityAndStreet() {
  return TypeDisplayJoin({FXAD->GetCity(), FXAD->GetStreetAddress()});
}

// The practice name is taken from the other designation, the field that AddressLines puts first.
std::string TXADDisplay::GetPracticeName() { return FXAD->GetOtherDesignation(); }

// Telecommunication entries.

TRef<IXTNDisplay> TXTNDisplay::CreateInterface(const TRef<IHL7XTN>& xtn) {
  if (!xtn) return nullptr;
  return MakeRef<TXTNDisplay>(xtn);
}

std::string TXTNDisplay::LocalNumber() {
  if (IsEmail()) return FXTN->GetEmailAddress();
  std::string number = FXTN->GetPhoneNumber();
  // Without a separate phone number the full number is the whole answer; area code, extension and
  // free text are not added to it.
  if (number.empty()) return FXTN->GetFullNumber();
  std::string area = FXTN->GetAreaCode();
  std::string extension = FXTN->GetExtension();
  // Area code "07" and number "5550100" give "(07) 5550100". The brackets are made only when there
  // is an area code, since "()" would count as a part.
  return TypeDisplayJoin({area.empty() ? std::string() : "(" + area + ")", number,
                          extension.empty() ? std::string() : "Extention " + extension,
                          FXTN->GetAnyText()});
}

std::string TXTNDisplay::EquipmentTypeText() {
  return TypeDisplayCodeOrSelf(kTypeDisplayEquipmentTypes,
                               FXTN->GetTelecommunicationEquipmentType());
}

std::string TXTNDisplay::InternationalNumber() {
  std::string country = FXTN->GetCountryCode();
  // Country code "61" before that number gives "+61 (07) 5550100"; without a country code the text
  // is the same as LocalNumber.
  return TypeDisplayJoin({country.empty() ? std::string() : "+" + country, LocalNumber()});
}

std::string TXTNDisplay::UseCodeText() {
  return TypeDisplayCodeOrSelf(kTypeDisplayUseCodes, FXTN->GetTelecommunicationUseCode());
}

bool TXTNDisplay::IsEmail() {
  std::string equipment = FXTN->GetTelecommunicationEquipmentType();
  // Both codes have to agree: use code "NET" with equipment type "PH" is not e-mail, and
  // LocalNumber then treats the entry as a telephone.
  return SameText(FXTN->GetTelecommunicationUseCode(), "NET") &&
         (SameText(equipment, "Internet") || SameText(equipment, "X.400"));
}

bool TXTNDisplay::IsWorkNumber() {
  return SameText(FXTN->GetTelecommunicationUseCode(), "WPN");
}

TRef<IXTNListDisplay> TXTNListDisplay::CreateInterface(const TRef<IHL7XTNList>& list) {
  if (!list) return nullptr;
  return MakeRef<TXTNListDisplay>(list);
}

TRef<IHL7XTN> TXTNListDisplay::LastMatching(const std::string& useCode,
                                            const std::string& equipmentType) {
  // Searches from the end, so of several matching entries the one listed last wins. An empty
  // argument matches only an empty code and does not stand for any code. Null when nothing
  // matches.
  for (std::int32_t i = FXTNList->GetCount() - 1; i >= 0; --i) {
    TRef<IHL7XTN> entry = FXTNList->GetItem(i);
    if (SameText(entry->GetTelecommunicationUseCode(), useCode) &&
        SameText(entry->GetTelecommunicationEquipmentType(), equipmentType))
      return entry;
  }
  return nullptr;
}

TRef<IHL7XTN> TXTNListDisplay::HomePhone() {
  // A telephone marked as primary residence wins wherever it stands in the list. Failing that, one
  // without a use code is taken, but not one marked with another use such as "WPN".
  TRef<IHL7XTN> found = LastMatching("PRN", "PH");
  return found ? found : LastMatching("", "PH");
}

TRef<IHL7XTN> TXTNListDisplay::Email() { return LastMatching("NET", "Internet"); }
TRef<IHL7XTN> TXTNListDisplay::Beeper() { return LastMatching("BPN", "BP"); }
// Shares the use code "PRN" with HomePhone; the equipment type "CP" is what tells the two apart.
TRef<IHL7XTN> TXTNListDisplay::Mobile() { return LastMatching("PRN", "CP"); }
TRef<IHL7XTN> TXTNListDisplay::WorkPhone() { return LastMatching("WPN", "PH"); }
// Differs from WorkPhone in the equipment type only, so a work entry without one is found by
// neither.
TRef<IHL7XTN> TXTNListDisplay::WorkFax() { return LastMatching("WPN", "FX"); }

}  // namespace halyard
