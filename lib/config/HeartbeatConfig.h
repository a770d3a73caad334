// Heartbeat monitors and their settings, capture of documents, the outside OpenPGP program with a
// pass-phrase cache kept in memory only, and the compliance test service.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "config/CaptureMessageGen.h"
#include "config/ComplianceConfigGen.h"
#include "config/GNUPGConfigGen.h"
#include "config/HeartBeatGen.h"
#include "core/StrCase.h"

namespace halyard {

class TStringList;

// ---------------------------------------------------------------------------------------------
// Heartbeats

// The settings of one heartbeat monitor.
class IHeartbeat : public virtual IHeartbeatGen {
 public:
  // Writes the time of the last contact and, one calendar month earlier, the last e-mail time.
  virtual void SetLastContact(TDateTime value) = 0;
  // Erases the monitor's whole section.
  virtual void EraseSettings() = 0;
  // Replaces the contents of `list` by the contact list; null fails an assertion.
  virtual void GetEmailList(TStringList* list) = 0;
  virtual void SetEmailList(const TStringList& list) = 0;
  // "HEARTBEAT-" + the key name, or "HEARTBEAT" for the default heartbeat.
  virtual std::string SectionName() = 0;
};

class THeartBeat : public THeartBeatGen, public virtual IHeartbeat {
 public:
  // The heartbeat of `keyName` ("": the default heartbeat); writes nothing.
  explicit THeartBeat(const TRef<IFramework>& framework, const std::string& keyName = "");
  // The heartbeat of `keyName`, whose stored key name is written when it differs from `keyName`
  // other than in case.
  static TRef<IHeartbeat> CreateForKey(const std::string& keyName,
                                       const TRef<IFramework>& framework);

  void SetLastContact(TDateTime value) override;
  void EraseSettings() override;
  void GetEmailList(TStringList* list) override;
  void SetEmailList(const TStringList& list) override;
  std::string SectionName() override { return FSection; }

 private:
  std::string FKey;
};

// The list of heartbeat monitors: the key names of "HEARTBEAT-MONITORS". Every heartbeat it hands
// out is a new object; two objects for one key share the key's section.
class IHeartbeatMonitors : public virtual IInterface {
 public:
  virtual int GetCount() = 0;
  // Lists `keyName` and returns its heartbeat.
  virtual TRef<IHeartbeat> AddNew(const std::string& keyName) = 0;
  // The heartbeat of `keyName`, listed or not.
  virtual TRef<IHeartbeat> GetHeartbeat(const std::string& keyName) = 0;
  // The heartbeat of the listed key at zero-based `index`; out of range raises the string list's
  // index error.
  virtual TRef<IHeartbeat> GetList(int index) = 0;
  // Puts the listed key names into `monitors`.
  virtual void GetMonitors(TStringList& monitors) = 0;
  // Unlists `keyName`; the monitor's own section stays.
  virtual void Remove(const std::string& keyName) = 0;
};

class THeartbeatMonitors : public TConfigObjectBase, public virtual IHeartbeatMonitors {
 public:
  using TConfigObjectBase::TConfigObjectBase;
  int GetCount() override;
  TRef<IHeartbeat> AddNew(const std::string& keyName) override;
  TRef<IHeartbeat> GetHeartbeat(const std::string& keyName) override;
  TRef<IHeartbeat> GetList(int index) override;
  void GetMonitors(TStringList& monitors) override;
  void Remove(const std::string& keyName) override;
};

// ---------------------------------------------------------------------------------------------
// Capture

class ICaptureMessage : public virtual ICaptureMessageGen {
 public:
  // Clears `providerIDs` and fills it with the stored identifiers, one a line.
  virtual void GetIgnoredProviderIDs(TStringList& providerIDs) = 0;
  virtual void SetIgnoredProviderIDs(const TStringList& providerIDs) = 0;
};

class TCaptureMessage : public TCaptureMessageGen, public virtual ICaptureMessage {
 public:
  using TCaptureMessageGen::TCaptureMessageGen;
  // Lower-cased on reading and on writing.
  std::string GetHalyardSearchString() override;
  void SetHalyardSearchString(const std::string& value) override;
  void GetIgnoredProviderIDs(TStringList& providerIDs) override;
  void SetIgnoredProviderIDs(const TStringList& providerIDs) override;
};

// ---------------------------------------------------------------------------------------------
// OpenPGP program

class IGNUPGConfig : public virtual IGNUPGConfigGen {
 public:
  // The pass phrase cached for `keyName` (case ignored), or "".
  virtual std::string GetPassphrase(const std::string& keyName) = 0;
  // Caches `value` for `keyName` in place of an earlier one; "" removes the entry.
  virtual void SetPassphrase(const std::string& keyName, const std::string& value) = 0;
};

// The pass phrases live only in this object's memory: they never reach a store or a log, and
// each is wiped when it is replaced, removed or the object goes.
class TGNUPGConfig : public TGNUPGConfigGen, public virtual IGNUPGConfig {
 public:
  using TGNUPGConfigGen::TGNUPGConfigGen;
  ~TGNUPGConfig() override;
  std::string GetPassphrase(const std::string& keyName) override;
  void SetPassphrase(const std::string& keyName, const std::string& value) override;

 private:
  std::mutex FPPLock;
  // Map nodes never move, so a value's bytes are only ever in its own buffer.
  std::map<std::string, std::string, TextLess> FPassPhrases;
};

// ---------------------------------------------------------------------------------------------
// Compliance test service

class IComplianceConfig : public virtual IComplianceConfigGen {};
class TComplianceConfig : public TComplianceConfigGen, public virtual IComplianceConfig {
 public:
  using TComplianceConfigGen::TComplianceConfigGen;
};

}  // namespace halyard
