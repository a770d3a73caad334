// The LLP listeners: one section of the global store per listener, with its port, connection
// limit, user name and TLS settings (kept as the JSON text of the TLS settings).
#pragma once

#include <memory>
#include <string>

#include "config/OpenLLPConfigGen.h"

namespace halyard {

class IServerTransportTLS;
class TStringList;

inline constexpr const char* kLLPListenerPrefix = "LLPLISTENER\\";
// The MLLP limits of a listener's connections: the longest frame read ("MLLP_MAX_FRAME_SIZE",
// bytes), the wait for each byte of a frame ("MLLP_REPLY_TIMEOUT", ms; 0: no limit), the longest
// a connection may stay without starting a frame ("MLLP_IDLE_TIMEOUT", ms; 0: no limit) and the
// longest a frame may take from its start byte ("MLLP_FRAME_TIMEOUT", ms; 0: no limit). A stored
// value out of range reads as the default.
inline constexpr int kLLPDefaultMaxFrameSize = 64 * 1024 * 1024;
inline constexpr int kLLPDefaultReplyTimeout = 60000;
inline constexpr int kLLPDefaultIdleTimeout = 300000;
inline constexpr int kLLPDefaultFrameTimeout = 60000;

class ILLPListenConfig : public virtual IInterface {
 public:
  virtual int GetActiveConnections() = 0;
  virtual std::string GetKey() = 0;
  // The port and the TLS switch are those of the TLS settings.
  virtual int GetPort() = 0;
  virtual bool GetTLSEnabled() = 0;
  virtual TRef<IServerTransportTLS> GetTLSConfig() = 0;
  virtual std::string GetUserName() = 0;
  virtual int GetMaxFrameSize() = 0;
  virtual int GetReplyTimeout() = 0;
  virtual int GetIdleTimeout() = 0;
  virtual int GetFrameTimeout() = 0;
  virtual void SetActiveConnections(int value) = 0;
  virtual void SetPort(int value) = 0;
  virtual void SetTLSEnabled(bool value) = 0;
  virtual void SetUserName(const std::string& value) = 0;
  virtual void SetMaxFrameSize(int bytes) = 0;
  virtual void SetReplyTimeout(int ms) = 0;
  virtual void SetIdleTimeout(int ms) = 0;
  virtual void SetFrameTimeout(int ms) = 0;
};

class TOpenLLPConfig;
// The listeners' hold on their owner: cleared when the owner goes, so a listener that outlives
// it never calls into a freed object.
struct TLLPOwnerLink;

class TLLPListenConfig : public TebInterfacedObject, public virtual ILLPListenConfig {
 public:
  explicit TLLPListenConfig(const std::string& key);
  ~TLLPListenConfig() override;

  int GetActiveConnections() override { return FActiveConnections; }
  std::string GetKey() override { return FKey; }
  int GetPort() override;
  bool GetTLSEnabled() override;
  TRef<IServerTransportTLS> GetTLSConfig() override;
  std::string GetUserName() override { return FUserName; }
  int GetMaxFrameSize() override { return FMaxFrameSize; }
  int GetReplyTimeout() override { return FReplyTimeout; }
  int GetIdleTimeout() override { return FIdleTimeout; }
  int GetFrameTimeout() override { return FFrameTimeout; }
  void SetActiveConnections(int value) override;
  void SetPort(int value) override;
  void SetTLSEnabled(bool value) override;
  void SetUserName(const std::string& value) override;
  // Values out of range (a frame limit below 1 byte, a negative wait) become the default.
  void SetMaxFrameSize(int bytes) override;
  void SetReplyTimeout(int ms) override;
  void SetIdleTimeout(int ms) override;
  void SetFrameTimeout(int ms) override;

  // Every change from now on is written back through the owner while it lives.
  void BindOwner(const std::shared_ptr<TLLPOwnerLink>& owner);
  void ServerTransportChanged();

 private:
  std::string FKey;
  int FActiveConnections = 0;
  std::string FUserName;
  int FMaxFrameSize = kLLPDefaultMaxFrameSize;
  int FReplyTimeout = kLLPDefaultReplyTimeout;
  int FIdleTimeout = kLLPDefaultIdleTimeout;
  int FFrameTimeout = kLLPDefaultFrameTimeout;
  TRef<IServerTransportTLS> FTLSConfig;
  std::shared_ptr<TLLPOwnerLink> FOwner;
};

class IOpenLLPConfig : public virtual IOpenLLPConfigGen {
 public:
  // Erases the listener's section; a key outside "LLPLISTENER\" raises "Invalid key".
  virtual void DeleteListener(const std::string& key) = 0;
  // A new listener filled from its section, bound to this object once loaded.
  virtual TRef<ILLPListenConfig> GetListener(const std::string& key) = 0;
  // Sections whose name begins with "LLPLISTENER\" (case counts).
  virtual int GetLLPListenerCount() = 0;
  // Appends the listeners' section names; the list is not cleared.
  virtual void Listeners(TStringList& keys) = 0;
  // Writes the listener's keys; "TLS_CONFIG" only while TLS is enabled.
  virtual void SetListener(const std::string& key, const TRef<ILLPListenConfig>& listener) = 0;
};

class TOpenLLPConfig : public TOpenLLPConfigGen, public virtual IOpenLLPConfig {
 public:
  explicit TOpenLLPConfig(const TRef<IFramework>& framework);
  ~TOpenLLPConfig() override;

  void DeleteListener(const std::string& key) override;
  TRef<ILLPListenConfig> GetListener(const std::string& key) override;
  int GetLLPListenerCount() override;
  void Listeners(TStringList& keys) override;
  void SetListener(const std::string& key, const TRef<ILLPListenConfig>& listener) override;
  // "LLPLISTENER\NewListener" with defaults, unbound: nothing is read or written.
  TRef<ILLPListenConfig> NewListener();

  void ListenerChanged(ILLPListenConfig& listener);

 private:
  std::shared_ptr<TLLPOwnerLink> FLink;
};

// True for "TLS_CONFIG" in a listener section: the JSON text carries the certificate-enrolment
// state.
bool IsLLPListenerTLSConfigKey(const std::string& section, const std::string& key, IebStorage*);

}  // namespace halyard
