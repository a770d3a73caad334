// The PID cleaner and its address and phone cleaners.
#include "convert/ebPIDCleaner.h"

#include <memory>
#include <vector>

#include "XML/XMLLite.h"
#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/IPIDGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "util/ebExtendedSoundex.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kCleanNilNode = "aXMLNode must be assigned";
constexpr const char* kCleanNilPID = "aPID must be assigned";
constexpr const char* kCleanNilList = "The list to clean must be assigned";
constexpr const char* kCleanScratchRoot = "ROOT";
constexpr const char* kCleanLegalType = "L";

constexpr const char* kCleanAttrID = "ID";
constexpr const char* kCleanAttrMatchID = "MATCHID";
constexpr const char* kCleanAttrIndicator = "INDICATOR";
constexpr const char* kCleanAttrVote = "VOTE";
constexpr const char* kCleanAttrMatch = "MATCH";
constexpr const char* kCleanAttrFilled = "FILLED";

constexpr const char* kCleanUnique = "UNIQUE";
constexpr int kCleanDeleteVote = 50;

// Every node of the tests node's children, read back as the removal passes need them.
std::vector<TXMLNode*> CleanTestNodes(const TXMLNode& tests) {
  std::vector<TXMLNode*> nodes;
  if (!tests.Nodes()) return nodes;
  for (int index = 0; index < tests.Nodes()->ElementCount(); ++index)
    nodes.push_back(tests.Nodes()->GetElement(index));
  return nodes;
}

int CleanVoteOf(const TXMLNode& node) {
  return StrToIntDef(node.GetAttributeByName(kCleanAttrVote), 0);
}

void AddCleanResult(TXMLNode& parent, const char* text) {
  parent.NodeNew(kCleanResultName)->SetValueAsString(text);
}

// ---------------------------------------------------------------------------------------------
// Address texts

// The ASCII letters and digits, upper-cased.
std::string AddressKeyChars(std::string_view text) {
  return UpperCase(AlphaNumericOnly(text, false, ' '));
}

// "PO" is tried first, so every text whose letters begin with it counts, "Port Road" included;
// the longer forms never decide anything.
bool IsPOBox(std::string_view text) { return UpperCase(ExtractLetters(text)).starts_with("PO"); }

// The components a kept address takes from a deleted repeat where its own are blank.
struct TXADComponent {
  const char* Name;
  std::string (IHL7XAD::*Get)();
  void (IHL7XAD::*Set)(const std::string&);
};

const TXADComponent kXADFillComponents[] = {
    {"STREET", &IHL7XAD::GetStreetAddress, &IHL7XAD::SetStreetAddress},
    {"OTHER_DESIGNATION", &IHL7XAD::GetOtherDesignation, &IHL7XAD::SetOtherDesignation},
    {"CITY", &IHL7XAD::GetCity, &IHL7XAD::SetCity},
    {"STATE", &IHL7XAD::GetState, &IHL7XAD::SetState},
    {"POSTCODE", &IHL7XAD::GetPostCode, &IHL7XAD::SetPostCode},
    {"COUNTRY", &IHL7XAD::GetCountry, &IHL7XAD::SetCountry},
    {"TYPE", &IHL7XAD::GetAddressType, &IHL7XAD::SetAddressType},
    {"OTHER_GEOGRAPHIC_DESIGNATION", &IHL7XAD::GetOtherGeographicDesignation,
     &IHL7XAD::SetOtherGeographicDesignation},
    {"COUNTY", &IHL7XAD::GetCounty, &IHL7XAD::SetCounty},
    {"CENSUS_TRACT", &IHL7XAD::GetCensusTract, &IHL7XAD::SetCensusTract},
};

// Fills the blank components of `kept` from `deleted`, never overwriting a value; the names of
// the components filled, joined by "|".
std::string FillBlankComponents(IHL7XAD& kept, IHL7XAD& deleted) {
  std::string filled;
  for (const TXADComponent& component : kXADFillComponents) {
    if (!Trim((kept.*component.Get)()).empty()) continue;
    const std::string value = (deleted.*component.Get)();
    if (Trim(value).empty()) continue;
    (kept.*component.Set)(value);
    if (!filled.empty()) filled += "|";
    filled += component.Name;
  }
  return filled;
}

TRef<IHL7XAD> WorkingXAD(const TRef<IHL7XAD>& address) {
  TRef<IHL7XAD> copy = MakeRef<TDefaultXAD>();
  AssignXAD(address, copy, THL7Version::hl7v2_3_1);
  return copy;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TPIDCleaner

namespace {

// The caller's node, or a "CLEAN" node owned for the call.
class TCleanRoot {
 public:
  explicit TCleanRoot(TXMLNode* given) : FNode(given) {
    if (!FNode) {
      FOwned = std::make_unique<TXMLNode>(kCleanRootName);
      FNode = FOwned.get();
    }
  }
  TXMLNode* Node() const { return FNode; }

 private:
  std::unique_ptr<TXMLNode> FOwned;
  TXMLNode* FNode;
};

void PrepareCleanPID(const TRef<IPID>& aPID, TXMLNode& root) {
  HALYARD_ASSERT(aPID, kCleanNilPID);
  TRef<IHL7XPN> first = aPID->GetPatient_Name(0);
  if (first->GetNameTypeCode().empty()) first->SetNameTypeCode(kCleanLegalType);
  TRef<IHL7XPN> legal = aPID->GetPatient_Name_List()->GetSpecificItem(TXPNType::xpnLegal);
  root.NodeNew(kCleanPatientName)
      ->SetValueAsString(UpperCase(legal->GetFamilyName()) + "," + legal->GetGivenName());
}

}  // namespace

void TPIDCleaner::CleanPID(const TRef<IPID>& aPID, TXMLNode* aXMLNode) {
  TCleanRoot root(aXMLNode);
  PrepareCleanPID(aPID, *root.Node());
  CreateAddressCleaner()->CleanPID(aPID, root.Node());
  CreatePhoneCleaner()->CleanPID(aPID, root.Node());
}

bool TPIDCleaner::CleanRequired(const TRef<IPID>& aPID, TXMLNode* aXMLNode) {
  TCleanRoot root(aXMLNode);
  PrepareCleanPID(aPID, *root.Node());
  if (CreateAddressCleaner()->CleanRequired(aPID, root.Node())) return true;
  return CreatePhoneCleaner()->CleanRequired(aPID, root.Node());
}

// ---------------------------------------------------------------------------------------------
// TCleanAddressPID

bool TCleanAddressPID::CompareStrings(std::string_view aStr1, std::string_view aStr2) {
  return PhoneticKey(AddressKeyChars(aStr1)) == PhoneticKey(AddressKeyChars(aStr2));
}

std::string TCleanAddressPID::FormatString(std::string_view aStr) {
  std::string formatted;
  const std::string lower = LowerCase(aStr);
  std::size_t start = 0;
  while (start <= lower.size()) {
    std::size_t end = lower.find(' ', start);
    if (end == std::string::npos) end = lower.size();
    if (end > start) {
      if (!formatted.empty()) formatted += ' ';
      formatted += AsciiToUpper(lower[start]);
      formatted.append(lower, start + 1, end - start - 1);
    }
    start = end + 1;
  }
  return formatted;
}

std::string TCleanAddressPID::StripUnitPrefix(std::string_view text) const {
  if (text.empty() || IsPOBox(text) || IsAsciiDigit(text[0])) return std::string(text);
  for (std::size_t index = 0; index < text.size(); ++index)
    if (IsAsciiDigit(text[index])) return std::string(text.substr(index));
  return std::string(text);
}

std::string TCleanAddressPID::NormaliseStreetType(std::string_view text) const {
  if (text.empty()) return "ST";
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    std::string word(text.substr(start, end - start));
    if (FStreetList.IndexOf(UpperCase(Trim(word))) >= 0) word = "ST";
    words.push_back(std::move(word));
    start = end + 1;
  }
  bool hasStreetWord = false;
  for (const std::string& word : words) hasStreetWord = hasStreetWord || SameText(word, "ST");
  if (!hasStreetWord) words.emplace_back("ST");
  std::string joined;
  for (const std::string& word : words) {
    if (!joined.empty()) joined += ' ';
    joined += word;
  }
  return joined;
}

std::string TCleanAddressPID::AddressKey(const TRef<IHL7XAD>& address, int level) const {
  std::string text = NormaliseStreetType(StripUnitPrefix(address->GetStreetAddress()));
  if (level <= 3) text += NormaliseStreetType(StripUnitPrefix(address->GetCity()));
  if (level <= 2) text += address->GetState();
  if (level <= 1) text += address->GetPostCode();
  if (level <= 0) text += address->GetCountry();
  return PhoneticKey(AddressKeyChars(text));
}

bool TCleanAddressPID::CompareAddresses(const TRef<IHL7XAD>& current,
                                        const TRef<IHL7XAD>& earlier, std::string& indicator) {
  FRemoveVote = 0;
  indicator = kCleanUnique;
  for (IHL7XAD* copy : {current.get(), earlier.get()})
    if (copy->GetCountry() == "AU") copy->SetCountry("AUS");

  // The keys of levels 0 to 3, from the most complete down.
  static const std::pair<int, const char*> kKeyLevels[] = {
      {100, "|COUNTRY"}, {90, "|POSTCODE"}, {80, "|STATE"}, {70, "|CITY"}};
  for (int level = 0; level < 4; ++level) {
    if (AddressKey(current, level) != AddressKey(earlier, level)) continue;
    FRemoveVote = kKeyLevels[level].first;
    indicator = std::string("ALPHANUMERIC_CLONE") + kKeyLevels[level].second;
    return true;
  }

  // The clone and merge rules take the components as they stand; the first that holds decides.
  const std::string streetA = current->GetStreetAddress();
  const std::string streetB = earlier->GetStreetAddress();
  const std::string cityA = current->GetCity();
  const std::string cityB = earlier->GetCity();
  const std::string postA = current->GetPostCode();
  const std::string postB = earlier->GetPostCode();
  auto decide = [&](int vote, const char* kind, const char* detail) {
    FRemoveVote = vote;
    indicator = std::string(kind) + detail;
    return true;
  };
  if (CompareStrings(streetA + postA, streetB + postB))
    return decide(70, "CLONE", "|STREET+POSTCODE = STREET+POSTCODE");
  if (CompareStrings(streetA, streetB) && postA.empty() != postB.empty())
    return decide(70, "CLONE", "|STREET+POSTCODE = STREET+BLANKPOSTCODE");
  if (CompareStrings(streetA + cityA, streetB))
    return decide(60, "MERGE", "|STREET+CITY = STREET");
  if (CompareStrings(streetB + cityB, streetA))
    return decide(60, "MERGE", "|STREET = STREET+CITY");
  if (CompareStrings(streetA + cityA, streetB + cityB))
    return decide(70, "MERGE", "|STREET+CITY = STREET+CITY");
  if (CompareStrings(streetA + cityA + current->GetState(), streetB))
    return decide(60, "MERGE", "|STREET+CITY+STATE = STREET");
  if (CompareStrings(streetB + cityB + earlier->GetState(), streetA))
    return decide(60, "MERGE", "|STREET = STREET+CITY+STATE");
  return false;
}

void TCleanAddressPID::EvaluateAddresses(const TRef<IHL7XADList>& list, TXMLNode& tests) {
  FCleanNeeded = false;
  for (int current = 0; current < list->GetCount(); ++current) {
    TRef<IHL7XAD> working = WorkingXAD(list->GetItem(current));
    std::string indicator = kCleanUnique;
    int matchIndex = -1;
    int vote = 0;
    for (int earlier = 0; earlier < current; ++earlier) {
      if (!CompareAddresses(working, WorkingXAD(list->GetItem(earlier)), indicator)) continue;
      FCleanNeeded = true;
      matchIndex = earlier;
      vote = FRemoveVote;
      break;
    }
    TXMLNode* node = tests.NodeNew(kCleanAddressName);
    node->SetValueAsString(AddressKey(working, 0));
    node->AttributeAdd(kCleanAttrID, current);
    node->AttributeAdd(kCleanAttrMatchID, matchIndex);
    node->AttributeAdd(kCleanAttrIndicator, indicator);
    node->AttributeAdd(kCleanAttrVote, vote);
  }
}

// From the last node to the first, so that node and list indexes stay in step. A repeat hands
// its components to the blanks of the address it repeats before it goes: a later, more complete
// address must not take its city or postcode with it.
void TCleanAddressPID::RemoveDuplicateAddresses(const TRef<IHL7XADList>& list,
                                                TXMLNode& tests) {
  const std::vector<TXMLNode*> nodes = CleanTestNodes(tests);
  for (std::size_t position = nodes.size(); position-- > 0;) {
    TXMLNode& node = *nodes[position];
    const int index = static_cast<int>(position);
    if (index >= list->GetCount()) continue;
    if (CleanVoteOf(node) > kCleanDeleteVote) {
      const int kept = StrToIntDef(node.GetAttributeByName(kCleanAttrMatchID), -1);
      if (kept >= 0 && kept < index) {
        // A list may hand out one item object for every index: read the repeat first.
        TRef<IHL7XAD> repeat = WorkingXAD(list->GetItem(index));
        const std::string filled = FillBlankComponents(*list->GetItem(kept), *repeat);
        if (!filled.empty()) node.AttributeAdd(kCleanAttrFilled, filled);
      }
      list->Delete(index);
      continue;
    }
    TRef<IHL7XAD> address = list->GetItem(index);
    address->SetStreetAddress(FormatAddressLine(address->GetStreetAddress()));
    address->SetCity(UpperCase(Trim(address->GetCity())));
    address->SetState(UpperCase(Trim(address->GetState())));
  }
}

TXMLNode* TCleanAddressPID::EvaluateList(TXMLNode* aXMLNode, const TRef<IHL7XADList>& list) {
  HALYARD_ASSERT(aXMLNode, kCleanNilNode);
  TXMLNode* tests = aXMLNode->NodeNew(kCleanAddressTests);
  if (list->GetCount() == 0) {
    AddCleanResult(*aXMLNode, kCleanNoAddresses);
    return nullptr;
  }
  EvaluateAddresses(list, *tests);
  return tests;
}

// Removing repeats tidies the addresses kept and fills their blanks, which can make two of them
// repeat that did not before: the list is evaluated again until nothing repeats, so that the
// next clean finds nothing. Each further round that removes something adds its own tests node
// to the record (when there is one); the last round, which finds nothing, adds none.
void TCleanAddressPID::RemoveUntilUnique(const TRef<IHL7XADList>& list, TXMLNode& firstTests,
                                         TXMLNode* record) {
  RemoveDuplicateAddresses(list, firstTests);
  for (;;) {
    auto tests = std::make_unique<TXMLNode>(kCleanAddressTests);
    EvaluateAddresses(list, *tests);
    if (!FCleanNeeded) return;
    RemoveDuplicateAddresses(list, *tests);
    if (record) record->AddNode(std::move(tests));
  }
}

void TCleanAddressPID::CleanPID(const TRef<IPID>& aPID, TXMLNode* aXMLNode) {
  HALYARD_ASSERT(aPID, kCleanNilPID);
  TRef<IHL7XADList> list = aPID->GetPatient_Address_List();
  TXMLNode* tests = EvaluateList(aXMLNode, list);
  if (tests && FCleanNeeded) RemoveUntilUnique(list, *tests, aXMLNode);
}

bool TCleanAddressPID::CleanRequired(const TRef<IPID>& aPID, TXMLNode* aXMLNode) {
  HALYARD_ASSERT(aPID, kCleanNilPID);
  return EvaluateList(aXMLNode, aPID->GetPatient_Address_List()) && FCleanNeeded;
}

bool TCleanAddressPID::CleanXADlist(const TRef<IHL7XADList>& aXADList) {
  HALYARD_ASSERT(aXADList, kCleanNilList);
  TXMLDoc scratch(kCleanScratchRoot);
  TXMLNode* tests = scratch.Root()->NodeNew(kCleanAddressTests);
  if (aXADList->GetCount() == 0) return false;
  EvaluateAddresses(aXADList, *tests);
  if (!FCleanNeeded) return false;
  RemoveUntilUnique(aXADList, *tests, nullptr);
  return true;
}

// ---------------------------------------------------------------------------------------------
// TCleanPhonePID

namespace {

constexpr const char* kPhoneEmailUse = "NET";
constexpr std::size_t kPhoneKeyDigits = 10;
constexpr std::size_t kPhoneAreaDigits = 2;

bool IsEmailEntry(IHL7XTN& number) {
  return number.GetTelecommunicationUseCode() == kPhoneEmailUse;
}

// No phone number, e-mail address or full-number text: the removal pass deletes such an entry.
bool IsEmptyPhoneEntry(IHL7XTN& number) {
  return Trim(number.GetPhoneNumber()).empty() && Trim(number.GetEmailAddress()).empty() &&
         Trim(number.GetFullNumber()).empty();
}

// A telephone entry without a phone-number component whose full-number text holds digits.
bool IsNumberInFullTextOnly(IHL7XTN& number) {
  return !IsEmailEntry(number) && Trim(number.GetPhoneNumber()).empty() &&
         !DigitsOnly(number.GetFullNumber()).empty();
}

TRef<IHL7XTN> WorkingXTN(const TRef<IHL7XTN>& number) {
  TRef<IHL7XTN> copy = MakeRef<TDefaultXTN>();
  AssignXTN(number, copy);
  return copy;
}

}  // namespace

std::string TCleanPhonePID::LengthCheck(std::string_view aStr) {
  if (aStr.size() > kPhoneKeyDigits) aStr = aStr.substr(aStr.size() - kPhoneKeyDigits);
  if (aStr.size() == kPhoneKeyDigits && aStr[0] != '0') aStr = aStr.substr(kPhoneAreaDigits);
  return std::string(aStr);
}

// Many senders write a number in the full-number text only; such an entry is keyed by that text
// rather than taken as blank. An empty entry keys as blank whatever its other components say: it
// is deleted, and must not take with it a number it seems to contain or to be contained in.
std::string TCleanPhonePID::PhoneKey(const TRef<IHL7XTN>& number) {
  if (IsEmptyPhoneEntry(*number)) return "";
  if (IsEmailEntry(*number)) return XTNToDisplayText(number);
  if (IsNumberInFullTextOnly(*number)) return LengthCheck(DigitsOnly(number->GetFullNumber()));
  return LengthCheck(DigitsOnly(XTNToDisplayText(number)));
}

// The full number alone would also take the number that contains `aStr` when its full-number
// text holds only the shorter form ("98765432" over area code 02 and that number): only an
// entry whose key is `aStr` as well is the contained number.
void TCleanPhonePID::DeleteContainedPhone(const TRef<IHL7XTNList>& xList, std::string_view aStr) {
  for (int index = xList->GetCount(); index-- > 0;) {
    TRef<IHL7XTN> number = xList->GetItem(index);
    if (DigitsOnly(number->GetFullNumber()) == aStr && PhoneKey(number) == aStr)
      xList->Delete(index);
  }
}

// Containment is a rule of digit keys: an e-mail address that is part of another (a@x.org in
// ba@x.org), or digits inside an address, are other entries, and only equal e-mail texts repeat.
bool TCleanPhonePID::ComparePhones(const TRef<IHL7XTN>& current, const TRef<IHL7XTN>& earlier) {
  FRemoveVote = 0;
  FIndicator = kCleanUnique;
  FMatchString.clear();
  const std::string keyA = PhoneKey(current);
  const std::string keyB = PhoneKey(earlier);
  const bool digitKeys = !IsEmailEntry(*current) && !IsEmailEntry(*earlier);
  if (Trim(keyA).empty()) {
    FRemoveVote = 100;
    FIndicator = "BLANK";
  } else if (keyA == keyB) {
    FRemoveVote = 100;
    FIndicator = "CLONE";
  } else if (digitKeys && !keyB.empty() && keyA.find(keyB) != std::string::npos) {
    FRemoveVote = -1;
    FIndicator = "CONTAIN";
    FMatchString = keyB;
  } else if (digitKeys && keyB.find(keyA) != std::string::npos) {
    FRemoveVote = 100;
    FIndicator = "CONTAINED";
    FMatchString = keyB;
  } else {
    return false;
  }
  return true;
}

void TCleanPhonePID::EvaluatePhones(const TRef<IHL7XTNList>& list, TXMLNode& tests) {
  FRemoveVote = 0;
  FCleanNeeded = false;
  FIndicator = kCleanUnique;
  std::vector<TXMLNode*> written;
  for (int current = 0; current < list->GetCount(); ++current) {
    TRef<IHL7XTN> number = list->GetItem(current);
    TRef<IHL7XTN> working = WorkingXTN(number);
    // The list may hand out one field object refilled by each GetItem: after the comparisons
    // below `number` would hold the last earlier entry.
    const std::string digits = DigitsOnly(number->GetFullNumber());
    int matchIndex = -1;
    for (int earlier = 0; earlier < current; ++earlier) {
      if (!ComparePhones(working, WorkingXTN(list->GetItem(earlier)))) continue;
      matchIndex = earlier;
      FCleanNeeded = true;
      if (FIndicator == "CLONE") break;
      if (FIndicator == "CONTAIN") {
        written[static_cast<std::size_t>(earlier)]->SetAttributeByName(kCleanAttrIndicator,
                                                                       "CONTAINED");
        written[static_cast<std::size_t>(earlier)]->SetAttributeByName(kCleanAttrVote, "100");
      }
    }
    TXMLNode* node = tests.NodeNew(kCleanPhoneName);
    node->SetValueAsString(digits);
    node->AttributeAdd(kCleanAttrID, current);
    node->AttributeAdd(kCleanAttrMatchID, matchIndex);
    node->AttributeAdd(kCleanAttrIndicator, FIndicator);
    node->AttributeAdd(kCleanAttrVote, FRemoveVote);
    node->AttributeAdd(kCleanAttrMatch, FMatchString);
    written.push_back(node);
  }
}

void TCleanPhonePID::RemoveDuplicatePhones(const TRef<IHL7XTNList>& list, TXMLNode& tests) {
  const std::vector<TXMLNode*> nodes = CleanTestNodes(tests);
  for (std::size_t position = nodes.size(); position-- > 0;) {
    const int index = static_cast<int>(position);
    if (index >= list->GetCount()) continue;
    const bool empty = IsEmptyPhoneEntry(*list->GetItem(index));
    if (CleanVoteOf(*nodes[position]) > kCleanDeleteVote || empty) list->Delete(index);
  }
  for (std::size_t position = nodes.size(); position-- > 0;)
    if (nodes[position]->GetAttributeByName(kCleanAttrIndicator) == "CONTAIN")
      DeleteContainedPhone(list, nodes[position]->GetAttributeByName(kCleanAttrMatch));
}

void TCleanPhonePID::ReformatPhones(const TRef<IHL7XTNList>& list) {
  for (int index = 0; index < list->GetCount(); ++index) {
    TRef<IHL7XTN> number = list->GetItem(index);
    const std::string phone = number->GetPhoneNumber();
    if (phone.size() == kPhoneKeyDigits) {
      number->SetAreaCode(phone.substr(0, kPhoneAreaDigits));
      number->SetPhoneNumber(phone.substr(kPhoneAreaDigits));
    }
    // A number held in the full-number text only keeps that text, as does an entry whose
    // components give no text at all.
    if (IsNumberInFullTextOnly(*number)) continue;
    const std::string display = XTNToDisplayText(number);
    if (!display.empty() || number->GetFullNumber().empty()) number->SetFullNumber(display);
  }
}

// A round that deletes entries can leave a list in which the next round deletes more (a number
// contained in one that has just gone, a full number rewritten): rounds run until one deletes
// nothing, so that the next clean changes nothing. Each further round that deletes something
// adds its own tests node to the record (when there is one).
void TCleanPhonePID::CleanList(const TRef<IHL7XTNList>& list, TXMLNode& tests, TXMLNode* record) {
  int count = list->GetCount();
  EvaluatePhones(list, tests);
  RemoveDuplicatePhones(list, tests);
  ReformatPhones(list);
  while (list->GetCount() < count && list->GetCount() > 0) {
    count = list->GetCount();
    auto further = std::make_unique<TXMLNode>(tests.Name());
    EvaluatePhones(list, *further);
    RemoveDuplicatePhones(list, *further);
    ReformatPhones(list);
    if (record && list->GetCount() < count) record->AddNode(std::move(further));
  }
}

void TCleanPhonePID::CleanPID(const TRef<IPID>& aPID, TXMLNode* aXMLNode) {
  HALYARD_ASSERT(aXMLNode, kCleanNilNode);
  HALYARD_ASSERT(aPID, kCleanNilPID);
  TRef<IHL7XTNList> home = aPID->GetPhone_Number_Home_List();
  TRef<IHL7XTNList> work = aPID->GetPhone_Number_Business_List();
  if (home->GetCount() > 0) CleanList(home, *aXMLNode->NodeNew(kCleanHomePhoneTests), aXMLNode);
  if (work->GetCount() > 0) CleanList(work, *aXMLNode->NodeNew(kCleanWorkPhoneTests), aXMLNode);
  if (home->GetCount() == 0 && work->GetCount() == 0) AddCleanResult(*aXMLNode, kCleanNoPhones);
}

bool TCleanPhonePID::CleanRequired(const TRef<IPID>& aPID, TXMLNode* aXMLNode) {
  HALYARD_ASSERT(aXMLNode, kCleanNilNode);
  HALYARD_ASSERT(aPID, kCleanNilPID);
  TRef<IHL7XTNList> home = aPID->GetPhone_Number_Home_List();
  TRef<IHL7XTNList> work = aPID->GetPhone_Number_Business_List();
  bool needed = false;
  if (home->GetCount() > 0) {
    EvaluatePhones(home, *aXMLNode->NodeNew(kCleanHomePhoneTests));
    needed = FCleanNeeded;
  }
  if (work->GetCount() > 0 && !needed) {
    EvaluatePhones(work, *aXMLNode->NodeNew(kCleanWorkPhoneTests));
    needed = FCleanNeeded;
  }
  if (home->GetCount() == 0 && work->GetCount() == 0) AddCleanResult(*aXMLNode, kCleanNoPhones);
  return needed;
}

bool TCleanPhonePID::CleanXTNList(const TRef<IHL7XTNList>& aList) {
  HALYARD_ASSERT(aList, kCleanNilList);
  if (aList->GetCount() == 0) return false;
  TXMLDoc scratch(kCleanScratchRoot);
  CleanList(aList, *scratch.Root()->NodeNew(kCleanPhoneName), nullptr);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Factories

TRef<ICleanPID> CreatePIDCleaner() { return MakeRef<TPIDCleaner>(); }
TRef<ICleanAddressPID> CreateAddressCleaner() { return MakeRef<TCleanAddressPID>(); }
TRef<ICleanPhonePID> CreatePhoneCleaner() { return MakeRef<TCleanPhonePID>(); }

}  // namespace halyard
