// Result and order access objects over a loaded message container, for the tests and fuzz
// targets that read results and orders (the intake and order-entry subsystems supply the real
// ones).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/ebRegistrar.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IAL1Gen.h"
#include "hl7/IBLGGen.h"
#include "hl7/ICTIGen.h"
#include "hl7/IDG1Gen.h"
#include "hl7/IGT1Gen.h"
#include "hl7/IIN1Gen.h"
#include "hl7/IIN2Gen.h"
#include "hl7/IIN3Gen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPD1Gen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/IPV2Gen.h"
#include "hl7/IRXCGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/IRXRGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "support/OBXGroupORX.h"

namespace halyard {

// The group of one OBR and its OBX over a loaded container: one patient, one order.
class TComboORX : public TOBXGroupORX {
 public:
  explicit TComboORX(THL7ComboBase& combo) {
    THL7MsgTranslator& translator = combo.HL7Decoder();
    for (int index = 0; index < translator.GetCount(); ++index) {
      const std::string name = translator.GetSegmentName(index);
      TRef<IInterface> segment = translator.GetSegment(index);
      if (name == "OBX") FOBX.push_back(Supports<IOBX>(segment));
      if (name == "OBR") FOBR = Supports<IOBR>(segment);
      if (name == "MSH") FMSH = Supports<IMSH>(segment);
      if (name == "PID") FPID = Supports<IPID>(segment);
    }
  }
};

// The orders of a loaded ORM: each ORC up to the next, with its OBR or RXO part.
class TComboORM : public TebInterfacedObject, public virtual IMESSAGE_ORM {
  struct TOrder {
    TRef<IORC> ORC;
    TRef<IOBR> OBR;
    TRef<IRXO> RXO;
    std::vector<TRef<IRXR>> RXR;
    std::vector<TRef<IRXC>> RXC;
    std::vector<TRef<IOBX>> OBX;
    std::vector<TRef<IDG1>> DG1;
    std::vector<TRef<ICTI>> CTI;
    std::vector<TRef<IBLG>> BLG;
  };
  class TPart : public TebInterfacedObject,
                public virtual IMESSAGE_OBR,
                public virtual IMESSAGE_RXO {
   public:
    explicit TPart(TOrder& order) : FOrder(order) {}
    TRef<IOBR> OBR() override { return FOrder.OBR; }
    std::int32_t OBXCount() override { return static_cast<std::int32_t>(FOrder.OBX.size()); }
    void SetOBXIndex(std::int32_t index) override { FOBX = index; }
    TRef<IOBX> OBX() override { return FOrder.OBX.at(static_cast<std::size_t>(FOBX)); }
    std::int32_t OBXIndex() override { return FOBX; }
    std::int32_t DG1Count() override { return static_cast<std::int32_t>(FOrder.DG1.size()); }
    TRef<IDG1> DG1() override { return FOrder.DG1.at(static_cast<std::size_t>(FDG1)); }
    std::int32_t DG1Index() override { return FDG1; }
    void SetDG1Index(std::int32_t index) override { FDG1 = index; }
    TRef<IRXO> RXO() override { return FOrder.RXO; }
    TRef<IRXR> RXR() override { return FOrder.RXR.at(static_cast<std::size_t>(FRXR)); }
    std::int32_t RXRCount() override { return static_cast<std::int32_t>(FOrder.RXR.size()); }
    std::int32_t RXRIndex() override { return FRXR; }
    void SetRXRIndex(std::int32_t index) override { FRXR = index; }
    TRef<IRXC> RXC() override { return FOrder.RXC.at(static_cast<std::size_t>(FRXC)); }
    std::int32_t RXCCount() override { return static_cast<std::int32_t>(FOrder.RXC.size()); }
    std::int32_t RXCIndex() override { return FRXC; }
    void SetRXCIndex(std::int32_t index) override { FRXC = index; }
    TRef<IOBX> RXO_OBX() override { return OBX(); }
    std::int32_t RXO_OBXCount() override { return OBXCount(); }
    std::int32_t RXO_OBXIndex() override { return FOBX; }
    TRef<IORC> RXO_ORC() override { return FOrder.ORC; }
    void SetRXO_OBXIndex(std::int32_t index) override { FOBX = index; }

   private:
    TOrder& FOrder;
    std::int32_t FRXR = 0, FRXC = 0, FOBX = 0, FDG1 = 0;
  };

 public:
  explicit TComboORM(THL7ComboBase& combo) {
    THL7MsgTranslator& translator = combo.HL7Decoder();
    for (int index = 0; index < translator.GetCount(); ++index) {
      const std::string name = translator.GetSegmentName(index);
      TRef<IInterface> segment = translator.GetSegment(index);
      if (name == "MSH" && !FMSH) FMSH = Supports<IMSH>(segment);
      if (name == "PID" && !FPID) FPID = Supports<IPID>(segment);
      if (name == "PV1") FPV1.push_back(Supports<IPV1>(segment));
      if (FOrders.empty() && name != "MSH") FPatient[name].push_back(segment);
      if (name == "ORC") {
        FOrders.emplace_back();
        FOrders.back().ORC = Supports<IORC>(segment);
      }
      if (FOrders.empty()) continue;
      TOrder& order = FOrders.back();
      if (name == "OBR") order.OBR = Supports<IOBR>(segment);
      if (name == "RXO") order.RXO = Supports<IRXO>(segment);
      if (name == "RXR") order.RXR.push_back(Supports<IRXR>(segment));
      if (name == "RXC") order.RXC.push_back(Supports<IRXC>(segment));
      if (name == "OBX") order.OBX.push_back(Supports<IOBX>(segment));
      if (name == "DG1") order.DG1.push_back(Supports<IDG1>(segment));
      if (name == "CTI") order.CTI.push_back(Supports<ICTI>(segment));
      if (name == "BLG") order.BLG.push_back(Supports<IBLG>(segment));
    }
  }
  std::int32_t ORCCount() override { return static_cast<std::int32_t>(FOrders.size()); }
  std::int32_t ORCIndex() override { return FIndex; }
  void SetORCIndex(std::int32_t index) override { FIndex = index; }
  TRef<IORC> ORC() override { return Current().ORC; }
  TORCType ORCType() override {
    if (Current().RXO && !Current().OBR) return TORCType::orctRXO;
    if (Current().OBR && !Current().RXO) return TORCType::orctOBR;
    return TORCType::orctUnknown;
  }
  TRef<IMESSAGE_OBR> OBR_Interface() override { return MakeRef<TPart>(Current()); }
  TRef<IMESSAGE_RXO> RXO_Interface() override { return MakeRef<TPart>(Current()); }
  TRef<IMSH> MSH() override { return FMSH; }
  TRef<IPID> PID() override { return FPID; }
  std::int32_t PIDCount() override { return FPID ? 1 : 0; }
  std::int32_t PV1Count() override { return static_cast<std::int32_t>(FPV1.size()); }
  TRef<IPV1> PV1() override { return FPV1.empty() ? TRef<IPV1>() : FPV1.front(); }
  // The patient block is read by name from the segments before the first ORC, without nesting.
  TRef<IPD1> PD1() override { return Patient<IPD1>("PD1", 0); }
  std::int32_t PD1Count() override { return PatientCount("PD1"); }
  TRef<IPV2> PV2() override { return Patient<IPV2>("PV2", 0); }
  std::int32_t PV2Count() override { return PatientCount("PV2"); }
  TRef<IIN1> IN1() override { return Patient<IIN1>("IN1", 0); }
  std::int32_t IN1Count() override { return PatientCount("IN1"); }
  TRef<IIN2> IN2() override { return Patient<IIN2>("IN2", 0); }
  std::int32_t IN2Count() override { return PatientCount("IN2"); }
  TRef<IIN3> IN3() override { return Patient<IIN3>("IN3", FIN1); }
  std::int32_t IN3Count() override { return PatientCount("IN3"); }
  TRef<IGT1> GT1() override { return Patient<IGT1>("GT1", 0); }
  std::int32_t GT1Count() override { return PatientCount("GT1"); }
  TRef<IAL1> AL1() override { return Patient<IAL1>("AL1", FAL1); }
  std::int32_t AL1Count() override { return PatientCount("AL1"); }
  std::int32_t AL1Index() override { return FAL1; }
  void SetAL1Index(std::int32_t index) override { FAL1 = index; }
  std::int32_t IN1Index() override { return FIN1; }
  void SetIN1Index(std::int32_t index) override { FIN1 = index; }
  TRef<ICTI> CTI() override { return Current().CTI.at(static_cast<std::size_t>(FCTI)); }
  std::int32_t CTIIndex() override { return FCTI; }
  void SetCTIIndex(std::int32_t index) override { FCTI = index; }
  std::int32_t CTICount() override { return static_cast<std::int32_t>(Current().CTI.size()); }
  TRef<IBLG> BLG() override { return Current().BLG.at(0); }
  std::int32_t BLGCount() override { return static_cast<std::int32_t>(Current().BLG.size()); }
  bool HasImage() override { return ORMHasImage(*this); }
  bool IsScannedImageOrder() override { return ORMIsScannedImageOrder(*this); }

 private:
  TOrder& Current() { return FOrders.at(static_cast<std::size_t>(FIndex)); }
  template <class I>
  TRef<I> Patient(const std::string& name, std::int32_t index) {
    return Supports<I>(FPatient.at(name).at(static_cast<std::size_t>(index)));
  }
  std::int32_t PatientCount(const std::string& name) {
    const auto found = FPatient.find(name);
    return found == FPatient.end() ? 0 : static_cast<std::int32_t>(found->second.size());
  }
  std::map<std::string, std::vector<TRef<IInterface>>> FPatient;
  std::int32_t FAL1 = -1, FIN1 = -1, FCTI = -1;
  std::vector<TOrder> FOrders;
  TRef<IMSH> FMSH;
  TRef<IPID> FPID;
  std::vector<TRef<IPV1>> FPV1;
  std::int32_t FIndex = -1;
};

// An order holder over its own container, for the tests of the pages that show orders: one
// message, its orders through TComboORM. Install it as "IORMAccess" with InstallComboORMAccess.
class TComboORMAccess : public TebInterfacedObject,
                        public virtual IORMAccess,
                        public virtual IDisplayData {
 public:
  void ProcessMessage(const std::string& hl7Message) override {
    FCombo = std::make_unique<THL7ComboBase>();
    FCombo->LoadFromString(hl7Message);
    FORM = MakeRef<TComboORM>(*FCombo);
    FIndex = -1;
  }
  // An order message has a header whose message type is "ORM".
  void CheckMessageIsValid() override {
    const TRef<IMSH> msh = FORM ? FORM->MSH() : nullptr;
    if (!msh || msh->GetMessage_Type()->GetMessageType() != "ORM")
      throw Exception("Not an order message");
  }
  std::int32_t MessageCount() override { return FORM ? 1 : 0; }
  std::int32_t GetMessageIndex() override { return FIndex; }
  void SetMessageIndex(std::int32_t value) override {
    FIndex = value;
    ++SelectionCount;
  }
  TRef<IMESSAGE_ORM> ORM() override { return FIndex == 0 ? TRef<IMESSAGE_ORM>(FORM) : nullptr; }

  THL7DisplayType DisplayType() override { return THL7DisplayType::dtORM; }
  TRef<IInterface> GetData() override { return FORM; }
  bool GetHavePID() override { return FORM && FORM->PID(); }
  TRef<IPID> GetPID() override { return FORM ? FORM->PID() : nullptr; }
  bool HaveORXMessage() override { return false; }

  // How often a message was selected.
  int SelectionCount = 0;

 private:
  std::unique_ptr<THL7ComboBase> FCombo;
  TRef<TComboORM> FORM;
  std::int32_t FIndex = -1;
};

inline constexpr const char* kComboORMAccessClass = "TComboORMAccess";

// Registers TComboORMAccess as the installed order holder, or (false) takes it out again.
inline void InstallComboORMAccess(bool install) {
  if (install) {
    RegisterCreatableObject<TComboORMAccess>(kComboORMAccessClass);
    Registrar().RegisterObject(kORMAccessInterface, kComboORMAccessClass, "ANY",
                               TBaseClass::bcebObject);
  } else {
    Registrar().UnRegisterObject(kORMAccessInterface, kComboORMAccessClass, "ANY",
                                 TBaseClass::bcebObject);
  }
}

}  // namespace halyard
