// The patient and provider finders: non-visual components that look up, without blocking the
// main thread, the patient or provider a document's text names, and raise an event with the
// PID or STF found. The provider finder answers from the provider cache when it can.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/Component.h"
#include "core/ebInterface.h"

namespace halyard {

class IHL7Connect;
class IPID;
class ISignalServer;
class ISTF;
class ISubScribe;
class THL7Combo;

inline constexpr const char* kManyPatientsFound = "This is Patients we found but > 1";
inline constexpr const char* kNilSTFFromCache =
    "THL7ProviderFinder.FindProvider has NIL stf from STF Cache!";
inline constexpr std::int32_t kPatientMaxMatches = 100;

using THaveFoundPatient = std::function<void(TObject* sender, const TRef<IPID>& pid)>;
// Given the reply holding several patients, the receiver may pick one (true with `pid` set).
using THaveFoundMultiplePatients =
    std::function<bool(TObject* sender, THL7Combo& combo, TRef<IPID>& pid)>;
using THaveFoundProvider = std::function<void(TObject* sender, const TRef<ISTF>& stf)>;

// Makes one search until Clear; the reply comes back through the threaded look-up broker.
class THL7PatientFinder : public TComponent {
 public:
  explicit THL7PatientFinder(TComponent* owner = nullptr);
  // Unregisters from the broker, which also discards a waiting reply.
  ~THL7PatientFinder() override;

  // Starts a search when enabled and none was started since the last Clear.
  void FindPatient(const std::string& familyName, const std::string& givenName,
                   const std::string& dateOfBirth);
  void Clear() { Fcounter = 0; }
  void RecieveEvent(const std::string& key, ISignalServer& server);
  // Raises the event for exactly one PID; for several, asks OnHaveFoundMultiplePatients.
  void ProcessResponse(const std::string& hl7Message);

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }
  const TRef<IHL7Connect>& ServerConnection() const { return FServerConnection; }
  void SetServerConnection(const TRef<IHL7Connect>& value);
  THaveFoundPatient OnHaveFoundPatient;
  THaveFoundMultiplePatients OnHaveFoundMultiplePatients;

 protected:
  virtual void HaveFoundPatient(const TRef<IPID>& pid);
  virtual bool HaveFoundMultiplePatients(THL7Combo& combo, TRef<IPID>& pid);

 private:
  std::int32_t Fcounter = 0;
  bool FEnabled = true;
  TRef<IHL7Connect> FServerConnection;
  TRef<ISubScribe> FSubscriber;
};

// Finds providers by number: from the provider cache at once, else from the server.
class THL7ProviderFinder : public TComponent {
 public:
  explicit THL7ProviderFinder(TComponent* owner = nullptr);
  ~THL7ProviderFinder() override;

  // `inThread`: through the broker (the reply comes later); else on the calling thread.
  void FindProvider(const std::string& idNumber, bool inThread);
  void Clear() { Fcounter = 0; }
  void RecieveEvent(const std::string& key, ISignalServer& server);
  // Exactly one STF: added to the provider cache, then the event.
  void ProcessResponse(const std::string& hl7Message);

  THaveFoundProvider OnHaveFoundProvider;

 protected:
  virtual void HaveFoundProvider(const TRef<ISTF>& stf, bool addToCache);

 private:
  std::int32_t Fcounter = 0;
  TRef<ISubScribe> FSubscriber;
};

}  // namespace halyard
