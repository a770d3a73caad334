// The pharmacy order groups of one message, each group in private containers of its own (ORC and
// RXO in one, the RXR, RXC and OBX segments each in another), and the list of them that the
// editing model writes into its outgoing message.
#pragma once

#include <memory>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "hl7/model/MedicationsIntf.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"

namespace halyard {

class THL7ComboBase;

class TebMedication : public TebInterfacedObject,
                      public virtual IQDMedication,
                      public virtual IMESSAGE_RXO {
 public:
  // A complete group: one ORC, one RXO, no RXR, RXC or OBX; cursors at 0.
  TebMedication();
  ~TebMedication() override;

  // Back to a new group's state.
  void Clear();

  // ---- IQDMedication
  TRef<IORC> GetORC() override { return FORC; }
  TRef<IRXO> GetRXO() override { return FRXO; }
  TRef<IRXR> GetRXR() override;
  void SetRXRIndex(std::int32_t index) override;
  void DeleteOBX(std::int32_t index) override;
  void DeleteRXC(std::int32_t index) override;
  void DeleteRXR(std::int32_t index) override;
  TRef<IRXC> GetRXC() override;
  std::int32_t GetRXCCount() override;
  std::int32_t GetRXCIndex() override { return FRXCIndex; }
  TRef<IOBX> GetRXO_OBX() override;
  std::int32_t GetRXO_OBXCount() override;
  std::int32_t GetRXO_OBXIndex() override { return FOBXIndex; }
  std::int32_t GetRXRCount() override;
  std::int32_t GetRXRIndex() override { return FRXRIndex; }
  void ReadFromMessage(const TRef<IMESSAGE_RXO>& message) override;
  void SetRXCIndex(std::int32_t value) override;
  void SetRXO_OBXIndex(std::int32_t value) override;
  void WriteToMessage(THL7Translator& translator) override;

  // ---- IMESSAGE_RXO: the same group as a message's pharmacy order
  TRef<IRXO> RXO() override { return FRXO; }
  TRef<IRXR> RXR() override { return GetRXR(); }
  std::int32_t RXRCount() override { return GetRXRCount(); }
  std::int32_t RXRIndex() override { return FRXRIndex; }
  TRef<IRXC> RXC() override { return GetRXC(); }
  std::int32_t RXCCount() override { return GetRXCCount(); }
  std::int32_t RXCIndex() override { return FRXCIndex; }
  TRef<IOBX> RXO_OBX() override { return GetRXO_OBX(); }
  std::int32_t RXO_OBXCount() override { return GetRXO_OBXCount(); }
  std::int32_t RXO_OBXIndex() override { return FOBXIndex; }
  TRef<IORC> RXO_ORC() override { return FORC; }

 private:
  void MakeOrder();

  std::unique_ptr<THL7ComboBase> FCombo;
  std::unique_ptr<THL7ComboBase> FRXCCombo;
  std::unique_ptr<THL7ComboBase> FRXRCombo;
  std::unique_ptr<THL7ComboBase> FOBXCombo;
  TRef<IORC> FORC;
  TRef<IRXO> FRXO;
  std::int32_t FOBXIndex = 0;
  std::int32_t FRXRIndex = 0;
  std::int32_t FRXCIndex = 0;
};

class TebMedications : public TebInterfacedObject, public virtual IQDMedications {
 public:
  TRef<IMOMedication> Add() override;
  void Clear() override { FMedications.clear(); }
  std::int32_t Count() override { return static_cast<std::int32_t>(FMedications.size()); }
  TRef<IMOMedication> GetItem(std::int32_t index) override;
  TRef<IQDMedication> GetMedication(std::int32_t index) override;
  void AddMedication(const TRef<IMESSAGE_RXO>& medication) override;
  void Delete(std::int32_t index) override;
  void WriteToMessage(THL7Translator& translator) override;

 private:
  void CheckIndex(std::int32_t index);

  std::vector<TRef<IQDMedication>> FMedications;
};

}  // namespace halyard
