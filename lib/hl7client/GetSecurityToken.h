// The remote call "Security_Token" (query tag "LOGIN"): the user list and encoded user level of
// the logged-in user, and in a second row the practice identity the server assigns.
#pragma once

#include "hl7/util/HL7SecurityToken.h"

namespace halyard {

inline constexpr const char* kSecurityTokenProcedure = "Security_Token";
inline constexpr const char* kSecurityTokenQueryTag = "LOGIN";

class TGetSecurityToken {
 public:
  // Runs the call on this thread; false when it failed (the failure is logged). A second row
  // switches the registrar's identity re-reading off and writes the server's sending
  // application, the assigning facility (columns 0 to 2, when column 0 is not empty) and the
  // assigning authority (columns 3 to 5, when column 3 is not empty).
  bool ExecuteInCallingThread();
  const TSecurityToken& SecurityToken() const { return FSecurityToken; }

 private:
  TSecurityToken FSecurityToken;
};

}  // namespace halyard
