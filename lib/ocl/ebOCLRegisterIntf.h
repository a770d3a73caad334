// GELLO classes from native slot tables: getters and setters become properties, operator
// methods take the rule language's names, "_COLLECTOP_" marks collection operations, and each
// member keeps its slot.
#pragma once

#include <string>

#include "rtti/native/NativeInterface.h"

namespace halyard {

class TRTTIInstanceFactory;

// While the text is not empty and begins and ends with "_", drops its first and last character.
std::string StripUnderscorePairs(std::string text);
// The rule-language name of an operator method ("_EQ_" gives "="), or empty.
std::string OCLOperatorName(std::string_view method);
// The implementing class of wrapped native interfaces (the native-wrapper value registers it).
void SetOCLNativeWrapperFactory(const TRTTIInstanceFactory* factory);
const TRTTIInstanceFactory* OCLNativeWrapperFactory();

}  // namespace halyard
