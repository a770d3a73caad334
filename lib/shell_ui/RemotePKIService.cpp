// The remote signing log-in record, the log-in and remote signing.
#include "shell_ui/RemotePKIService.h"

#include <mutex>
#include <utility>

#include "PKI/PassPhrasePrompt.h"
#include "PKI/RadixArmour.h"
#include "config/ConfigObjects.h"
#include "config/GeneralConfig.h"
#include "core/Exception.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "hl7/model/HL7ComboBase.h"

namespace halyard {
namespace {

std::mutex& RemotePKIWipeObserverLock() {
  static std::mutex lock;
  return lock;
}

TRemotePKIService::TWipeObserver& RemotePKIWipeObserver() {
  static TRemotePKIService::TWipeObserver observer;
  return observer;
}

TRef<IRemotePKISigner> MakeRemotePKIServiceSigner(const TRemoteSignerFactory& signers,
                                        const TRemoteSigningTarget& server) {
  return signers ? signers(server.Host, server.Port)
                 : CreateRemotePKISigner(server.Host, server.Port);
}

}  // namespace

TRemotePKIService::~TRemotePKIService() { WipePassphrase(); }

void TRemotePKIService::SetWipeObserver(TWipeObserver observer) {
  std::lock_guard<std::mutex> guard(RemotePKIWipeObserverLock());
  RemotePKIWipeObserver() = std::move(observer);
}

void TRemotePKIService::WipePassphrase() {
  // An empty text holds nothing: every earlier one was wiped when it went.
  if (FPassphrase.empty()) return;
  Wipe(FPassphrase);
  std::lock_guard<std::mutex> guard(RemotePKIWipeObserverLock());
  // Wipe keeps the buffer: what the observer reads is what stays in memory.
  if (RemotePKIWipeObserver())
    RemotePKIWipeObserver()(std::string_view(FPassphrase.data(), FPassphrase.capacity()));
}

void TRemotePKIService::Clear() {
  FActive = false;
  FDisplayName.clear();
  WipePassphrase();
  FTokenLabel.clear();
  FSerialNumber.clear();
}

bool TRemotePKIService::IsSetup() const {
  return FActive && !FPassphrase.empty() && !FSerialNumber.empty() && !FTokenLabel.empty();
}

std::string TRemotePKIService::Passphrase() const {
  return FPassphrase.empty() ? std::string() : RadixDecode(FPassphrase);
}

void TRemotePKIService::SetPassphrase(const std::string& value) {
  WipePassphrase();
  if (value.empty()) return;
  std::string armoured = RadixEncode(value, "");
  FPassphrase.assign(armoured);
  Wipe(armoured);
}

bool EnsureRemotePKILogin(TRemotePKIService& service, const TRemoteSigningTarget& server,
                          const TRemoteSignerFactory& signers) {
  if (!FrameworkConfig()->GeneralConfig()->GetHalyardRemotePKISigning()) return false;
  if (service.IsSetup()) return true;
  TRef<IRemotePKISigner> signer = MakeRemotePKIServiceSigner(signers, server);
  std::string label = service.TokenLabel();
  std::string serial = service.SerialNumber();
  std::string password = service.Passphrase();
  std::string displayName = service.DisplayName();
  TWipeOnExit wipe(password);
  if (!signer->Login(label, serial, password, displayName)) return false;
  service.SetPassphrase(password);
  service.SetSerialNumber(serial);
  service.SetTokenLabel(label);
  service.SetDisplayName(displayName);
  service.SetActive(true);
  return true;
}

std::string SignMessageRemotely(const TRemotePKIService& service,
                                const TRemoteSigningTarget& server, THL7ComboBase& combo,
                                const TRemoteSignerFactory& signers) {
  TRef<IInterface> trace;
  if (TRef<IebLog> log = Framework()->Log())
    trace = log->EnterMethodAutoExit(nullptr, "SignMessageRemotely");
  HALYARD_ASSERT(service.Active(), kRemoteLoginNotDone);
  TRef<IRemotePKISigner> signer = MakeRemotePKIServiceSigner(signers, server);
  std::string password = service.Passphrase();
  TWipeOnExit wipe(password);
  std::string signedMessage;
  signer->SignMessage(combo.AsString(), kRemoteSignMessageType, service.TokenLabel(),
                      service.SerialNumber(), password, signedMessage);
  return signedMessage;
}

}  // namespace halyard
