// Directory answers of any shape: random entries, attribute names and byte values come back from
// the in-memory directory in the client library's place and go through the search, the
// certificate and CRL steps, the CRL list, the display name, LDIF and writes by difference.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Ldap/LdapObjects.h"
#include "Ldap/hicLdapUtils.h"
#include "core/StrCase.h"
#include "core/Utf8.h"
#include "wlt/wltCertStorage.h"
#include "../tests/Ldap/FakeLdapApi.h"

namespace {

using namespace halyard;

// TakeName draws an index from 0 to 11 for this table, so a change in the number of names must
// change that bound too, or the draw reads past the end or misses the last names.
const char* const kNames[] = {"userCertificate;binary",
                              "userCertificate",
                              "authorityRevocationList",
                              "authorityRevocationList;binary",
                              "certificateRevocationList",
                              "certificateRevocationList;binary",
                              "cn",
                              "sn",
                              "ou",
                              "objectclass",
                              "createTimestamp",
                              "DN"};

// Nothing stops a name from being drawn twice, so one entry can be given the same attribute more
// than once.
std::string TakeName(FuzzedDataProvider& input) {
  if (input.ConsumeBool()) return kNames[input.ConsumeIntegralInRange<std::size_t>(0, 11)];
  return fuzz::TakeText(input, 24);
}

// CheckDifference skips these names in whatever case they are written, so a difference may leave
// them unlike the target.
bool IsOperationalName(const std::string& name) {
  for (const char* n : {"creatorsName", "modifiersName", "createTimestamp", "modifyTimestamp"}) {
    if (SameText(n, name)) return true;
  }
  return false;
}

// After the difference is applied, every ordinary attribute holds the same values as the target,
// without regard to case or order.
void CheckDifference(const ldapEntry& a, const ldapEntry& b) {
  ldapEntry applied(a);
  LdapApplyModifications(applied, LdapDifference(a, b));
  // Both directions are needed. With cn "x" in a and "y" in b, a leftover "x" is caught on the
  // first pass and a missing "y" on the second. The cast gives both list elements one pointer
  // type, without which the loop does not compile.
  for (const ldapEntry* e : {static_cast<const ldapEntry*>(&applied), &b}) {
    const ldapEntry* other = e == &b ? &applied : &b;
    for (int i = 0; i < e->AttributeCount(); ++i) {
      const ldapAttribute& attribute = e->Attributes(i);
      if (IsOperationalName(attribute.Name())) continue;
      for (const std::string& v : attribute.ValueList()) {
        if (!other->GetExists(attribute.Name(), v)) __builtin_trap();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // Declared before the connection, so it is destroyed after it.
  TFakeLdapApi api;
  const int entries = input.ConsumeIntegralInRange(0, 6);
  for (int e = 0; e < entries; ++e) {
    TFakeEntry entry{fuzz::TakeText(input, 64), {}};
    const int attributes = input.ConsumeIntegralInRange(0, 6);
    for (int a = 0; a < attributes; ++a) {
      std::vector<std::string> values;
      const int count = input.ConsumeIntegralInRange(0, 4);
      for (int v = 0; v < count; ++v) values.push_back(fuzz::TakeText(input, 600));
      // The values are drawn before the name. Changing the order of draws changes what a saved
      // input stands for.
      entry.Attributes.emplace_back(TakeName(input), std::move(values));
    }
    api.Entries.push_back(std::move(entry));
  }
  // Half of the choices force code 0, so that the steps after the search often have entries to
  // work on.
  api.SearchCode = input.ConsumeBool() ? 0 : input.ConsumeIntegralInRange(-20, 130);
  ldapConnection connection;
  connection.Open("fuzz.test", "", "", 389);
  ldapentryList results;
  fuzz::Guarded([&] { connection.Search(results, "", "(cn=*)", "sub"); });
  // Checked after a failed search too: nothing the directory counts as live may remain on an error
  // path.
  if (api.Live() != 0) __builtin_trap();
  TRef<IwltCertStorage> store = MakeRef<TwltInternalMemoryCertStorage>();
  TCRLList crls;
  for (int i = 0; i < results.Count(); ++i) {
    const ldapEntry& entry = *results.GetEntry(i);
    fuzz::Guarded([&] { THicLdap::GetCertificatesForEntry(entry, store.get()); });
    fuzz::Guarded([&] { THicLdap::GetCRLsForEntry(entry, crls); });
    // Called outside Guarded, so an exception raised here ends the run as a crash.
    entry.NiceName();
    ldapEntry reread;
    fuzz::Guarded([&] { reread.SetAsLDIF(entry.AsLDIF()); });
    // Neighbours are compared: three entries give the pairs 0 to 1 and 1 to 2.
    if (i > 0) CheckDifference(*results.GetEntry(i - 1), entry);
  }
  for (int i = 0; i < crls.Count(); ++i) {
    if (crls.AsBytes(i).empty()) __builtin_trap();
  }
  ldapentryList filtered;
  // Separate declarators fix the order of the two draws, which call arguments would leave open.
  const std::string surname = fuzz::TakeText(input, 16), pki = fuzz::TakeText(input, 8);
  fuzz::Guarded([&] { THicLdap::FilterList(results, filtered, surname, "", "", pki); });
  if (filtered.Count() > results.Count()) __builtin_trap();
  return 0;
}
