// Settings of the certificate authorities run by the system: per instance, the server authority's
// authorised HDs and renewable common names, the organisation authority's HDs, and the upgrade
// history of one-off installation steps.
#pragma once

#include <string>

#include "config/CAConfigGen.h"

namespace halyard {

class TStringList;

// The instance whose common name falls back to section "CA" (exact case).
inline constexpr const char* kQDServerCAInstance = "QD_SERVER_CA";

class ICAConfig : public virtual ICAConfigGen {};

// Section "CA_" + the instance name.
class TCAConfig : public TCAConfigGen, public virtual ICAConfig {
 public:
  TCAConfig(const TRef<IFramework>& framework, const std::string& caInstance);

  // "CommonName" of the instance; empty for "QD_SERVER_CA", "CommonName" of section "CA".
  // Written to the instance's own section only.
  std::string GetCommonName() override;
  void SetCommonName(const std::string& value) override;
};

class IQDServerCAConfig : public virtual IInterface {
 public:
  // The HD text authorised for a certificate common name, which is the key as given (no trimming,
  // no change of case); "" when none.
  virtual std::string GetHDAuthorisedForCommonName(const std::string& certificateCommonName) = 0;
  // Replaces `values` by the lines "common name=HD text" of every entry.
  virtual void GetHDsAuthorisedForCommonNamesMap(TStringList& values) = 0;
  // Replaces `renewableCertCommonNames` by the stored list.
  virtual void GetQDServersCAAutoRenewableCNs(TStringList& renewableCertCommonNames) = 0;
  virtual void SetHDAuthorisedForCommonName(const std::string& certificateCommonName,
                                            const std::string& hdText) = 0;
  virtual void SetQDServersCAAutoRenewableCNs(const TStringList& renewableCertCommonNames) = 0;
  virtual void DeleteHDAuthorisedForCommonName(const std::string& certificateCommonName) = 0;
};

class TQDServerCAConfig : public TConfigObjectBase, public virtual IQDServerCAConfig {
 public:
  using TConfigObjectBase::TConfigObjectBase;

  std::string GetHDAuthorisedForCommonName(const std::string& certificateCommonName) override;
  void GetHDsAuthorisedForCommonNamesMap(TStringList& values) override;
  void GetQDServersCAAutoRenewableCNs(TStringList& renewableCertCommonNames) override;
  void SetHDAuthorisedForCommonName(const std::string& certificateCommonName,
                                    const std::string& hdText) override;
  void SetQDServersCAAutoRenewableCNs(const TStringList& renewableCertCommonNames) override;
  void DeleteHDAuthorisedForCommonName(const std::string& certificateCommonName) override;
};

class IQDOrgCAConfig : public virtual IInterface {
 public:
  // Replaces `values` by the stored HD texts.
  virtual void GetHDsAllowedToObtainCSPSubentityCerts(TStringList& values) = 0;
  virtual void SetHDsAllowedToObtainCSPSubentityCerts(const TStringList& values) = 0;
};

class TQDOrgCAConfig : public TConfigObjectBase, public virtual IQDOrgCAConfig {
 public:
  using TConfigObjectBase::TConfigObjectBase;

  void GetHDsAllowedToObtainCSPSubentityCerts(TStringList& values) override;
  void SetHDsAllowedToObtainCSPSubentityCerts(const TStringList& values) override;
};

class IUpgradeHistory : public virtual IInterface {
 public:
  // Key "InstalledAdminCAUser" for an index of 0 or less, the key and the index above 0.
  virtual bool GetInstalledAdminCAUser(int index) = 0;
  virtual void SetInstalledAdminCAUser(int index, bool value) = 0;
};

class TUpgradeHistory : public TConfigObjectBase, public virtual IUpgradeHistory {
 public:
  using TConfigObjectBase::TConfigObjectBase;

  bool GetInstalledAdminCAUser(int index) override;
  void SetInstalledAdminCAUser(int index, bool value) override;
};

}  // namespace halyard
