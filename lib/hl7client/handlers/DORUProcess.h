// The result reader of the conversion of results into report text: an ORU text or batch read
// message by message against one template in which the OBX are children of their OBR.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/ebInterfaceBase.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7client/handlers/DHandlerSupport.h"

namespace halyard {

class IDSC;
class IPD1;
class THL7ComboBase;
class THL7Map;

// The full view of one ORU: patients with their notes, visits and PD1, orders with their notes
// and CTI, observations with their notes, and DSC. Indexes are 0-based.
class IMESSAGE_ORU : public virtual IInterface {
 public:
  // The CTI at `index` in the current order group.
  virtual TRef<IInterface> GetCTI(std::int32_t index) = 0;
  virtual std::int32_t GetCTICount() = 0;
  virtual TRef<IDSC> GetDSC() = 0;
  virtual std::int32_t GetDSCCount() = 0;
  virtual TRef<INTE> GetOBR_NTE(std::int32_t index) = 0;
  virtual std::int32_t GetOBR_NTECount() = 0;
  virtual TRef<INTE> GetOBX_NTE(std::int32_t index) = 0;
  virtual std::int32_t GetOBX_NTECount() = 0;
  virtual TRef<IORC> GetORC() = 0;
  virtual std::int32_t GetORCCount() = 0;
  virtual TRef<IPD1> GetPD1() = 0;
  virtual std::int32_t GetPD1Count() = 0;
  virtual TRef<INTE> GetPID_NTE(std::int32_t index) = 0;
  virtual std::int32_t GetPID_NTECount() = 0;
  virtual TRef<IPV1> GetPV1() = 0;
  virtual std::int32_t GetPV1Count() = 0;
  virtual TRef<IPV2> GetPV2() = 0;
  virtual std::int32_t GetPV2Count() = 0;
  virtual TRef<IMSH> GetMSH() = 0;
  virtual TRef<IOBR> GetOBR() = 0;
  virtual std::int32_t GetOBRCount() = 0;
  virtual std::int32_t GetOBRIndex() = 0;
  virtual TRef<IOBX> GetOBX() = 0;
  virtual std::int32_t GetOBXCount() = 0;
  virtual std::int32_t GetOBXIndex() = 0;
  virtual TRef<IPID> GetPID() = 0;
  virtual std::int32_t GetPIDCount() = 0;
  virtual std::int32_t GetPIDIndex() = 0;
  virtual void SetOBRIndex(std::int32_t value) = 0;
  virtual void SetOBXIndex(std::int32_t value) = 0;
  virtual void SetPIDIndex(std::int32_t value) = 0;
};

// A loaded ORU text.
class IProcessORU : public virtual IInterface {
 public:
  // Selects message `index`, reads its structure and returns the view.
  virtual TRef<IMESSAGE_ORU> GetORU_Message(std::int32_t index) = 0;
  virtual void LoadMessage(const std::string& message) = 0;
  virtual std::int32_t Count() = 0;
  // The text with its control identifier (FHS-11 of a batch, MSH-10 otherwise) set to
  // `fileName`; the change stays in the loaded text.
  virtual std::string AlteredMessage(const std::string& fileName) = 0;
  virtual TRef<IFHS> FHS() = 0;
};

class TdmORUProcess : public TebInterfacedObject,
                      public virtual IMESSAGE_ORX,
                      public virtual IProcessORU,
                      public virtual IMESSAGE_ORU {
 public:
  TdmORUProcess();
  ~TdmORUProcess() override;

  // A reader loaded with `hl7Message`, its message rewritable.
  static TRef<IProcessORU> ORUProcessor(const std::string& hl7Message);

  THL7ComboBase& HL7Combo() { return *FHL7Combo; }
  THL7Map& HL7Map() { return *FHL7Map; }
  // The segment at a structural position of the selected message.
  TRef<IInterface> SegmentAtIndex(const std::string& position);

  // ---- IProcessORU
  TRef<IMESSAGE_ORU> GetORU_Message(std::int32_t index) override;
  void LoadMessage(const std::string& message) override;
  std::int32_t Count() override;
  std::string AlteredMessage(const std::string& fileName) override;
  TRef<IFHS> FHS() override;

  // ---- IMESSAGE_ORU and IMESSAGE_ORX
  TRef<IInterface> GetCTI(std::int32_t index) override;
  std::int32_t GetCTICount() override;
  TRef<IDSC> GetDSC() override;
  std::int32_t GetDSCCount() override;
  TRef<INTE> GetOBR_NTE(std::int32_t index) override;
  std::int32_t GetOBR_NTECount() override;
  TRef<INTE> GetOBX_NTE(std::int32_t index) override;
  std::int32_t GetOBX_NTECount() override;
  TRef<IORC> GetORC() override;
  std::int32_t GetORCCount() override;
  TRef<IPD1> GetPD1() override;
  std::int32_t GetPD1Count() override;
  TRef<INTE> GetPID_NTE(std::int32_t index) override;
  std::int32_t GetPID_NTECount() override;
  TRef<IPV1> GetPV1() override;
  std::int32_t GetPV1Count() override;
  TRef<IPV2> GetPV2() override;
  std::int32_t GetPV2Count() override;
  TRef<IMSH> GetMSH() override;
  TRef<IOBR> GetOBR() override;
  std::int32_t GetOBRCount() override;
  std::int32_t GetOBRIndex() override { return FOBRIndex.Get(); }
  TRef<IOBX> GetOBX() override;
  std::int32_t GetOBXCount() override;
  std::int32_t GetOBXIndex() override { return FOBXIndex.Get(); }
  TRef<IPID> GetPID() override;
  std::int32_t GetPIDCount() override;
  std::int32_t GetPIDIndex() override { return FPIDIndex.Get(); }
  void SetOBRIndex(std::int32_t value) override { FOBRIndex.Set(value); }
  void SetOBXIndex(std::int32_t value) override { FOBXIndex.Set(value); }
  void SetPIDIndex(std::int32_t value) override { FPIDIndex.Set(value); }
  // MSH-9.1 of the selected message.
  std::string GetMessageType() override;

 private:
  std::string PatientPosition() const;
  std::string OrderPosition() const;
  std::string ObservationPosition() const;
  template <class I>
  TRef<I> ReadAt(const std::string& position);
  std::int32_t CountAt(const std::string& position);

  std::unique_ptr<THL7ComboBase> FHL7Combo;
  std::unique_ptr<THL7Map> FHL7Map;
  TCursorIndex FOBRIndex;
  TCursorIndex FPIDIndex;
  TCursorIndex FOBXIndex;
};

}  // namespace halyard
