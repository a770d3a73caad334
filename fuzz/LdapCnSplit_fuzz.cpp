// Directory CNs of any bytes through the split and the name search's client-side filter:
// the split either refuses the CN or gives parts that hold together, and a criterion always
// matches the text it was taken from.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "Ldap/hicLdapUtils.h"
#include "core/Utf8.h"
#include "util/ebRegEx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  FuzzedDataProvider input(data, size);
  const std::string cn = fuzz::TakeText(input, 200);
  std::string surname, firstname, initial, pki;
  bool refused = false;
  try {
    THicLdap::ExtractName(cn, surname, firstname, initial, pki);
  } catch (const Exception& e) {
    if (e.Message() != kInvalidCNString) __builtin_trap();
    refused = true;
  }
  if (!refused) {
    for (char c : pki) {
      if (c < '0' || c > '9') __builtin_trap();
    }
    if (!cn.empty() && cn.back() != ' ' && (cn.back() < '0' || cn.back() > '9') && surname != cn) {
      __builtin_trap();
    }
  }
  // A literal pattern matches its own text, wherever regular-expression characters stand in it.
  const std::string criterion = fuzz::TakeText(input, 64);
  const unsigned options = roCaseless | (Utf8IsValid(criterion) ? roUTF : roNone);
  TRegEx literal("^" + RegExLiteral(criterion), options);
  if (!literal.IsMatch(criterion + "tail")) __builtin_trap();

  ldapentryList source, filtered;
  source.NewEntry("uid=x")->Add("cn", cn);
  fuzz::Guarded([&] { THicLdap::FilterList(source, filtered, criterion, "", "", criterion); });
  return 0;
}
