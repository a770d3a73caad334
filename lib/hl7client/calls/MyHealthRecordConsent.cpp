#include "hl7client/calls/MyHealthRecordConsent.h"

#include <vector>

#include "connection/RemoteProcedure.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/model/HL7RDTIntf.h"

namespace halyard {

namespace mhr_consent {

// The observation the server keeps the consent under.
constexpr const char* kConsentIdentifier = "QD_Permission_upload_to_MHR";
constexpr const char* kConsentText = "Upload documents to My Health Record";
constexpr const char* kConsentCodingScheme = "QD";

TExtendedBoolean Ask(const std::string& server, std::vector<TStoredProcedureParam> params) {
  params.push_back(TStoredProcedureParam::Text("IDENTIFIER", kConsentIdentifier));
  params.push_back(TStoredProcedureParam::Text("TEXT", kConsentText));
  params.push_back(TStoredProcedureParam::Text("CODING_SCHEME", kConsentCodingScheme));
  try {
    const TStoredProcedureResult result = StoredProcedureClient()->Execute(
        THL7MessageType::mtORU_W, server, "", kConsentQueryName, kConsentMethodName, params);
    if (result.Rows.empty() || !result.Rows.front()) return ebUnknown;
    const std::string answer = result.Rows.front()->GetField_Value(0);
    if (answer == "Yes") return ebTrue;
    if (answer == "No") return ebFalse;
  } catch (const Exception& e) {
    if (const TRef<IebLog> log = FrameworkLog()) log->SendException(e, kConsentLookupFailed, false);
  }
  return ebUnknown;
}

}  // namespace mhr_consent

TExtendedBoolean TMyHealthRecordConsentRetriever::RetrieveByID(std::int32_t pidKey) {
  return mhr_consent::Ask(ServerName, {TStoredProcedureParam::Text("BYID", "True"),
                                       TStoredProcedureParam::Text("PIDKEY", IntToStr(pidKey))});
}

TExtendedBoolean TMyHealthRecordConsentRetriever::RetrieveByName(const std::string& givenName,
                                                                 const std::string& familyName,
                                                                 const std::string& dateOfBirth) {
  return mhr_consent::Ask(ServerName, {TStoredProcedureParam::Text("BYID", "False"),
                                       TStoredProcedureParam::Text("FAMILYNAME", familyName),
                                       TStoredProcedureParam::Text("GIVENNAME", givenName),
                                       TStoredProcedureParam::Text("DOB", dateOfBirth)});
}

}  // namespace halyard
