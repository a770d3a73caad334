// Text typed into a provider field (the main window's "Referral to", a provider row of the health
// record): a provider in HL7 form, a provider number alone, which the staff server is asked for,
// or text to search for.
#pragma once

#include <string>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

inline constexpr const char* kNoProviderWithNumber = "No provider with number %s";

// Typed text that is a provider number alone (letters and digits, at least one digit, nothing
// else but the blanks around it): the number, to be looked up; "" for any other text (a name to
// search for, a provider in HL7 form).
std::string TypedProviderNumber(const std::string& typed);
// The provider typed text names in HL7 form ("ID^Family^Given"); null when it names none.
TRef<IHL7XCN> ProviderInHL7Form(const std::string& typed);
// The provider the staff server knows by `number`, whatever the number's check character says (a
// number the server knows is a provider of the network), through the provider cache; null when
// it knows none. A failing server raises.
TRef<IHL7XCN> StaffProviderByNumber(const std::string& number);

}  // namespace halyard
