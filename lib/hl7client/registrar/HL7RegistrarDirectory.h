// The registrar's half that draws on the server, the provider cache and the log-in: the home
// server's details (ZDL), the known servers and HD values with their cache files
// "KnownServers.zdl" and "HDValues.hl7" in the data folder, HD display names from "HDNAMES",
// the practice doctors, the logged-in user and the security token.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/StringList.h"
#include "hl7/util/HL7RegistrarCallsIntf.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"

namespace halyard {

class IHL7XCNList;
class TMFQCreate;
class TMFQCreate;

inline constexpr const char* kKnownServersFile = "KnownServers.zdl";
inline constexpr const char* kHDValuesFile = "HDValues.hl7";
inline constexpr const char* kHDNamesSection = "HDNAMES";
inline constexpr const char* kUnableToContactServer = "Unable to contact Server";
inline constexpr const char* kErrorGettingPracticeDoctors =
    "Error getting Practice Doctors Abbreviated";
inline constexpr const char* kPracticeDoctorsLocation = "THL7Registrar.PracticeDoctorsAbbreviated";
inline constexpr const char* kTokenWithoutServer =
    "Security token: server %s cannot be reached; user list ALL given";

class IHL7RegistrarDirectory : public virtual IInterface {
 public:
  // Takes `zdl` as the home server's details: its practice ID becomes the configured assigning
  // facility, and a copy is kept.
  virtual void ForceMyServerZDL(const TRef<IZDL>& zdl) = 0;
  // The known server whose practice ID, or an old or alternative one, is `hd`; null for none.
  virtual TRef<IZDL> GetServerZDL(const TRef<IHL7HD>& hd) = 0;
  // A new list of the known HD values, ending with the two built-in laboratories when the
  // server's list lacks them.
  virtual TRef<IHL7HDList> KnownServers() = 0;
  // The display text of a universal ID, or the ID itself.
  virtual std::string UniversalServiceID_Name(const std::string& universalID) = 0;
  virtual TRef<IHL7XCNList> PracticeDoctors() = 0;
  // The practice doctors without doubles and without inactive ones (unless one is left).
  virtual TRef<IHL7XCNList> PracticeDoctorsAbbreviated() = 0;
  // The logged-in user read afresh; EHL7ServerNotAccessible "Unable to contact Server" while
  // the server cannot be reached.
  virtual TRef<IHL7XCN> UserXCN() = 0;
};

// Served by THL7Registrar; every operation holds the registrar lock.
class THL7RegistrarDirectory : public virtual IHL7RegistrarDirectory,
                               public virtual IHL7RegistrarServices,
                               public virtual IHL7RegistrarCalls {
 public:
  THL7RegistrarDirectory();
  ~THL7RegistrarDirectory() override;

  TRef<IZDL> MyServerZDL() override;
  void ForceMyServerZDL(const TRef<IZDL>& zdl) override;
  TRef<IZDL> GetServerZDL(const TRef<IHL7HD>& hd) override;
  TRef<IHL7HDList> KnownServers() override;
  std::string HD_DisplayName(const TRef<IHL7HD>& hd, bool longName) override;
  std::string UniversalServiceID_Name(const std::string& universalID) override;
  TRef<IHL7XCNList> PracticeDoctors() override;
  TRef<IHL7XCNList> PracticeDoctorsAbbreviated() override;
  TRef<IHL7XCN> UserXCN() override;
  TSecurityToken SecurityToken() override;
  void ForgetSecurityToken() override;
  void UserHasLoggedOut() override;

 protected:
  virtual std::recursive_mutex& RegistrarLock() = 0;

 private:
  void LoadKnownServerNames();
  void LoadKnownHDList();
  // Clears and runs `fetch` while the server answers (then saves the reply to `fileName`), else
  // loads the file once into the empty container; the caller holds the lock.
  void LoadCached(TMFQCreate& container, bool& loaded, const char* fileName,
                  const std::function<void()>& fetch);
  void BuildHDNames();
  TRef<IHL7XCNList> AbbreviatePracticeDoctors();

  TStringList FHDNames;
  bool FHDNamesBuilt = false;
  TStringList FHDServiceID;
  TSecurityToken FSecurityToken;
  TRef<IHL7XCN> FUserXCN;
  TRef<IZDL> FZDL;
  bool FKnownServerNamesLoaded = false;
  bool FKnownHDListLoaded = false;
  std::unique_ptr<TMFQCreate> FKnownServerZDL;
  std::unique_ptr<TMFQCreate> FKnownHDList;
  // Cache file -> what its load left out: the file is set aside before the server's next answer
  // writes over it.
  std::map<std::string, std::string> FCacheLeftOut;
  TRef<IHL7XCNList> FPracticeDoctorsAbbreviated;
};

}  // namespace halyard
