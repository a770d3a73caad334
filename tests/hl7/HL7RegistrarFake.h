// A stand-in for the client queries subsystem's HL7 registrar: fixed home HDs, a server HD group,
// display names, counters, provider records and look-up tables that a test sets, and the
// registrar's calls (a settable security token, server details and role; log-outs counted),
// installed in the test framework by the fixture below.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/ebHL7RegistrarIntf.h"
#include "hl7/IZDLGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/util/HL7RegistrarCallsIntf.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "support/TestFramework.h"

namespace halyard {

// A staff record reduced to its addresses.
class TFakeSTF : public TebInterfacedObject, public virtual ISTFAddresses {
 public:
  explicit TFakeSTF(TRef<IHL7XADList> addresses) : FAddresses(std::move(addresses)) {}
  TRef<IHL7XADList> GetOffice_Home_Address_List() override { return FAddresses; }

 private:
  TRef<IHL7XADList> FAddresses;
};

class TFakeHL7Registrar : public TebInterfacedObject,
                          public virtual IHL7Registrar,
                          public virtual IHL7RegistrarServices,
                          public virtual ISTFCache,
                          public virtual IHL7TableLookup,
                          public virtual IHL7RegistrarCalls {
 public:
  TFakeHL7Registrar()
      : FAA(MakeRef<TDefaultHD>("HOMEAA", "1.2.36.1", "ISO")),
        FAF(MakeRef<TDefaultHD>("HOMEAF", "", "")),
        FSendingApplication(MakeRef<TDefaultHD>("HALYARD", "", "")) {}

  // ---- the registrar
  TRef<IHL7HD> MyAssigningAuthority() override { return FAA; }
  TRef<IHL7HD> MyAssigningFacility() override { return FAF; }
  TRef<IHL7HD> MySendingApplication() override { return FSendingApplication; }
  bool IsInMyServerHDGroup(const TRef<IHL7HD>& hd) override {
    if (SameHD(hd, FAF)) return true;
    for (const TRef<IHL7HD>& other : FOtherFacilities)
      if (SameHD(hd, other)) return true;
    return false;
  }
  std::string HD_DisplayName(const TRef<IHL7HD>& hd, bool longName) override {
    const std::string key =
        hd->GetNameSpaceID() + "^" + hd->GetUniversalID() + "^" + hd->GetUniversalIDType();
    auto found = FDisplayNames.find(key);
    if (found != FDisplayNames.end()) {
      const std::string& names = found->second;
      const auto bar = names.find('|');
      if (bar == std::string::npos) return names;
      return longName ? names.substr(bar + 1) : names.substr(0, bar);
    }
    return hd->GetNameSpaceID().empty() ? hd->GetUniversalID() : hd->GetNameSpaceID();
  }
  std::string NextControlID() override { return "CTRL" + std::to_string(++FControlID); }
  std::int64_t cdsID() override { return ++FCdsID; }

  // ---- the provider cache
  TRef<IInterface> STFFromProviderNo(const std::string& providerNumber,
                                     const std::string& identifierTypeCode, bool, bool) override {
    FProviderQueries.push_back(providerNumber + "/" + identifierTypeCode);
    auto found = FProviders.find(providerNumber);
    return found == FProviders.end() ? nullptr : found->second;
  }
  bool CompleteXCN(const TRef<IHL7XCN>& xcn, bool persistInputID) override {
    FCompletedXCNs.push_back(xcn->GetIDNumber() + (persistInputID ? "/keep" : "/replace"));
    auto found = FProviderNames.find(xcn->GetIDNumber());
    if (found == FProviderNames.end()) return false;
    xcn->SetFamilyName(found->second.first);
    xcn->SetGivenName(found->second.second);
    return true;
  }

  // ---- the look-up tables
  std::string LookupDescription(const std::string& tableName, const std::string& code) override {
    std::string description;
    return TryLookupDescription(tableName, code, description) ? description : code;
  }
  bool TryLookupDescription(const std::string& tableName, const std::string& code,
                            std::string& description) override {
    if (code.empty()) {
      description.clear();
      return true;
    }
    auto found = FTables.find(tableName + "/" + code);
    if (found == FTables.end()) return false;
    description = found->second;
    return true;
  }

  // ---- the registrar's calls
  TSecurityToken SecurityToken() override {
    FSecurityTokenCalls.fetch_add(1);
    return FSecurityToken;
  }
  void ForgetSecurityToken() override { FTokenForgets.fetch_add(1); }
  void UserHasLoggedOut() override { FLogOuts.fetch_add(1); }
  TRef<IZDL> MyServerZDL() override { return FServerZDL; }
  THL7ServerType ServerType() override { return FServerType; }
  TRef<IHL7HD> MyServerSendingApplication() override { return FServerSendingApplication; }
  void ReReadIdentity() override { FIdentityRereads.fetch_add(1); }

  // What a test sets; the home HDs are replaced whole, as the real registrar does.
  TRef<IHL7HD> FAA;
  TRef<IHL7HD> FAF;
  TRef<IHL7HD> FSendingApplication;
  std::vector<TRef<IHL7HD>> FOtherFacilities;
  // "namespace^universal ID^type" -> "short|long".
  std::map<std::string, std::string> FDisplayNames;
  std::map<std::string, TRef<IInterface>> FProviders;
  // "table/code" -> description.
  std::map<std::string, std::string> FTables;
  std::vector<std::string> FProviderQueries;
  // ID number -> (family name, given name) that CompleteXCN fills in; "<ID>/keep" (or
  // "/replace") for each call.
  std::map<std::string, std::pair<std::string, std::string>> FProviderNames;
  std::vector<std::string> FCompletedXCNs;
  std::atomic<int> FControlID{0};
  std::atomic<std::int64_t> FCdsID{12344};
  TSecurityToken FSecurityToken{"ALL", ""};
  std::atomic<int> FSecurityTokenCalls{0};
  std::atomic<int> FLogOuts{0};
  std::atomic<int> FTokenForgets{0};
  TRef<IZDL> FServerZDL;
  // The application the server names itself as; none until a test sets it.
  TRef<IHL7HD> FServerSendingApplication;
  std::atomic<int> FIdentityRereads{0};
  THL7ServerType FServerType = THL7ServerType::stPractice;
};

// Runs each test inside a test framework whose HL7 registrar is `Registrar`.
class THL7RegistrarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TTestServices services;
    services.HL7Registrar = Registrar;
    StartTestFramework(services);
  }
  void TearDown() override { StopTestFramework(); }

  TRef<TFakeHL7Registrar> Registrar = MakeRef<TFakeHL7Registrar>();
};

}  // namespace halyard
