// The patient's recorded consent to the upload of results to My Health Record, asked of the
// home server: a stored-procedure query by the patient's key or by name and date of birth.
#pragma once

#include <cstdint>
#include <string>

#include "core/ExtendedBoolean.h"

namespace halyard {

// The server's interface and the method of it that answers the latest coded observation.
inline constexpr const char* kConsentQueryName = "RESULTS";
inline constexpr const char* kConsentMethodName = "RetrieveLatestOBXWithCE";
inline constexpr const char* kConsentLookupFailed =
    "Unable to determine MyHealthRecord consent for patient.";

class TMyHealthRecordConsentRetriever {
 public:
  // The answer of the first reply row: "Yes" true, "No" false, anything else unknown. A failed
  // call is logged and answers unknown.
  TExtendedBoolean RetrieveByID(std::int32_t pidKey);
  TExtendedBoolean RetrieveByName(const std::string& givenName, const std::string& familyName,
                                  const std::string& dateOfBirth);

  // The server connection asked ("DEFAULT" unless a test says otherwise).
  std::string ServerName = "DEFAULT";
};

}  // namespace halyard
