// The hand-written behaviour of the virtual medical record's classes and the package's
// registration.
#include "vmr/HL7_v2_VMR_V1Impl.h"

#include <thread>

#include "core/Exception.h"
#include "core/FailureKit.h"
#include "iso21090/isoCast.h"
#include "ocl/OCLText.h"

namespace halyard::HL7_v2_VMR_V1 {

namespace {

std::string TextOf(const TRef<IOCLString>& value) { return value ? value->GetasString() : std::string(); }

bool StringsEqual(const TRef<IOCLString>& a, const TRef<IOCLString>& b) {
  return OCLValuesEqual(TRef<IOCLAny>(a.get()), TRef<IOCLAny>(b.get()));
}

// A function-local static is constructed on first use, so a loader can be installed even while
// other static objects are being initialised. Callers hold LoadVMRFromFileLock for as long as they
// use the returned reference.
TLoadVMRFromFileProc& LoadVMRFromFileProc() {
  static TLoadVMRFromFileProc proc;
  return proc;
}

std::mutex& LoadVMRFromFileLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// Visitors

void RequireVisitor(const TRef<IRTTIVisitor>& visitor) {
  if (!visitor) throw EArgumentException(kNoVisitor);
}

TRef<IVMRV2Visitor> VMRVisitorOf(const TRef<IRTTIVisitor>& visitor) {
  return IsoCast<IVMRV2Visitor>(visitor.get());
}

TRef<IVMRV2Visitor> OptionalVMRVisitorOf(const TRef<IRTTIVisitor>& visitor) {
  return IsoQuery<IVMRV2Visitor>(visitor.get());
}

// ----------------------------------------------------------------------------------------------
// Observations

TObservation::TObservation() : FSelfLink(std::make_shared<TWeakLinkAnchor>(this)) {}

// Children reach their parent through this anchor (see Setparent) without owning it, so the link
// has to be cut when the parent goes.
TObservation::~TObservation() { FSelfLink->Cut(); }

std::int32_t TObservation::_Release() { return ReleaseCuttingLinks(*FSelfLink); }

// Two codings mark a root: the archetype entry code in its own code system, or the root LOINC code
// in the LOINC system. Code and system must match as a pair, and an observation missing either is
// no root.
bool TObservation::isArchetypeRoot() {
  TRef<ICD> code = GetobservationCode();
  if (!code) return false;
  TRef<IOCLString> codeText = code->Getcode();
  TRef<IOCLString> system = code->GetcodeSystem();
  if (!codeText || !system) return false;
  const std::string systemText = system->GetasString();
  const std::string text = codeText->GetasString();
  if (systemText == kArchetypeEntryCodeSystem && text == kArchetypeEntryCode) return true;
  if (systemText == kLOINCCodeSystem) return text == kVMRRootLOINCCode;
  return false;
}

// Looks at the direct components only. This observation's template ID serves as the code system to
// match, so without a template ID a translation in any code system will do.
TRef<IObservation> TObservation::findObservationByID(const TRef<IOCLString>& archetypeSubID) {
  TRef<ISequence_Observation_> components = Getcomponents();
  if (!components) return nullptr;
  return components->findObservationByID(GettemplateID(), archetypeSubID, false);
}

TRef<IObservation> TObservation::Getparent() {
  return FParentLink.Get();
}

// The parent is held by a weak link, since an owning reference back from a component its parent
// owns would form a cycle that reference counting never frees. Null detaches the observation.
void TObservation::Setparent(const TRef<IObservation>& value) {
  if (!value) {
    FParentLink.Reset();
    return;
  }
  // The anchor is a member of TObservation, so another implementation of IObservation cannot be
  // linked to and is refused.
  auto* parent = dynamic_cast<TObservation*>(value.get());
  if (!parent) throw EInvalidCast(kIsoInterfaceNotSupported);
  FParentLink = TWeakLink<TObservation>(parent->FSelfLink);
}

// Matches on the translations of an observation's code, not on the code itself, and returns the
// first hit in sequence order. With recursive set, an observation's components are searched before
// its next sibling: in [A, B], a match inside A wins over B.
TRef<IObservation> TSequence_Observation_::findObservationByID(const TRef<IOCLString>& templateID,
                                                               const TRef<IOCLString>& archetypeSubID,
                                                               bool recursive) {
  const bool anySystem = !templateID;
  for (std::int32_t i = 0; i < GetCount(); ++i) {
    TRef<IObservation> observation = GetItemsTyped(i);
    if (!observation) continue;
    TRef<ICD> code = observation->GetobservationCode();
    TRef<ISequence_CD_> translations = code ? code->Gettranslation() : nullptr;
    if (!translations) continue;
    for (std::int32_t t = 0; t < translations->GetCount(); ++t) {
      TRef<ICD> translation = translations->GetItemsTyped(t);
      if (!translation) continue;
      if (!anySystem && !StringsEqual(translation->GetcodeSystem(), templateID)) continue;
      if (StringsEqual(translation->Getcode(), archetypeSubID)) return observation;
    }
    if (recursive) {
      if (TRef<ISequence_Observation_> components = observation->Getcomponents()) {
        if (TRef<IObservation> found = components->findObservationByID(templateID, archetypeSubID, true)) {
          return found;
        }
      }
    }
  }
  return nullptr;
}

// ----------------------------------------------------------------------------------------------
// Allergy

std::string TAllergy::GetasString() {
  if (unDefined()) return TOCLAny::GetasString();
  // The full sentence needs all four parts: severity "Severe", reaction "rash", type "Drug" and
  // allergen "penicillin" give "Severe rash Drug reaction to penicillin". If one of the first
  // three is missing, the allergen stands alone.
  if (FallergySeverity && FallergenType && FallergyReaction && FallergenCode) {
    return FallergySeverity->GetasString() + " " + FallergyReaction->GetasString() + " " +
           FallergenType->GetasString() + " reaction to " + FallergenCode->GetasString();
  }
  if (FallergenCode) return FallergenCode->GetasString();
  return TOCLAny::GetasString();
}

// ----------------------------------------------------------------------------------------------
// GELLO factory

void SetLoadVMRFromFileProc(TLoadVMRFromFileProc proc) {
  std::lock_guard<std::mutex> lock(LoadVMRFromFileLock());
  LoadVMRFromFileProc() = std::move(proc);
}

TRef<ISinglePatient> TGelloFactory::loadFromFile(const TRef<IOCLString>& fileName) {
  TLoadVMRFromFileProc proc;
  {
    // The loader is copied under the lock and called after its release, so a slow load does not
    // block SetLoadVMRFromFileProc, and a loader may itself call that function without
    // deadlocking. With no loader installed the result is null.
    std::lock_guard<std::mutex> lock(LoadVMRFromFileLock());
    proc = LoadVMRFromFileProc();
  }
  return proc ? proc(TextOf(fileName)) : nullptr;
}

TRef<ICD> TGelloFactory::snomed_cd(const TRef<IOCLString>& snomedCode, const TRef<IOCLString>& displayText) {
  return TRef<ICD>(TCD::CreateSNOMED_CD(snomedCode, displayText).get());
}

namespace {
TRef<ICD> CodedIn(const TRef<IOCLString>& code, const TRef<IOCLString>& displayText, const char* system,
                  const char* systemName) {
  // The SNOMED constructor supplies the code and display text; both the system and its name must
  // then be replaced, or the value would still be labelled as SNOMED.
  TRef<TCD> made = TCD::CreateSNOMED_CD(code, displayText);
  made->SetcodeSystem(OCLNewString(system));
  made->SetcodeSystemName(OCLNewString(systemName));
  return TRef<ICD>(made.get());
}
}  // namespace

TRef<ICD> TGelloFactory::loinc_cd(const TRef<IOCLString>& loincCode, const TRef<IOCLString>& displayText) {
  return CodedIn(loincCode, displayText, kLOINCCodeSystem, kLOINCCodeSystemName);
}

TRef<ICD> TGelloFactory::rxnorm_cd(const TRef<IOCLString>& rxnormCode, const TRef<IOCLString>& displayText) {
  return CodedIn(rxnormCode, displayText, "2.16.840.1.113883.6.88", "RXNORM");
}

// ----------------------------------------------------------------------------------------------
// Patient

TSinglePatient::TSinglePatient() { FFactory = TRef<IGelloFactory>(MakeRef<TGelloFactory>().get()); }

// Runs the deferred load on first access. The thread that gets the lock first loads while others
// wait; later calls return at once, or rethrow the stored failure each time, since a failed load
// is not retried.
void TSinglePatient::BeforeGet() {
  // The acquire pairs with the release stores below: a thread that sees false here also sees the
  // loaded fields and any stored failure, without taking the lock.
  if (!FLoadPending.load(std::memory_order_acquire)) {
    if (FLoadFailure) std::rethrow_exception(FLoadFailure);
    return;
  }
  // Recursive because the loader fills this same patient, and accessors it uses may come back here
  // on the same thread.
  std::lock_guard<std::recursive_mutex> lock(FLoadLock);
  // The loading thread itself: answer what is set so far.
  if (FLoading) return;
  // Another thread may have finished the load while this one waited for the lock.
  if (!FLoadPending.load(std::memory_order_relaxed)) {
    if (FLoadFailure) std::rethrow_exception(FLoadFailure);
    return;
  }
  // Taking the context out of the field lets it be released when this call ends, whether the load
  // succeeds or fails.
  TRef<IInterface> context = std::move(FContext);
  FContext = nullptr;
  if (!context) {
    FLoadPending.store(false, std::memory_order_release);
    return;
  }
  // The destructor ends the load on both paths. After a failure it runs only once the handler
  // below has stored the exception, so no thread can see the load finished without also seeing its
  // failure.
  struct TDone {
    TSinglePatient& Patient;
    ~TDone() {
      Patient.FLoading = false;
      Patient.FLoadPending.store(false, std::memory_order_release);
    }
  } done{*this};
  FLoading = true;
  try {
    TRef<ISinglePatient> self(this);
    // A record repeats its codes, units and dates: the Strings the load makes share their texts.
    TOCLTextSharing sharing;
    // FLoadVMR takes precedence over FLoadVMREvent; with neither set, the load ends with the
    // fields as they stand.
    if (FLoadVMR) {
      FLoadVMR(self, context);
    } else if (FLoadVMREvent) {
      FLoadVMREvent(self, context);
    }
  } catch (...) {
    // Neither needs memory: the failure in flight is referred to, not copied, and memory that
    // ran out is the failure made in advance.
    FLoadFailure = std::current_exception();
    FLoadFailureShown = KeepFailure();
    throw;
  }
}

std::shared_ptr<const Exception> TSinglePatient::LoadFailure() const {
  // Asking does not start a load: null means that it is pending, still running or did not fail.
  if (FLoadPending.load(std::memory_order_acquire)) return nullptr;
  return FLoadFailureShown;
}

void TSinglePatient::populate(const TRef<IOCLAny>& source) {
  TRef<ISinglePatient> from = Supports<ISinglePatient>(source);
  if (!from) {
    TRef<IRTTIClass> type = source ? source->GetInstanceType() : nullptr;
    throw EQDException(kVMRPopulateWrongClass,
                       {type ? type->GetName() : std::string("nil"), std::string("SinglePatient")});
  }
  // This patient's own pending load must run first; left for later, it would write over the values
  // taken from the source.
  BeforeGet();
  std::lock_guard<std::recursive_mutex> lock(FLoadLock);
  if (from.get() == static_cast<ISinglePatient*>(this)) return;
  SethistoryOfPresentingComplaint(from->GethistoryOfPresentingComplaint());
  Setallergies(from->Getallergies());
  Setobservations(from->Getobservations());
  Setimmunizations(from->Getimmunizations());
  Setappointments(from->Getappointments());
  SetfamilyHistory(from->GetfamilyHistory());
  SetpregnancyHistory(from->GetpregnancyHistory());
  Setalerts(from->Getalerts());
  SetproblemList(from->GetproblemList());
  SethistoryOfPastIllness(from->GethistoryOfPastIllness());
  Setprocedures(from->Getprocedures());
  SetsubstanceUse(from->GetsubstanceUse());
  SetexerciseHistory(from->GetexerciseHistory());
  SetsocialHistory(from->GetsocialHistory());
  Setprovider(from->Getprovider());
  Setmedications(from->Getmedications());
  Setpatient(from->Getpatient());
  Setvitals(from->Getvitals());
  Setencounters(from->Getencounters());
  SetlabOrders(from->GetlabOrders());
}

// Returns the matching archetype root with the latest date. Only a strictly later date replaces
// the current choice, so of roots dated 2019, 2021 and 2021 the second is returned; a later
// candidate without a date does not replace it.
TRef<IObservation> TSinglePatient::archetypeByID(const TRef<IOCLString>& archetypeID) {
  BeforeGet();
  // The local reference keeps the sequence alive through the loop even if the field is set anew
  // meanwhile.
  TRef<ISequence_Observation_> observations = Fobservations;
  if (!observations) return nullptr;
  TRef<IObservation> best;
  for (std::int32_t i = 0; i < observations->GetCount(); ++i) {
    TRef<IObservation> candidate = observations->GetItemsTyped(i);
    if (!candidate || !candidate->isArchetypeRoot() || !StringsEqual(candidate->GettemplateID(), archetypeID)) {
      continue;
    }
    if (!best) {
      best = candidate;
      continue;
    }
    TRef<ITS> bestDate = best->GetdateTime();
    TRef<ITS> date = candidate->GetdateTime();
    if (bestDate && date && bestDate->_LessThan(TRef<IOCLAny>(date.get()))) best = candidate;
  }
  return best;
}

// Matches as archetypeByID does but keeps every match, in sequence order rather than by date. Null
// means there is no observation sequence at all; no match gives an empty sequence.
TRef<ISequence_Observation_> TSinglePatient::archetypesByID(const TRef<IOCLString>& archetypeID) {
  BeforeGet();
  TRef<ISequence_Observation_> observations = Fobservations;
  if (!observations) return nullptr;
  auto found = MakeRef<TSequence_Observation_>();
  for (std::int32_t i = 0; i < observations->GetCount(); ++i) {
    TRef<IObservation> candidate = observations->GetItemsTyped(i);
    if (candidate && candidate->isArchetypeRoot() && StringsEqual(candidate->GettemplateID(), archetypeID)) {
      found->Add(TRef<IOCLAny>(candidate.get()));
    }
  }
  return TRef<ISequence_Observation_>(found.get());
}

// ----------------------------------------------------------------------------------------------
// Incoming observation

TRef<ISinglePatient> TIncomingObservation::Getvmr() {
  // Loaded on first request and kept; a null result is not remembered, so the next call tries
  // again.
  if (!Fvmr) Fvmr = LoadVMR();
  return Fvmr;
}

// ----------------------------------------------------------------------------------------------
// Registration

void RegisterVMRPackage() { RegisterVMRClassesGen(OCLRegistry()); }

void UnregisterVMRPackage() { UnregisterVMRClassesGen(); }

}  // namespace halyard::HL7_v2_VMR_V1
