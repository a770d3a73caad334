// An editing model seen through the read views of a received result message, so that the
// renderers that show and print received results can show and print the message being composed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7client/handlers/DORUProcess.h"

namespace halyard {

class THL7EditingModelBase;

inline constexpr const char* kNotImplemented = "Not Implemented";

// One patient, one order and the observations: the simple OBX first when it has text, then the
// OBX list. The segments are the model's own objects (later edits of their fields show); the
// list of observations is fixed when the view is made.
class TModelORXAdapter : public TebInterfacedObject,
                         public virtual IOBXSequence,
                         public virtual IMESSAGE_ORU,
                         public virtual IMESSAGE_ORX {
 public:
  // Fails an assertion for a null model.
  explicit TModelORXAdapter(THL7EditingModelBase* model);
  static TRef<IMESSAGE_ORX> CreateForModel(THL7EditingModelBase* model);

  std::string GetMessageType() override { return "ORU"; }
  TRef<IMSH> GetMSH() override { return FMSH; }
  TRef<IPID> GetPID() override { return FPID; }
  TRef<IPV1> GetPV1() override { return FPV1; }
  TRef<IPV2> GetPV2() override { return FPV2; }
  TRef<IORC> GetORC() override { return FORC; }
  TRef<IOBR> GetOBR() override { return FOBR; }
  std::int32_t GetPIDCount() override { return 1; }
  std::int32_t GetPV1Count() override { return 1; }
  std::int32_t GetPV2Count() override { return 1; }
  std::int32_t GetORCCount() override { return 1; }
  std::int32_t GetOBRCount() override { return 1; }
  std::int32_t GetPD1Count() override { return 0; }
  std::int32_t GetCTICount() override { return 0; }
  std::int32_t GetDSCCount() override { return 0; }
  std::int32_t GetPID_NTECount() override { return 0; }
  std::int32_t GetOBR_NTECount() override { return 0; }
  std::int32_t GetOBX_NTECount() override { return 0; }
  std::int32_t GetPIDIndex() override { return 0; }
  std::int32_t GetOBRIndex() override { return 0; }
  // Anything but 0 fails an assertion: the view has one patient and one order.
  void SetPIDIndex(std::int32_t value) override;
  void SetOBRIndex(std::int32_t value) override;
  // An index outside the observations raises the list's index error.
  TRef<IOBX> GetOBX() override;
  std::int32_t GetOBXCount() override { return static_cast<std::int32_t>(FOBXList.size()); }
  std::int32_t GetOBXIndex() override { return FOBXIndex; }
  void SetOBXIndex(std::int32_t value) override { FOBXIndex = value; }
  // A composed result has none of these: each raises "Not Implemented".
  TRef<IPD1> GetPD1() override;
  TRef<IDSC> GetDSC() override;
  TRef<IInterface> GetCTI(std::int32_t index) override;
  TRef<INTE> GetPID_NTE(std::int32_t index) override;
  TRef<INTE> GetOBR_NTE(std::int32_t index) override;
  TRef<INTE> GetOBX_NTE(std::int32_t index) override;

 private:
  TRef<IMSH> FMSH;
  TRef<IPID> FPID;
  TRef<IPV1> FPV1;
  TRef<IORC> FORC;
  TRef<IOBR> FOBR;
  std::vector<TRef<IOBX>> FOBXList;
  std::int32_t FOBXIndex = 0;
  TRef<IPV2> FPV2;
};

}  // namespace halyard
