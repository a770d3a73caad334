/*
 * Sorts typed text by its form alone, without the server; only the look-up by number goes through
 * the cache and may raise.
 */
#include "hl7client/caches/TypedProvider.h"

#include "core/CharClass.h"
#include "core/SysUtils.h"
#include "hl7/ISTFGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"

namespace halyard {

std::string TypedProviderNumber(const std::string& typed) {
  const std::string number = Trim(typed);
  if (number.empty()) return {};
  bool digit = false;
  for (const char c : number) {
    // An inner blank or a "^" ends it here: "12 34" and "123^Smith" both give "".
    if (!IsAsciiAlnum(c)) return {};
    digit = digit || IsAsciiDigit(c);
  }
  // "Smith" has no digit and gives ""; " 12a4 " gives "12a4".
  return digit ? number : std::string();
}

TRef<IHL7XCN> ProviderInHL7Form(const std::string& typed) {
  TRef<IHL7XCN> provider = TextToXCN(Trim(typed));
  return provider && IsValidXCN(provider) ? provider : nullptr;
}

TRef<IHL7XCN> StaffProviderByNumber(const std::string& number) {
  // The final false lets a server failure through instead of turning it into null; the cache
  // ignores the two arguments before it.
  const TRef<ISTF> stf = Supports<ISTF>(HL7STFCache()->STFFromProviderNo(number, "", true, false));
  if (!stf) return nullptr;
  TRef<IHL7XCN> provider = TDefaultXCN::CloneXCN(stf->GetAsXCN());
  // Null can also mean a record was found but gives no valid XCN.
  return provider && IsValidXCN(provider) ? provider : nullptr;
}

}  // namespace halyard
