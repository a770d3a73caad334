// The local key ring as the forms and the directory refresh use it: the PKI component installs
// its factory here, so code below it can make one without knowing the component.
#pragma once

#include <functional>

#include "PKI/IPKIKeys.h"

namespace halyard {

inline constexpr const char* kNoLocalPKIKeys = "No PKI component is installed";

using TLocalPKIKeysFactory = std::function<TRef<IPKIKeys>()>;
// Installs the factory; null removes it.
void SetLocalPKIKeysFactory(TLocalPKIKeysFactory factory);
// A new local key-ring object. Raises Exception "No PKI component is installed" without a
// factory.
TRef<IPKIKeys> CreateLocalPKIKeys();

}  // namespace halyard
