#include "PKI/PKIGlobal.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

#include "PKI/PKICalls.h"
#include "PKI/PKIKeyRingStorage.h"
#include "PKI/PKIService.h"
#include "PKI/PassPhrasePrompt.h"
#include "core/Exception.h"
#include "core/ebFrame.h"
#include "logging/ebStatusManager.h"
#include "platform/ProcessTasks.h"
#include "wlt/wltCertStorage.h"
#include "wlt/wltPKISource.h"
#include "wlt/wltX509.h"

namespace halyard {

namespace {

// ---- the PKI lock and the two instances -------------------------------------------------------

std::recursive_mutex& PKILock() {
  static std::recursive_mutex lock;
  return lock;
}

// How often the calling thread holds the PKI lock (it is re-entrant).
thread_local int gPKILockDepth = 0;

struct TPKIInstances {
  TRef<IPKI> PKI;                      // under the PKI lock
  std::atomic<IPKI*> Published{nullptr};  // the same object, read without the lock
  std::mutex ConfigLock;
  TRef<IPKIConfig> Config;             // under ConfigLock
  TPKIFactory Factory;                 // under the PKI lock
};

TPKIInstances& Instances() {
  static TPKIInstances instances;
  return instances;
}

TRef<IPKI> MakePKI() {
  if (Instances().Factory) return Instances().Factory();
  return MakeRef<TPKIService>();
}

// ---- pass-phrase prompts -------------------------------------------------------------------------

struct TPromptWaits {
  std::mutex Serial;  // one worker prompt at a time
  std::mutex Lock;    // guards the members below and every TPromptAnswer
  std::condition_variable Wake;
  unsigned ShutDowns = 0;  // counts ReleasePKIGlobals: a change ends every wait
  std::unique_ptr<IMainThreadDispatcher> Dispatcher;
};

TPromptWaits& PromptWaits() {
  static TPromptWaits waits;
  return waits;
}

struct TPromptAnswer {
  ~TPromptAnswer() { Wipe(PassPhrase); }
  bool Done = false;
  std::string PassPhrase;  // wiped when the answer goes, also when nobody waited for it
};

// The dialog itself, on the main thread.
std::string AskOnMainThread(const std::string& keyName) {
  try {
    return PromptForPassPhrase(keyName);
  } catch (const Exception&) {
    return "";  // cancelled, or no dialog in this program
  }
}

std::string AskFromWorker(const std::string& keyName) {
  TPromptWaits& waits = PromptWaits();
  std::lock_guard<std::mutex> serial(waits.Serial);
  auto answer = std::make_shared<TPromptAnswer>();
  unsigned shutDowns = 0;
  IMainThreadDispatcher* dispatcher = nullptr;
  try {
    std::lock_guard<std::mutex> guard(waits.Lock);
    shutDowns = waits.ShutDowns;
    if (!waits.Dispatcher) waits.Dispatcher = CreateMainThreadDispatcher();
    dispatcher = waits.Dispatcher.get();
  } catch (const Exception&) {
    return "";  // no main-thread dispatcher: no dialog can be shown
  }
  // The dispatcher stays while this thread holds Serial (ReleasePKIGlobals waits for it).
  dispatcher->Post([answer, keyName] {
    std::string passPhrase = AskOnMainThread(keyName);
    TWipeOnExit wipe(passPhrase);
    TPromptWaits& shared = PromptWaits();
    std::lock_guard<std::mutex> guard(shared.Lock);
    answer->PassPhrase = passPhrase;
    answer->Done = true;
    shared.Wake.notify_all();
  });
  std::unique_lock<std::mutex> lock(waits.Lock);
  waits.Wake.wait_for(lock, kPassPhraseWaitLimit,
                      [&] { return answer->Done || waits.ShutDowns != shutDowns; });
  return answer->Done ? answer->PassPhrase : std::string();
}

// ---- the PKI as the transport's certificate source ----------------------------------------------

class TPKISourceEntry : public TebInterfacedObject, public virtual IPKICertificateEntry {
 public:
  TPKISourceEntry(TRef<IPKI> pki, TRef<IPKICertificate> certificate)
      : FPKI(std::move(pki)), FCertificate(std::move(certificate)) {}

  std::string CommonName() override {
    TPKILockBracket lock;
    return FCertificate->CommonName();
  }
  std::string IsCACertificate() override {
    TPKILockBracket lock;
    return FCertificate->IsCACertificate();
  }
  bool HasPrivateKey() override {
    TPKILockBracket lock;
    return FCertificate->IsPrivateKeyAvailable();
  }
  std::string DER() override {
    TPKILockBracket lock;
    const std::vector<std::uint8_t> der = FPKI->ExportCertificate(FCertificate);
    return std::string(der.begin(), der.end());
  }
  TRef<IwltX509Certificate> CertificateWithKey() override {
    auto* internal = dynamic_cast<IPKI_Internal*>(FPKI.get());
    if (!internal) return nullptr;
    // The transport's certificate takes its own references to the key ring's certificate and
    // key: the key never leaves the process's memory in an exported form.
    TPKILockBracket lock;
    std::shared_ptr<TKeyRingCert> entry = internal->KeyRingEntry(FCertificate);
    if (!entry || !entry->HasPrivateKey()) return nullptr;
    const TX509Cert handOver(entry->Certificate(), entry->PrivateKey());
    return MakeRef<TwltX509Certificate>(&handOver);
  }

 private:
  TRef<IPKI> FPKI;
  TRef<IPKICertificate> FCertificate;
};

class TPKICertificateSource : public TebInterfacedObject, public virtual IPKICertificateSource {
 public:
  explicit TPKICertificateSource(TRef<IPKI> pki) : FPKI(std::move(pki)) {}

  std::vector<TRef<IPKICertificateEntry>> GetCertificates(TPKICertificateType type) override {
    std::vector<TRef<IPKICertificateEntry>> entries;
    TPKILockBracket lock;
    TRef<IPKICertificates> certificates = FPKI->GetCertificates(type);
    const int count = certificates ? certificates->Count() : 0;
    for (int index = 0; index < count; ++index)
      entries.push_back(MakeRef<TPKISourceEntry>(FPKI, certificates->GetCertificate(index)));
    return entries;
  }
  std::string DefaultKeyName() override {
    TPKILockBracket lock;
    return FPKI->DefaultKeyName();
  }
  void AddCACertificatesTo(const TRef<IwltCertStorage>& storage) override {
    AddPKICACertificatesToStorage(storage, FPKI);
  }

 private:
  TRef<IPKI> FPKI;
};

}  // namespace

// ---- lock -----------------------------------------------------------------------------------

void EnterPKILock() {
  PKILock().lock();
  ++gPKILockDepth;
}

void LeavePKILock() {
  --gPKILockDepth;
  PKILock().unlock();
}

bool TryEnterPKILock() {
  if (!PKILock().try_lock()) return false;
  ++gPKILockDepth;
  return true;
}

bool PKILockHeldByThisThread() {
  return gPKILockDepth > 0;
}

bool PKIAvailable() {
  return true;
}

// ---- instances ------------------------------------------------------------------------------

TRef<IPKI> GetPKI() {
  if (IPKI* published = Instances().Published.load(std::memory_order_acquire))
    return TRef<IPKI>(published);
  TPKILockBracket lock;
  TPKIInstances& instances = Instances();
  if (instances.PKI) return instances.PKI;
  // Opened before it is published: a failure publishes nothing, and the next call tries again.
  TRef<IPKI> pki = MakePKI();
  auto* service = dynamic_cast<TPKIService*>(pki.get());
  if (service) service->SetLog(Framework()->Log());
  TRef<TPKIConfig> config = TPKIConfig::Create();
  pki->OpenKeyRing(config->GetPKI_Keyring_Filename(), config->GetPKI_KeyRing_Password());
  pki->SetDefaultKeyName(config->GetPKI_DefaultKeyName());
  pki->InitializeKeyRing();
  if (service) service->SetShared(true);
  instances.PKI = pki;
  instances.Published.store(pki.get(), std::memory_order_release);
  return pki;
}

TRef<IPKIConfig> GetPKIConfig() {
  TPKIInstances& instances = Instances();
  {
    std::lock_guard<std::mutex> guard(instances.ConfigLock);
    if (instances.Config) return instances.Config;
  }
  // Made outside ConfigLock: loading may take the PKI lock (a missing key ring), and holders of
  // the PKI lock ask for the settings. Of two made at once the first published is kept.
  TRef<IPKIConfig> made = TPKIConfig::Create();
  std::lock_guard<std::mutex> guard(instances.ConfigLock);
  if (!instances.Config) instances.Config = made;
  return instances.Config;
}

void SetPKIFactory(TPKIFactory factory) {
  TPKILockBracket lock;
  Instances().Factory = std::move(factory);
}

void InstallPKICertificateSource() {
  SetPKICertificateSourceAccessor(
      []() -> TRef<IPKICertificateSource> { return MakeRef<TPKICertificateSource>(GetPKI()); });
}

void ReleasePKIGlobals() {
  std::unique_ptr<IMainThreadDispatcher> dispatcher;
  {
    TPromptWaits& waits = PromptWaits();
    std::lock_guard<std::mutex> guard(waits.Lock);
    ++waits.ShutDowns;
    waits.Wake.notify_all();
  }
  SetPKICertificateSourceAccessor(nullptr);
  TRef<IPKI> pki;
  TRef<IPKIConfig> config;
  {
    TPKILockBracket lock;
    TPKIInstances& instances = Instances();
    instances.Published.store(nullptr, std::memory_order_release);
    pki = std::move(instances.PKI);
  }
  {
    std::lock_guard<std::mutex> guard(Instances().ConfigLock);
    config = std::move(Instances().Config);
  }
  // The dispatcher goes once no worker prompt is under way.
  {
    TPromptWaits& waits = PromptWaits();
    std::lock_guard<std::mutex> serial(waits.Serial);
    std::lock_guard<std::mutex> guard(waits.Lock);
    dispatcher = std::move(waits.Dispatcher);
  }
}

// ---- prompts --------------------------------------------------------------------------------

std::string GetPassPhraseForKey(const std::string& keyName) {
  if (IsProcessMainThread()) return AskOnMainThread(keyName);
  return AskFromWorker(keyName);
}

}  // namespace halyard
