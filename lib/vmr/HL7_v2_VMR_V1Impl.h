// The classes of the GELLO package "HL7_v2_VMR_V1", the virtual medical record of one patient:
// the generated classes (HL7_v2_VMR_V1ClassesGen.h, HL7_v2_VMR_V1SequencesGen.h) and the ones with
// behaviour of their own written here over their generated bases: observations and their
// searches, the blood pressure, the allergy's text form, the patient root with its deferred load
// and archetype look-ups, the GELLO factory and the incoming observation. RegisterVMRPackage
// binds them to the OCL class registry.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/Exception.h"
#include "core/ebWeakLink.h"
#include "iso21090/isoStringField.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/ebOCLAny.h"
#include "ocl/ebOCLCollections.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLString.h"
#include "vmr/HL7_v2_VMR_V1Intf.h"
#include "vmr/VMRBase.h"
#include "vmr/HL7_v2_VMR_V1_Visitor.h"

namespace halyard::HL7_v2_VMR_V1 {

inline constexpr const char* kPackageName = "HL7_v2_VMR_V1";
inline constexpr const char* kArchetypeEntryCodeSystem = "2.16.840.1.113883.2.3.3.10.16.2";
inline constexpr const char* kArchetypeEntryCode = "ENTRY";
inline constexpr const char* kVMRRootLOINCCode = "60572-5";
inline constexpr const char* kNoVisitor = "Accept needs a visitor";

// Accept's visitor checks: an empty visitor raises EArgumentException; VMRVisitorOf raises the
// interface-cast error for a visitor that is no IVMRV2Visitor, OptionalVMRVisitorOf answers null.
void RequireVisitor(const TRef<IRTTIVisitor>& visitor);
TRef<IVMRV2Visitor> VMRVisitorOf(const TRef<IRTTIVisitor>& visitor);
TRef<IVMRV2Visitor> OptionalVMRVisitorOf(const TRef<IRTTIVisitor>& visitor);

}  // namespace halyard::HL7_v2_VMR_V1

#include "vmr/HL7_v2_VMR_V1ClassesGen.h"

namespace halyard::HL7_v2_VMR_V1 {

// An observation. `parent` does not keep the parent alive: it reads empty once the parent's
// count has reached 0, so a tree of components never keeps itself alive, and a parent asked for
// while another thread frees it is answered counted or not at all.
class TObservation : public TObservationGen<THL7V2_VMRClass, TObservation> {
 public:
  TObservation();
  ~TObservation() override;
  // Cuts the links of the observation's components once the count is 0.
  std::int32_t _Release() override;

  // The default construction of Made (the actual class), then the nine arguments; Aid goes to
  // `identifier`.
  template <class Made = TObservation>
  static TRef<Made> CreateValued(const TRef<IEncounter>& Aencounter, const TRef<ICD>& AobservationCode,
                                 const TRef<ISequence_Observation_>& Acomponents, const TRef<III>& Aid,
                                 const TRef<IOCLAny>& Avalue, const TRef<IIVL_QTY>& AreferenceRange,
                                 const TRef<ICD>& AabnormalFlag, const TRef<ITS>& AdateTime,
                                 const TRef<ICD>& AspecimenCode) {
    auto made = MakeRef<Made>();
    made->Setencounter(Aencounter);
    made->SetobservationCode(AobservationCode);
    made->Setcomponents(Acomponents);
    made->Setidentifier(Aid);
    made->Setvalue(Avalue);
    made->SetreferenceRange(AreferenceRange);
    made->SetabnormalFlag(AabnormalFlag);
    made->SetdateTime(AdateTime);
    made->SetspecimenCode(AspecimenCode);
    return made;
  }

  void BreakCycles() override {}
  // The direct component whose code carries ArchetypeSubID under this observation's templateID.
  TRef<IObservation> findObservationByID(const TRef<IOCLString>& archetypeSubID) override;
  // Coded "ENTRY" in the archetype entry code system, or "60572-5" in LOINC.
  bool isArchetypeRoot() override;
  TRef<IObservation> Getparent() override;
  // Holds `value` without a reference; an observation of another implementation raises the
  // interface-cast error.
  void Setparent(const TRef<IObservation>& value) override;

 private:
  std::shared_ptr<TWeakLinkAnchor> FSelfLink;
  TWeakLink<TObservation> FParentLink;
};

class TBloodPressure : public TBloodPressureGen<TObservation, TBloodPressure> {};

// An allergy; its text form reads "Severe Rash Drug reaction to Penicillin".
class TAllergy : public TAllergyGen<THL7V2_VMRClass, TAllergy> {
 public:
  std::string GetasString() override;
};

// The sequence of observations with the archetype-node search.
class TSequence_Observation_ final
    : public TIsoTypedCollection<TOCLSequence, TSequence_Observation_, ISequence_Observation_, IObservation> {
 public:
  static const TOCLFactory& Factory() {
    return OCLFactoryOf<TSequence_Observation_>("TSequence_Observation_", &ISequence_Observation_Desc);
  }
  // Depth first, a parent before its components: the first observation one of whose code's
  // translations has code ArchetypeSubID (and code system templateID when it is given). An
  // observation without code or translations is skipped with its components.
  TRef<IObservation> findObservationByID(const TRef<IOCLString>& templateID,
                                         const TRef<IOCLString>& archetypeSubID, bool recursive) override;
};

// The GELLO factory of a patient record.
class TGelloFactory : public TGelloFactoryGen<THL7V2_VMRClass, TGelloFactory> {
 public:
  // What the installed loader answers for the file name; empty without one.
  TRef<ISinglePatient> loadFromFile(const TRef<IOCLString>& fileName) override;
  TRef<ICD> snomed_cd(const TRef<IOCLString>& snomedCode, const TRef<IOCLString>& displayText) override;
  TRef<ICD> loinc_cd(const TRef<IOCLString>& loincCode, const TRef<IOCLString>& displayText);
  TRef<ICD> rxnorm_cd(const TRef<IOCLString>& rxnormCode, const TRef<IOCLString>& displayText);
};

using TLoadVMRFromFileProc = std::function<TRef<ISinglePatient>(const std::string& fileName)>;
// The loader behind loadFromFile. Nothing installs one: a rule cannot make the program read a
// file of its choosing unless the program decides so.
void SetLoadVMRFromFileProc(TLoadVMRFromFileProc proc);

using TLoadVMRProc = void (*)(const TRef<ISinglePatient>& vmr, const TRef<IInterface>& context);
using TLoadVMREvent = std::function<void(const TRef<ISinglePatient>& vmr, const TRef<IInterface>& context)>;

// The record of one patient. A record made by CreateDeferredLoad is filled by its loader on the
// first getter, GetFactory or archetype look-up. The load runs once, under the record's lock:
// other threads wait for it, and the loading thread's own getters answer what is set so far. A
// loader that raises never runs again, and what it set is never read as a record: the failure is
// kept (without asking for memory) and every later getter, look-up and populate raises it again.
class TSinglePatient : public TSinglePatientGen<TOCLAny, TSinglePatient>, public virtual IVMRBase {
 public:
  TSinglePatient();

  template <class Made = TSinglePatient>
  static TRef<Made> CreateDeferredLoad(TLoadVMRProc load, const TRef<IInterface>& context) {
    auto made = MakeRef<Made>();
    made->FLoadVMR = load;
    made->FContext = context;
    made->FLoadPending.store(true, std::memory_order_release);
    return made;
  }
  template <class Made = TSinglePatient>
  static TRef<Made> CreateDeferredLoad(TLoadVMREvent load, const TRef<IInterface>& context) {
    auto made = MakeRef<Made>();
    made->FLoadVMREvent = std::move(load);
    made->FContext = context;
    made->FLoadPending.store(true, std::memory_order_release);
    return made;
  }

  // The most recent archetype root whose templateID is archetypeID (the first of equal dates; an
  // undated candidate keeps its place).
  TRef<IObservation> archetypeByID(const TRef<IOCLString>& archetypeID) override;
  // Every top-level archetype root of that archetype; empty without observations.
  TRef<ISequence_Observation_> archetypesByID(const TRef<IOCLString>& archetypeID) override;

  // The deferred load, run by every getter; raises the failure of a first load that failed.
  void BeforeGet();
  // The failure that ended the first load, as kept for a reader to show (an EOutOfMemory "Out of
  // memory" when memory ran out); null while the load is pending, after a whole one, and for a
  // record made whole. Runs no load.
  std::shared_ptr<const Exception> LoadFailure() const;

  // IVMRBase. populate runs this record's pending load first, then takes every property of
  // `source` (whose own load runs on the way) under this record's lock; a source that is no
  // record raises EQDException kVMRPopulateWrongClass. Lock and Unlock take the lock of the
  // deferred load, so a load in progress on another thread finishes first.
  void populate(const TRef<IOCLAny>& source) override;
  void Lock() override { FLoadLock.lock(); }
  void Unlock() override { FLoadLock.unlock(); }

  // The text of the value of the observation at `path` (1-based component numbers joined by
  // ".", FindObservationByPath) below the archetype's root (archetypeByID); nothing without a
  // root, for a path that is malformed or leaves the tree, and for an undefined value. The
  // editing model asks it through the patient factory RegisterVMR installs (ebGelloVMR.cpp).
  std::optional<std::string> ArchetypeValue(const std::string& archetypeID, const std::string& path);

 private:
  std::recursive_mutex FLoadLock;
  std::atomic<bool> FLoadPending{false};
  bool FLoading = false;
  TRef<IInterface> FContext;
  // The first load's failure: raised again by every read, and kept for showing. Both are set
  // before the load counts as done.
  std::exception_ptr FLoadFailure;
  std::shared_ptr<const Exception> FLoadFailureShown;
  TLoadVMRProc FLoadVMR = nullptr;
  TLoadVMREvent FLoadVMREvent;
};

// The context of rules over newly received observations.
class TIncomingObservation : public TIncomingObservationGen<TOCLAny, TIncomingObservation> {
 public:
  // `vmr`; while it is empty, LoadVMR's answer is stored and answered.
  TRef<ISinglePatient> Getvmr() override;
  // The patient's record for the observations; empty here.
  virtual TRef<ISinglePatient> LoadVMR() { return nullptr; }
};

// Registers the package "HL7_v2_VMR_V1" with the OCL registry, after "iso_21090_datatypes"; raises
// "Internal Error: OCL Registry has not been initialized." while there is no registry.
void RegisterVMRPackage();
// Clears every class's registered class (the package stays in the registry).
void UnregisterVMRPackage();

}  // namespace halyard::HL7_v2_VMR_V1

#include "vmr/HL7_v2_VMR_V1SequencesGen.h"

namespace halyard::HL7_v2_VMR_V1 {
void RegisterVMRClassesGen(TOCLClassRegistry& registry);
void UnregisterVMRClassesGen();
}  // namespace halyard::HL7_v2_VMR_V1
