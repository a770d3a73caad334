// A result message view over segments the test already holds: one patient, one order and its
// observations. Header only: include it where the HL7 model is linked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"

namespace halyard {

// Presents segments placed in its protected fields as a result message with at most one patient
// and one order. Observations are read through a cursor: SetOBXIndex picks one, then GetOBX
// returns it.
class TOBXGroupORX : public TebInterfacedObject, public virtual IMESSAGE_ORX {
 public:
  TRef<IPID> GetPID() override { return FPID; }
  std::string GetMessageType() override {
    return FMSH ? FMSH->GetMessage_Type()->GetMessageType() : "";
  }
  std::int32_t GetPIDCount() override { return FPID ? 1 : 0; }
  std::int32_t GetPIDIndex() override { return 0; }
  // Ignored, as the only patient is at index 0.
  void SetPIDIndex(std::int32_t) override {}
  // With three observations, 0 to 2 work; 3 throws std::out_of_range, as does -1, which the cast
  // makes huge. An empty list throws at any index.
  TRef<IOBX> GetOBX() override { return FOBX.at(static_cast<std::size_t>(FIndex)); }
  std::int32_t GetOBXCount() override { return static_cast<std::int32_t>(FOBX.size()); }
  std::int32_t GetOBXIndex() override { return FIndex; }
  void SetOBXIndex(std::int32_t index) override { FIndex = index; }
  TRef<IOBR> GetOBR() override { return FOBR; }
  std::int32_t GetOBRCount() override { return FOBR ? 1 : 0; }
  std::int32_t GetOBRIndex() override { return 0; }
  void SetOBRIndex(std::int32_t) override {}
  TRef<IMSH> GetMSH() override { return FMSH; }
  // The absent segments give null with a count of 0, so the two answers agree.
  TRef<IORC> GetORC() override { return nullptr; }
  std::int32_t GetORCCount() override { return 0; }
  TRef<IPV1> GetPV1() override { return nullptr; }
  std::int32_t GetPV1Count() override { return 0; }
  std::int32_t GetPV2Count() override { return 0; }
  TRef<IPV2> GetPV2() override { return nullptr; }

 protected:
  // A derived class fills these; a null reference counts as an absent segment.
  std::vector<TRef<IOBX>> FOBX;
  TRef<IOBR> FOBR;
  TRef<IMSH> FMSH;
  TRef<IPID> FPID;

 private:
  // Zero-based, and unchanged when FOBX is refilled.
  std::int32_t FIndex = 0;
};

}  // namespace halyard
