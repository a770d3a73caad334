// The read-only view of a security object that other code is handed: what the user may do, who
// the user acts as, and the user's name and level.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"
#include "ebobj/ebUserLevel.h"

namespace halyard {

class IHL7CE;
class IHL7XCN;
class IHL7XCNList;

class IHL7Security : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{9E47B6F4-8E51-4DEE-AF85-3F7D74FEFCF9}";

#define HL7_PERMISSION(Bit, Value, Key, Caption, Description, Query, Wrapped) \
  HL7_SECURITY_QUERY_##Wrapped(Query)
#define HL7_SECURITY_QUERY_yes(Query) virtual bool Query() = 0;
#define HL7_SECURITY_QUERY_no(Query)
#include "security/HL7Permissions.def"
#undef HL7_SECURITY_QUERY_no
#undef HL7_SECURITY_QUERY_yes
#undef HL7_PERMISSION

  // The identities taken from the last server token (the list itself).
  virtual TRef<IHL7XCNList> AllValidusers() = 0;
  virtual bool isNonMedicalUser() = 0;
  virtual TUserLevel UserLevel() = 0;
  virtual std::string UserName() = 0;
  virtual bool HasPermissionToSendReportType(const TRef<IHL7CE>& universalServiceID) = 0;
  // The identity the user acts as.
  virtual TRef<IHL7XCN> UserXCN() = 0;
  virtual void ReadXCNValues(const std::string& userName) = 0;
};

// The common name of the user's certificate from the PKI certificate authority.
class IHL7Security_PKICAUser : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{2112C4A9-C605-4C4B-BB64-B88D2519D2C3}";
  virtual std::string PKICAUserCommonName() = 0;
};

}  // namespace halyard
