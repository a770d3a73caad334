// The patient and provider finders.
#include "hl7client/lookups/HL7Finders.h"

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"
#include "core/ebSubNotify.h"
#include "ebobj/ebTransportServices.h"
#include "hl7/IPIDGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/lookups/DThreadedLookup.h"
#include "hl7client/lookups/HL7InThreadIntf.h"

namespace halyard {

namespace {

// Looks up patients by name and birth date and providers by number, and raises an event with the
// segment found. A search goes to the broker under the finder's own subscriber; the broker's
// signal enters RecieveEvent, which collects the reply and gives it to ProcessResponse, where the
// number of matching segments decides what happens. The provider finder tries the shared cache
// first and can also run its request on the calling thread. Each subscriber's event captures the
// finder's raw pointer, so the destructors must unsubscribe.
constexpr int kFinderLogLevel = 3;

// The last segment named exactly `name` of the reply, and how many there are.
template <class I>
std::int32_t LastSegment(THL7Combo& reply, const char* name, TRef<I>& last) {
  // With PID segments at indexes 1 and 4 it returns 2 and leaves the one at 4 in last; with none
  // it returns 0 and last is untouched.
  THL7MsgTranslator& translator = reply.HL7Decoder();
  std::int32_t found = 0;
  const std::int32_t count = translator.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (translator.GetSegmentName(index) != name) continue;
    ++found;
    last = Supports<I>(translator.GetSegment(index));
  }
  return found;
}

// A finder's end: its event is forgotten and the broker drops its registrations and the reply
// that waits for it. A destructor raises nothing.
void Unsubscribe(const TRef<ISubScribe>& subscriber, const char* location) {
  // Done first and outside the try, so the callback into the dying finder is gone even if the
  // broker call raises.
  subscriber->RemoveEvent();
  try {
    GetThreadedLookup()->UnregisterObject(subscriber);
  } catch (const Exception& e) {
    if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, location, false);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Patients

THL7PatientFinder::THL7PatientFinder(TComponent* owner) : TComponent(owner) {
  FSubscriber = TSubscriber::CreateForEvent(
      [this](const std::string& key, ISignalServer& server) { RecieveEvent(key, server); });
}

THL7PatientFinder::~THL7PatientFinder() {
  Unsubscribe(FSubscriber, "THL7PatientFinder.Destroy");
}

void THL7PatientFinder::SetServerConnection(const TRef<IHL7Connect>& value) {
  FServerConnection = value;
}

void THL7PatientFinder::FindPatient(const std::string& familyName, const std::string& givenName,
                                    const std::string& dateOfBirth) {
  // The counter is a gate: after one search, further calls do nothing, even for another name,
  // until Clear. It rises before the request is built, so a search that raises counts too.
  if (!FEnabled || Fcounter >= 1) return;
  ++Fcounter;
  TRef<IPatientLookupProducer> producer =
      HL7RequestProducers()->ProducePatientLookup(1, THL7MessageType::mtORU_R);
  producer->SetConnection(FServerConnection);
  producer->SetSurname(familyName);
  producer->SetFirstname(givenName);
  producer->SetDOB(dateOfBirth);
  // Up to 100 exact matches may come back, which lets ProcessResponse tell a unique patient from
  // several.
  producer->SetMaxMatches(kPatientMaxMatches);
  producer->SetMatchType(TLookupMatchType::mtExact);
  GetThreadedLookup()->ExecuteObject(FSubscriber, producer);
}

void THL7PatientFinder::RecieveEvent(const std::string&, ISignalServer&) {
  // Collecting removes the reply from the broker; an empty result means none was waiting, and
  // ProcessResponse ignores it.
  ProcessResponse(GetThreadedLookup()->GetResponse(FSubscriber));
}

void THL7PatientFinder::ProcessResponse(const std::string& hl7Message) {
  if (hl7Message.empty()) return;
  THL7Combo reply(this);
  reply.LoadFromString(hl7Message);
  TRef<IPID> pid;
  const std::int32_t found = LastSegment(reply, "PID", pid);
  if (found == 1) {
    // Raised while the parsed reply is still in scope; zero PIDs raise nothing.
    HaveFoundPatient(pid);
  } else if (found > 1) {
    TRef<IPID> chosen;
    // The event follows only when the handler returns true, with chosen passed on as the handler
    // left it. The reply is logged whether or not one was picked.
    if (HaveFoundMultiplePatients(reply, chosen)) HaveFoundPatient(chosen);
    if (TRef<IebLog> log = FrameworkLog())
      log->SendString(kFinderLogLevel, kManyPatientsFound, hl7Message);
  }
}

void THL7PatientFinder::HaveFoundPatient(const TRef<IPID>& pid) {
  if (OnHaveFoundPatient) OnHaveFoundPatient(this, pid);
}

bool THL7PatientFinder::HaveFoundMultiplePatients(THL7Combo& combo, TRef<IPID>& pid) {
  // Without a handler the answer is false, so several matches raise no patient event.
  return OnHaveFoundMultiplePatients && OnHaveFoundMultiplePatients(this, combo, pid);
}

// ---------------------------------------------------------------------------------------------
// Providers

THL7ProviderFinder::THL7ProviderFinder(TComponent* owner) : TComponent(owner) {
  FSubscriber = TSubscriber::CreateForEvent(
      [this](const std::string& key, ISignalServer& server) { RecieveEvent(key, server); });
}

THL7ProviderFinder::~THL7ProviderFinder() {
  Unsubscribe(FSubscriber, "THL7ProviderFinder.Destroy");
}

void THL7ProviderFinder::FindProvider(const std::string& idNumber, bool inThread) {
  // Here the counter does not limit searches; it numbers them and is passed to the producer. Cache
  // hits use up a number too.
  ++Fcounter;
  TRef<ISTFCache> cache = HL7STFCache();
  // A cache hit raises the event before FindProvider returns, even when inThread is true, so
  // callers must be ready for it. It is not added again, hence the false.
  if (cache->HaveProviderinCache(idNumber)) {
    TRef<ISTF> stf = Supports<ISTF>(cache->STFFromProviderNo(idNumber, "UPIN", false, true));
    HALYARD_ASSERT(stf != nullptr, kNilSTFFromCache);
    HaveFoundProvider(stf, false);
    return;
  }
  TRef<IHL7Executer> producer = HL7RequestProducers()->ProduceProviderLookupForIDNumber(
      idNumber, Fcounter, THL7MessageType::mtSTF);
  if (inThread) {
    GetThreadedLookup()->ExecuteObject(FSubscriber, producer);
  } else if (producer->ExecuteInCallingThread(nullptr)) {
    ProcessResponse(producer->GetResponse());
  }
}

void THL7ProviderFinder::RecieveEvent(const std::string&, ISignalServer&) {
  ProcessResponse(GetThreadedLookup()->GetResponse(FSubscriber));
}

void THL7ProviderFinder::ProcessResponse(const std::string& hl7Message) {
  if (hl7Message.empty()) return;
  TRef<ISTF> stf;
  std::int32_t found = 0;
  {
    // The parsed reply is released at the end of this block; only the STF reference outlives it,
    // to be used in the event.
    THL7Combo reply;
    reply.LoadFromString(hl7Message);
    found = LastSegment(reply, "STF", stf);
  }
  // None or several STF segments raise no event and leave the cache alone.
  if (found == 1) HaveFoundProvider(stf, true);
}

void THL7ProviderFinder::HaveFoundProvider(const TRef<ISTF>& stf, bool addToCache) {
  // Cached before the event, so the handler already finds the cache updated.
  if (addToCache) HL7STFCache()->AddSTF(stf);
  if (OnHaveFoundProvider) OnHaveFoundProvider(this, stf);
}

}  // namespace halyard
