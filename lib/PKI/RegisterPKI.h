// The one registration of lib/PKI.
#pragma once

namespace halyard {

// Registers the library's exception table and installs the PKI as the transport's certificate
// source; safe to call more than once. Called by main and the
// library's tests.
void RegisterPKI();

}  // namespace halyard
