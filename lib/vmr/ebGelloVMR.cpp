// The record factory, its installation for the editing model, and the editing model's archetype
// values answered by the record.
#include "vmr/ebGelloVMR.h"

#include "archetype/ArchetypeGlobals.h"
#include "editing/SinglePatientIntf.h"
#include "vmr/VMRHL7V2.h"
#include "vmr/VmrExceptions.h"
#include "vmr/ebGelloArchetype.h"

namespace halyard::HL7_v2_VMR_V1 {

namespace ebGelloVMR {

// The three factories here only pass on to the converter, which decides how the record is built
// and what a failure looks like.
TRef<ISinglePatient> TOCLModel::CreateFromHL7Data(const std::string& HL7Data) {
  return TVMRV2_HL7v2ToVMR::ConvertHL7Batch(HL7Data);
}

TRef<ISinglePatient> TOCLModel::CreateFromHL7Translator(THL7MsgTranslator& HL7translator) {
  return TVMRV2_HL7v2ToVMR::ConvertHL7Translator(HL7translator);
}

TRef<ISinglePatient> TOCLModel::CreateFromPID(const TRef<IPID>& APID) {
  return TVMRV2_HL7v2ToVMR::CreateFromPID(APID);
}

}  // namespace ebGelloVMR

namespace {

// The editing model's view of a record: its archetype values. Kept apart from the record's class
// so that the editing model's ISinglePatient never meets the package's of the same name.
class TVMRArchetypeValues : public TebInterfacedObject, public virtual ::halyard::ISinglePatient {
 public:
  // The view holds a counted reference, so the record lives at least as long as the view the
  // editing model has.
  explicit TVMRArchetypeValues(TRef<TSinglePatient> record) : FRecord(std::move(record)) {}
  std::optional<std::string> ArchetypeValue(const std::string& archetypeID, const std::string& path) override {
    // Nothing is stored in the view, so each call sees the record as it is at that moment.
    return FRecord->ArchetypeValue(archetypeID, path);
  }

 private:
  TRef<TSinglePatient> FRecord;
};

// Turns the general instance of the archetype rules into an observation. It raises instead of
// answering null, which is why the functions below use the result without a check.
TRef<IObservation> ObservationOf(IRTTIClassInstance& instance) {
  TRef<IObservation> observation = Supports<IObservation>(&instance);
  if (!observation) throw EInvalidCast("Interface not supported");
  return observation;
}

TRef<ISequence_Observation_> ObservationsOf(IRTTIClassInstance& instance) {
  TRef<ISequence_Observation_> sequence = Supports<ISequence_Observation_>(&instance);
  if (!sequence) throw EInvalidCast("Interface not supported");
  return sequence;
}

// A null observation becomes a null instance, so "none" passes through to the rules unchanged.
TRef<IRTTIClassInstance> AsInstance(const TRef<IObservation>& observation) {
  return TRef<IRTTIClassInstance>(observation.get());
}

// What archetype rules (lib/archetype) need of observations and records.
TArchetypeRecordAccess ArchetypeRecordAccessOfVMR() {
  // The rules see records, observations and sequences only as IRTTIClassInstance. Each function in
  // this table finds the interface it needs and raises EInvalidCast for an instance of the wrong
  // kind, except IsObservation, which answers false and can be used to ask first.
  TArchetypeRecordAccess access;
  access.NewPatientRecord = [] { return TRef<IOCLAny>(MakeRef<ebGelloVMR::TOCLModel>().get()); };
  access.IsObservation = [](IRTTIClassInstance& instance) { return static_cast<bool>(Supports<IObservation>(&instance)); };
  access.UniqueID = [](IRTTIClassInstance& instance) { return ObservationOf(instance)->Getunique_id(); };
  access.SetUniqueID = [](IRTTIClassInstance& instance, const std::string& id) {
    ObservationOf(instance)->Setunique_id(id);
  };
  access.SetParent = [](IRTTIClassInstance& instance, const TRef<IRTTIClassInstance>& parent) {
    // A null parent clears the link; a parent that is given must itself be an observation.
    ObservationOf(instance)->Setparent(parent ? ObservationOf(*parent) : nullptr);
  };
  access.ComponentCount = [](IRTTIClassInstance& instance) {
    TRef<ISequence_Observation_> components = ObservationOf(instance)->Getcomponents();
    // An observation without a sequence counts as having no components.
    return components ? components->GetCount() : 0;
  };
  access.Component = [](IRTTIClassInstance& instance, int index) {
    // The index counts from 0, unlike the numbers in a path, and must be below ComponentCount;
    // with a count of 0 there may be no sequence to read from.
    return AsInstance(ObservationOf(instance)->Getcomponents()->GetItemsTyped(index));
  };
  access.FormParent = [](IRTTIClassInstance& instance) {
    // The parent here is the one the form gives, read through IHL7Observation, and not the one set
    // by SetParent. An observation without that interface raises; one at the root of its form
    // answers null.
    TRef<IHL7Observation> form = Supports<IHL7Observation>(&instance);
    if (!form) throw EInvalidCast("Interface not supported");
    return AsInstance(form->GetParentObservation());
  };
  // This function and the two after it expect the instance to be a sequence of observations, not a
  // single observation.
  access.SequenceCount = [](IRTTIClassInstance& instance) { return ObservationsOf(instance)->GetCount(); };
  access.SequenceItem = [](IRTTIClassInstance& instance, int index) {
    return AsInstance(ObservationsOf(instance)->GetItemsTyped(index));
  };
  access.FindBySubID = [](IRTTIClassInstance& instance, const std::string& subID) {
    return AsInstance(ObservationsOf(instance)->findObservationByID(nullptr, OCLNewString(subID), false));
  };
  return access;
}

}  // namespace

// Installs both hooks through which other libraries reach the records without knowing their
// classes. It has to run before archetype rules or the editing model ask for a record.
void RegisterVMR() {
  SetArchetypeRecordAccess(ArchetypeRecordAccessOfVMR());
  SetSinglePatientFactory([](const std::string& hl7Data) -> TRef<::halyard::ISinglePatient> {
    TRef<HL7_v2_VMR_V1::ISinglePatient> record = ebGelloVMR::TOCLModel::CreateFromHL7Data(hl7Data);
    // ArchetypeValue belongs to the class and not to the package's interface, hence the cast. A
    // null record, or one of another class, gives the editing model null.
    auto* patient = dynamic_cast<TSinglePatient*>(record.get());
    if (!patient) return nullptr;
    return TRef<::halyard::ISinglePatient>(MakeRef<TVMRArchetypeValues>(TRef<TSinglePatient>(patient)).get());
  });
}

// Finds the archetype's root, walks the path below it and answers the value as text. No result
// means that some step found nothing; a defined value whose text is empty still answers "". An
// empty path reads the value of the root itself.
std::optional<std::string> TSinglePatient::ArchetypeValue(const std::string& archetypeID,
                                                          const std::string& path) {
  TRef<IObservation> root = archetypeByID(OCLNewString(archetypeID));
  if (!root) return std::nullopt;
  TRef<IObservation> found;
  try {
    found = FindObservationByPath(root, path);
  } catch (const EGELLOException&) {
    // A letter's path that names no component: no such item.
    return std::nullopt;
  }
  // A number outside the components does not raise but answers an undefined observation, so this
  // test is what catches a path like "9" below a root with three components.
  if (!found || found->unDefined()) return std::nullopt;
  TRef<IOCLAny> value = found->Getvalue();
  // An observation can be defined while its value is not, for example a form node that has not
  // been filled in, so the value is tested separately.
  if (!value || value->unDefined()) return std::nullopt;
  return value->GetasString();
}

}  // namespace halyard::HL7_v2_VMR_V1
