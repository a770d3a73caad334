// The process-wide PKI: one IPKI over the key ring of the PKI settings, one settings object, the
// re-entrant PKI lock that serialises every use of both, and pass-phrase prompting from any
// thread. The PKI also serves the transport as its certificate source (TLS client certificates
// and CA certificates of TLS stores).
//
// Lock rule: main-thread code never waits on the PKI lock. A worker may hold it while it waits
// for a pass phrase that the main thread asks the user for; main-thread code that needs the PKI
// (timers, idle updates) tries the lock and answers from what it cached when the lock is taken.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "PKI/IPKI.h"
#include "PKI/PKIConfig.h"

namespace halyard {

// The process-wide PKI. The first call makes it, opens the key ring of the settings (a missing
// key ring is created first), adds the trusted CA certificates and only then publishes it. A
// failure to open reaches the caller and publishes nothing: the next call tries again. Every
// call on the instance is made under the PKI lock (debug builds assert it).
TRef<IPKI> GetPKI();
// The process-wide settings, read once on the first call.
TRef<IPKIConfig> GetPKIConfig();

// The PKI lock: re-entrant for its holder. Prefer TPKILockBracket.
void EnterPKILock();
void LeavePKILock();
// Takes the lock only when it is free (or already held by this thread).
bool TryEnterPKILock();
// Whether the calling thread holds the PKI lock.
bool PKILockHeldByThisThread();

class TPKILockBracket {
 public:
  TPKILockBracket() { EnterPKILock(); }
  ~TPKILockBracket() { LeavePKILock(); }
  TPKILockBracket(const TPKILockBracket&) = delete;
  TPKILockBracket& operator=(const TPKILockBracket&) = delete;
};

// Whether PKI support is present: always true.
bool PKIAvailable();

// The pass phrase the user types for `keyName`, or "" when the dialog is cancelled or none can be
// shown. On the main thread the dialog runs at once; from any other thread it is posted to the
// main thread (CreateMainThreadDispatcher) and the caller waits until it is answered, the program
// shuts down (ReleasePKIGlobals) or the wait limit passes. Prompts run one at a time.
std::string GetPassPhraseForKey(const std::string& keyName);
// How long a worker waits for the answer at most.
inline constexpr std::chrono::minutes kPassPhraseWaitLimit{30};

// Makes the PKI instance of GetPKI; empty: the key-ring service. For tests and tools.
using TPKIFactory = std::function<TRef<IPKI>()>;
void SetPKIFactory(TPKIFactory factory);

// Installs the PKI as the transport's certificate source (the instance of GetPKI, made on the
// first request).
void InstallPKICertificateSource();

// Program end: ends waits for pass phrases, removes the certificate source and releases both
// instances. A later GetPKI or GetPKIConfig makes new ones.
void ReleasePKIGlobals();

}  // namespace halyard
