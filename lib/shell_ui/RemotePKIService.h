// The main window's log-in to the signing service of the chosen messaging server, which holds
// the practice's keys and signs on its behalf: the remembered remote token and its pass phrase,
// the log-in made once until logout, and the signing of a message through the service.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "PKI/RemotePKISigner.h"
#include "core/ebInterface.h"

namespace halyard {

class THL7ComboBase;

inline constexpr const char* kRemoteLoginNotDone = "Remote login has not occurred";
inline constexpr const char* kRemoteSignMessageType = "ORU";

// The address and port of the chosen messaging server, where its signing service answers.
struct TRemoteSigningTarget {
  std::string Host;
  int Port = 0;
};

// Makes the client of a server's signing service; the default is CreateRemotePKISigner.
using TRemoteSignerFactory =
    std::function<TRef<IRemotePKISigner>(const std::string& host, int port)>;

// The remote log-in record. The pass phrase lives in memory only, as its radix-64 armoured
// text (an encoding, nothing more); it is wiped when replaced, at Clear (logout) and when the
// record goes.
class TRemotePKIService {
 public:
  TRemotePKIService() = default;
  ~TRemotePKIService();
  TRemotePKIService(const TRemotePKIService&) = delete;
  TRemotePKIService& operator=(const TRemotePKIService&) = delete;

  void Clear();
  // Active, with a pass phrase, a serial number and a label.
  bool IsSetup() const;

  bool Active() const { return FActive; }
  void SetActive(bool value) { FActive = value; }
  const std::string& DisplayName() const { return FDisplayName; }
  void SetDisplayName(const std::string& value) { FDisplayName = value; }
  const std::string& TokenLabel() const { return FTokenLabel; }
  void SetTokenLabel(const std::string& value) { FTokenLabel = value; }
  const std::string& SerialNumber() const { return FSerialNumber; }
  void SetSerialNumber(const std::string& value) { FSerialNumber = value; }
  // The pass phrase's text; the caller wipes its copy after use.
  std::string Passphrase() const;
  void SetPassphrase(const std::string& value);
  // The stored form, as it is held.
  const std::string& ArmouredPassphrase() const { return FPassphrase; }

  // For tests: called with each pass-phrase buffer just after it was wiped (the whole buffer).
  using TWipeObserver = std::function<void(std::string_view wipedBuffer)>;
  static void SetWipeObserver(TWipeObserver observer);

 private:
  void WipePassphrase();

  bool FActive = false;
  std::string FDisplayName;
  std::string FPassphrase;
  std::string FTokenLabel;
  std::string FSerialNumber;
};

// Whether the remote log-in is set up, logging in at `server`'s signing service when it is
// not: false while remote signing ("HALYARD"/"REMOTE_PKI_SIGNING") is off or when the log-in is
// refused or cancelled (the record then stays inactive).
bool EnsureRemotePKILogin(TRemotePKIService& service, const TRemoteSigningTarget& server,
                          const TRemoteSignerFactory& signers = {});

// The container's message signed by `server`'s signing service with the remote token; asserts
// "Remote login has not occurred" without an active log-in.
std::string SignMessageRemotely(const TRemotePKIService& service,
                                const TRemoteSigningTarget& server, THL7ComboBase& combo,
                                const TRemoteSignerFactory& signers = {});

}  // namespace halyard
