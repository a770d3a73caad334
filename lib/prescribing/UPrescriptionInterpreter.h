// The readers that fill a prescription from the patient's PID and its prescriber from the
// prescriber's staff record (STF).
#pragma once

#include "core/ebInterface.h"
#include "hl7/IPIDGen.h"
#include "hl7/ISTFGen.h"
#include "prescribing/ebPrescriptionIntf.h"

namespace halyard {

class TPatientInterpreter {
 public:
  // Medicare and DVA numbers, the names (both parts of one repetition, legal first), the
  // current address and the birth date (HL7TSToDateTime with the zone ignored: -30000 when
  // missing; a malformed one raises the HL7 layer's error). The PBE number, safety net and
  // concessional flags are reset, never read. Null arguments do nothing.
  static void LoadFromPID(const TRef<IPID>& pid, const TRef<IQDPrescriptionData>& data);
  static void LoadFromPID(const TRef<IPID>& pid, IQDPrescriptionData& data);
};

class IPrescriberInterpreter : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{F3AC9216-EEEE-4B25-8F2D-6F0E6E4F1279}";
  virtual void LoadFromSTF(const TRef<ISTF>& stf, const TRef<IQDPrescriptionData>& data) = 0;
};

class TPrescriberInterpreter : public TebInterfacedObject, public virtual IPrescriberInterpreter {
 public:
  // The prescriber's names and degree (STF-3), the first office address (STF-11, with the
  // practice name from its other designation; kept as it was without one), the work phone's
  // local number (STF-10), the prescriber number (STF-2 "PRES" of "AUSHIC") and the record's
  // provider number (STF-2 "UPIN" of "AUSHICPR", else the program's own provider identifier).
  // Null arguments do nothing.
  void LoadFromSTF(const TRef<ISTF>& stf, const TRef<IQDPrescriptionData>& data) override;
  static void LoadFromSTF(const TRef<ISTF>& stf, IQDPrescriptionData& data);
  // LoadFromSTF when there is a staff record.
  static void LoadPrescriber(const TRef<ISTF>& stf, const TRef<IQDPrescriptionData>& data);
  // Another prescriber chosen: every detail of the one before is dropped (names, numbers,
  // address, state and practice, and the provider number), then the staff record, when there is
  // one, is loaded. False without a record: the prescription then has no prescriber.
  static bool ReplacePrescriber(const TRef<ISTF>& stf, const TRef<IQDPrescriptionData>& data);
};

}  // namespace halyard
