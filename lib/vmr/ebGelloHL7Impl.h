// The patient model made for one PID: a record whose demographics come from the PID it keeps,
// with the HL7 side of IHL7Model (the PID, archetype roots and the observations below them).
#pragma once

#include <string>

#include "core/AtomicRef.h"

#include "vmr/ebGelloHL7Intf.h"
#include "vmr/ebGelloVMR.h"

namespace halyard::HL7_v2_VMR_V1::ebGelloHL7Impl {

class TOCLModel : public ebGelloVMR::TOCLModel, public virtual IHL7Model {
 public:
  // As the base: an empty record; GetPID makes its PID on first use.
  static TRef<TOCLModel> Create() { return MakeRef<TOCLModel>(); }
  // The PID is kept; patient, patientID (empty unless the first PID-3 repeat has an ID number),
  // the legal name (PID-5; a PID without one gets an empty legal-name repeat added), dob, gender
  // and the Medicare number come from it. The rest of the record stays as Create leaves it.
  static TRef<TOCLModel> CreateForPID(const TRef<IPID>& APID);
  // Filled by ALoadVMR with AContext on the record's first use; the PID is kept.
  static TRef<TOCLModel> CreateDeferredLoadForPID(const TRef<IPID>& APID, TLoadVMREvent ALoadVMR,
                                                  const TRef<IInterface>& AContext);

  void LoadHL7Data(const std::string&) override {}
  void AddHL7Data(const std::string&) override {}
  void ReservedModelOperation3() override {}
  TRef<IObservation> FindObservation(const std::string& ArchetypeID,
                                     const std::string& ArchetypePath) override;
  TRef<IObservation> FindObservation(const TRef<IOCLString>& ArchetypeID,
                                     const TRef<IOCLString>& ArchetypePath);
  // archetypeByID of the record: the latest dated root; none without one.
  TRef<IObservation> GetArchetypeObservation(const std::string& ArchetypeID) override;
  // The kept PID, or a new free-standing PID segment kept from the first call on.
  TRef<IPID> GetPID() override;
  void ReservedModelOperation7() override {}

 private:
  // Made once, on the first read, on whichever thread asks first.
  TAtomicRef<IPID> FPID;
};

}  // namespace halyard::HL7_v2_VMR_V1::ebGelloHL7Impl
