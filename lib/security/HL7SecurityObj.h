// The security context a message is sent or processed under: who acts (a user name and the
// provider identities the user may act as), with which rights, with which kind of encipherment,
// for which routing target, and the user-list token the messaging server hands out.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "core/ebInterfaceBase.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/util/HL7SecurityToken.h"
#include "security/HL7Permissions.h"
#include "security/HL7SecurityIntf.h"
#include "util/ebEncryptionTypes.h"

namespace halyard {

class IZDL;

inline constexpr const char* kAllUsersToken = "ALL";
inline constexpr const char* kNoUserSpecified = "No user specified";
inline constexpr const char* kMustPassAllOrValidUsers =
    "Must pass ALL or valid Users as a HL7Security token";
inline constexpr const char* kNoValidEncryptionKeyInZDL = "No valid encryption key in ZDL";
inline constexpr const char* kInvalidHL7SecurityMemento = "Invalid HL7Security memento";
inline constexpr const char* kUnassignedSecurityObject = "Unassigned Security Object";
inline constexpr const char* kRootUserName = "ROOT";
// The user key of the order configuration's send-out list that applies to any logged-in user.
inline constexpr const char* kLoggedInSendOutKey = "LOGGED_IN";
inline constexpr const char* kSendOutConfigError = "Error getting send out config";

// The token as the server sends it (`TSecurityToken`, hl7/util/HL7SecurityToken.h): one user a
// line, "<ID>=<family>^<given>[^<legacy level>]", or exactly "ALL"; a level in its stored text
// form, which may be empty.

// Owned by one holder on one thread (not reference-counted); other code reads it through the
// snapshot HL7Security() hands out.
class THL7Security : public THL7SecurityPermissions {
 public:
  // The empty level, no identities, no security strings, etNone.
  THL7Security();
  ~THL7Security() override;
  THL7Security(const THL7Security&) = delete;
  THL7Security& operator=(const THL7Security&) = delete;

  // The default identity of the user name, the level given and the framework's security strings;
  // etUnknown becomes the kind the encryption manager finds for the user name's key.
  static std::unique_ptr<THL7Security> CreateForUser(const std::string& userName,
                                                     const TUserLevel& userLevel,
                                                     TEncryptionType encryptionType,
                                                     const std::string& encryptedRequest);
  // The same as CreateForUser.
  static std::unique_ptr<THL7Security> CreateForUserWithoutXCN(const std::string& userName,
                                                               const TUserLevel& userLevel,
                                                               TEncryptionType encryptionType,
                                                               const std::string& encryptedRequest);
  // "ROOT" with every capability, etNone.
  static std::unique_ptr<THL7Security> CreateForRootUser();
  // A message routed to the server a ZDL describes: may post results and mark them reviewed,
  // acts as the ZDL's doctors. Raises EHL7ConfigError "No valid encryption key in ZDL" when the
  // ZDL asks for encipherment and names neither a key nor an e-mail public key.
  static std::unique_ptr<THL7Security> CreateForRouting(const TRef<IZDL>& zdl);
  // The source's request, level, kind, user name, routing target, guest flag and certificate
  // name, its security strings and the default identity of its user name (not its identities).
  // A null source raises EAssertionFailed "Unassigned Security Object".
  static std::unique_ptr<THL7Security> CreateClone(const THL7Security* source);
  // For tests of callers: each line of `users` (may be null) read as XCN text.
  static std::unique_ptr<THL7Security> CreateForDUnit(const std::string& userName,
                                                      const TUserLevel& userLevel,
                                                      const TStringList* users);

  // ---- Identities; entry 0 is the one the user acts as. An index out of range raises
  // EListError.
  int XCNCount() const { return static_cast<int>(FXCNList.size()); }
  TRef<IHL7XCN> GetXCN(int index) const;
  TRef<IHL7XCN> UserXCN() const { return GetXCN(0); }
  void DeleteXCN(int index);
  // Some identity equals `xcn` in ID, family and given name, ignoring case.
  bool ValidateXCN(const TRef<IHL7XCN>& xcn) const;
  // The identities become the default identity of `userName`; the token's list is emptied.
  void ReadXCNValues(const std::string& userName);
  // AllValidUsers of a new object after ReadXCNValues: always an empty list.
  static TRef<IHL7XCNList> LoadXCNUserList(const std::string& userName);
  // The identities of the last token at the positions of their lines (the list itself).
  TRef<IHL7XCNList> AllValidUsers() const { return FAllUsersonKey; }
  // Appends an identity for each line that is a valid provider number; a null list raises
  // EAssertionFailed.
  void SetupWithXCNIDs(const TStringList* xcnIDs);
  // Exactly one identity, named "user" "non medical".
  bool IsNonMedicalUser() const;

  // ---- Rights; both require a valid level.
  void SetCapabilityBit(int capabilityBit);
  void UnSetCapabilityBit(int capabilityBit);
  bool IsOnlyAllowedToViewOwnResults() const;
  // May send medical reports, or the report is in the send-out list of logged-in users; a
  // configuration that cannot be read is logged and answers false.
  bool HasPermissionToSendReportType(const TRef<IHL7CE>& universalServiceID) const;

  // ---- The token
  // One line "<ID>=<family>^<given>" per identity, each ended by CR LF.
  std::string SecurityToken() const;
  // Appends those lines to `list`; a null list raises EAssertionFailed.
  void GetValidUsersList(TStringList* list) const;
  // Clears the object and takes its identities from the token's lines; the level from the
  // token's encoded level, or else from the legacy level of the last line. A blank user list
  // leaves no identities and no rights.
  void AcceptSecurityToken(const TSecurityToken& serverToken);
  // Keeps only identities the token lists (unless it says "ALL"). Raises Exception "No user
  // specified" for a list without lines, ESecurityError "Must pass ALL or valid Users as a
  // HL7Security token" when no identity remains.
  void ValidateSecurityToken(const TSecurityToken& serverToken);
  // Empties everything, the rights too (the empty level: valid, no capabilities).
  void Clear();

  // ---- State
  // User name, the kind's value name, the legacy level, the stored level; CR LF between lines.
  std::string GetasMemento() const;
  // Takes user name, kind and level from a memento; identities and security strings stay. A
  // memento of fewer than three lines, naming no kind, or whose level reads in neither form
  // raises EHL7AuthenticationError "Invalid HL7Security memento" and changes nothing.
  void SetasMemento(const std::string& memento);
  // A snapshot of this object, made on first read and kept until an operation that changes
  // identities or takes rights away.
  TRef<IHL7Security> HL7Security();

  bool AnonymousGuestUser() const { return FAnonymousGuestUser; }
  void SetAnonymousGuestUser(bool value) { FAnonymousGuestUser = value; }
  const std::string& PKICAUserCommonName() const { return FPKICAUserCommonName; }
  void SetPKICAUserCommonName(const std::string& value) { FPKICAUserCommonName = value; }
  const std::string& EncryptedRequest() const { return FEncryptedRequest; }
  const std::string& UserName() const { return FUserName; }
  TEncryptionType EncryptionType() const { return FEncryptionType; }
  void SetEncryptionType(TEncryptionType value) { FEncryptionType = value; }
  bool ForRouting() const { return static_cast<bool>(FTargetHD); }
  TRef<IHL7HD> TargetHD() const { return FTargetHD; }
  const TStringList& SecurityList() const { return FSecurityList; }

 protected:
  // The bodies of the factories, for classes derived from this one.
  void InitForUser(const std::string& userName, const TUserLevel& userLevel,
                   TEncryptionType encryptionType, const std::string& encryptedRequest);
  void InitForRouting(const TRef<IZDL>& zdl);
  void InitClone(const THL7Security* source);

 private:
  void DropCachedWrapper() { FHL7Security = nullptr; }
  void CopyFrameworkSecurityStrings();

  TStringList FSecurityList;
  std::vector<TRef<IHL7XCN>> FXCNList;
  std::string FUserName;
  TEncryptionType FEncryptionType = etNone;
  TRef<IHL7XCNList> FAllUsersonKey;
  bool FAnonymousGuestUser = false;
  std::string FPKICAUserCommonName;
  std::string FEncryptedRequest;
  TRef<IHL7Security> FHL7Security;
  TRef<IHL7HD> FTargetHD;
};

// The snapshot: answers from a private clone of the object it was made for.
class THL7SecurityWrapper : public TebInterfacedObject,
                            public virtual IHL7Security_PKICAUser,
                            public virtual IHL7Security {
 public:
  explicit THL7SecurityWrapper(const THL7Security* security);
  ~THL7SecurityWrapper() override;

#define HL7_PERMISSION(Bit, Value, Key, Caption, Description, Query, Wrapped) \
  HL7_SECURITY_QUERY_##Wrapped(Query)
#define HL7_SECURITY_QUERY_yes(Query) \
  bool Query() override { return FHL7Security->Query(); }
#define HL7_SECURITY_QUERY_no(Query)
#include "security/HL7Permissions.def"
#undef HL7_SECURITY_QUERY_no
#undef HL7_SECURITY_QUERY_yes
#undef HL7_PERMISSION

  TRef<IHL7XCNList> AllValidusers() override;
  bool isNonMedicalUser() override;
  TUserLevel UserLevel() override;
  std::string UserName() override;
  bool HasPermissionToSendReportType(const TRef<IHL7CE>& universalServiceID) override;
  TRef<IHL7XCN> UserXCN() override;
  void ReadXCNValues(const std::string& userName) override;
  std::string PKICAUserCommonName() override;

 private:
  std::unique_ptr<THL7Security> FHL7Security;
};

}  // namespace halyard
