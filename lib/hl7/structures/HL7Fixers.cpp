// Name and provider clean-ups, and the two strip sets that the start-up procedure reads from
// the settings.
#include "hl7/structures/HL7Fixers.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebHL7RegistrarIntf.h"
#include "core/ebStorageIntf.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/types/HL7Validators.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kUnitName = "HL7FIXERS";
constexpr int kStartupPriority = 100;
constexpr const char* kNoProviderNumber = "99999999";
constexpr int kProviderNumberLength = 8;

constexpr std::array<const char*, 13> kNamePrefixes = {
    "", "Mr", "Miss", "Ms", "Mrs", "Dr", "Prof", "Master", "Assoc Prof", "Rev", "Br", "Sr", "Sir"};

struct TPrefixAlias {
  const char* Key;
  const char* Prefix;
};

// Spellings of the titles, keyed by their letters.
constexpr std::array<TPrefixAlias, 19> kPrefixAliases = {{{"", ""},
                                                          {"MR", "Mr"},
                                                          {"MISTER", "Mr"},
                                                          {"MISS", "Miss"},
                                                          {"MS", "Ms"},
                                                          {"MRS", "Mrs"},
                                                          {"DR", "Dr"},
                                                          {"DOCTOR", "Dr"},
                                                          {"DOC", "Dr"},
                                                          {"PROF", "Prof"},
                                                          {"PROFESSOR", "Prof"},
                                                          {"MSTR", "Master"},
                                                          {"MASTER", "Master"},
                                                          {"ASSOCPROF", "Assoc Prof"},
                                                          {"REV", "Rev"},
                                                          {"REVEREND", "Rev"},
                                                          {"BR", "Br"},
                                                          {"SR", "Sr"},
                                                          {"SIR", "Sir"}}};

// The letters A, B, C, D, L, M, P, S, T and U that a name type may start with.
bool IsAcceptedNameType(const std::string& nameType) {
  return !nameType.empty() && std::string_view("ABCDLMPSTU").find(nameType[0]) != std::string_view::npos;
}

// ---------------------------------------------------------------------------------------------
// Strip sets: written whole by the start-up procedure, read from any thread.

struct TStripSets {
  std::string XPN;
  std::string XCN;
};

std::atomic<std::shared_ptr<const TStripSets>>& StripSets() {
  static std::atomic<std::shared_ptr<const TStripSets>> sets{
      std::make_shared<const TStripSets>(TStripSets{kDefaultNameStripChars, kDefaultNameStripChars})};
  return sets;
}

std::shared_ptr<const TStripSets> CurrentStripSets() { return StripSets().load(); }

// The name type a fixed name ends with.
std::string FixedNameType(const std::string& nameType, const std::string& defaultNameType) {
  return IsAcceptedNameType(nameType) ? nameType : defaultNameType;
}

// The provider cache when the registrar serves one; null otherwise.
TRef<ISTFCache> InstalledSTFCache() { return Supports<ISTFCache>(HL7Registrar()); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Prefixes

void AddNamePrefixes(TStringList& prefixes) {
  for (const char* prefix : kNamePrefixes) prefixes.Add(prefix);
}

std::string FixNamePrefix(const std::string& prefix) {
  std::string letters;
  for (char c : prefix)
    if (IsAsciiLetter(c)) letters += AsciiToUpper(c);
  for (const TPrefixAlias& alias : kPrefixAliases)
    if (SameText(letters, alias.Key)) return alias.Prefix;
  return {};
}

// ---------------------------------------------------------------------------------------------
// Names

void FixXPN(const TRef<IHL7XPN>& xpn, const std::string& defaultNameType) {
  HALYARD_ASSERT(xpn, "Assertion failure");
  if (xpn->GetFamilyName().empty() && xpn->GetGivenName().empty()) return;
  HALYARD_ASSERT(!defaultNameType.empty(), "Assertion failure");
  const std::string stripChars = CurrentStripSets()->XPN;
  xpn->SetFamilyName(UpperCase(StripChars(Trim(xpn->GetFamilyName()), stripChars)));
  xpn->SetGivenName(ProperCase(StripChars(Trim(xpn->GetGivenName()), stripChars)));
  xpn->SetMiddleName(ProperCase(StripChars(Trim(xpn->GetMiddleName()), stripChars)));
  xpn->SetPrefix(FixNamePrefix(Trim(xpn->GetPrefix())));
  xpn->SetDegree(UpperCase(Trim(xpn->GetDegree())));
  xpn->SetNameTypeCode(FixedNameType(xpn->GetNameTypeCode(), defaultNameType));
}

void FixXCN(const TRef<IHL7XCN>& xcn, const std::string& defaultNameType, bool completeFromCache,
            bool useDefaultID, bool upperCase) {
  HALYARD_ASSERT(xcn && !defaultNameType.empty(), "Assertion failure");
  if (xcn->GetIDNumber().empty() && xcn->GetFamilyName().empty() && xcn->GetGivenName().empty())
    return;

  bool valid = false;
  const std::string idNumber = FixProviderNumber(xcn->GetIDNumber(), valid, useDefaultID);
  xcn->SetIDNumber(idNumber);

  std::uint8_t kind = 0;
  if (ClassifyProviderIdentifier(idNumber, kind)) {
    xcn->SetIdentifierTypeCode(kProviderIdentifierTypeCode);
    xcn->SetIdentifierCheckDigit("");
    if (completeFromCache && xcn->GetFamilyName().empty() && xcn->GetGivenName().empty()) {
      if (TRef<ISTFCache> cache = InstalledSTFCache()) cache->CompleteXCN(xcn, true);
    }
  }

  const std::string stripChars = CurrentStripSets()->XCN;
  auto caseOf = [upperCase](const std::string& text) {
    return upperCase ? UpperCase(text) : text;
  };
  xcn->SetFamilyName(caseOf(StripChars(xcn->GetFamilyName(), stripChars)));
  xcn->SetGivenName(caseOf(StripChars(xcn->GetGivenName(), stripChars)));
  xcn->SetMiddleName(caseOf(StripChars(xcn->GetMiddleName(), stripChars)));
  xcn->SetPrefix(caseOf(FixNamePrefix(xcn->GetPrefix())));
  xcn->SetDegree(caseOf(xcn->GetDegree()));
  xcn->SetNameTypeCode(FixedNameType(xcn->GetNameTypeCode(), defaultNameType));

  if (kind == 1) {
    TRef<IHL7HD> authority = xcn->GetAssigningAuthority();
    authority->SetNameSpaceID(kAuthorityAUSHICPR);
    authority->SetUniversalID("");
    authority->SetUniversalIDType("");
  } else if (kind == 2) {
    AssignHD(HL7RegistrarServices()->MyAssigningAuthority(), xcn->GetAssigningAuthority(),
             THL7Version::hl7v_unknown);
  }
}

// ---------------------------------------------------------------------------------------------
// Provider identifiers

std::string FixProviderNumber(const std::string& identifier, bool& valid, bool useDefault) {
  const std::string number = UpperCase(Trim(identifier));
  valid = IsValidProviderNumber(number);
  const std::string padded = PadLeft(number, kProviderNumberLength, '0');
  if (!number.empty() && padded != kPlaceholderProviderNumber && number != kNoProviderNumber)
    return valid ? padded : number;
  valid = false;
  return useDefault ? kPlaceholderProviderNumber : "";
}

std::string FixProviderID(const std::string& identifier) {
  if (IsValidQuandrelID(identifier, true)) return ExpandQuandrelID(identifier);
  if (IsValidProviderNumber(identifier)) {
    bool valid = false;
    return FixProviderNumber(identifier, valid, true);
  }
  return identifier;
}

// ---------------------------------------------------------------------------------------------
// Settings

std::string XPNStripChars() { return CurrentStripSets()->XPN; }

std::string XCNStripChars() { return CurrentStripSets()->XCN; }

void ReadHL7FixersSettings() {
  TRef<IFramework> framework = Framework();
  TRef<IebStorage> storage = framework->GlobalStorage();
  if (!storage) return;
  std::string keepInXPN;
  std::string keepInXCN;
  {
    TSyncBracket bracket(framework->StorageSync(), false);
    keepInXPN = storage->ReadString(kHL7FixersSection, kXPNDontStripCharsKey, "");
    keepInXCN = storage->ReadString(kHL7FixersSection, kXCNDontStripCharsKey, "");
  }
  StripSets().store(std::make_shared<const TStripSets>(
      TStripSets{StripChars(kDefaultNameStripChars, keepInXPN),
                 StripChars(kDefaultNameStripChars, keepInXCN)}));
}

void RegisterHL7Fixers() {
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
    if (proc.UnitName == kUnitName) return;
  try {
    FrameworkReg().RegisterStartupShutDownProcedure(kStartupPriority, kUnitName,
                                                    ReadHL7FixersSettings, nullptr);
  } catch (const EFrameworkAlreadyRunning&) {
    // Registered too late for this run: the default sets hold until the next start.
  }
}

}  // namespace halyard
