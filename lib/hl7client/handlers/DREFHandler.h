// The referral handler: a referral text parsed against the built-in referral structure and read
// by paths in that parse, with views of its care-plan sections.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/ebInterfaceBase.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IROLGen.h"
#include "hl7/IRXCGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/IRXRGen.h"
#include "hl7/IVARGen.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"

namespace halyard {

class THL7Combo;
class THL7MsgTranslator;
class TRootNode;

// What the three care-plan views share: the section's group and segment names, its current
// group and role, and reads by path in the handler's parse.
class TCarePlanView : public TebInterfacedObject {
 public:
  TCarePlanView(std::string groupName, std::string segmentName, std::string segmentError,
                TRootNode& rootNode, THL7MsgTranslator& translator);

  std::int32_t GroupCount();
  TRef<IInterface> GroupSegment();
  TRef<IVAR> GroupVAR();
  TRef<IOBX> GetOBX(std::int32_t index);
  TRef<IROL> GetROL();
  TRef<IVAR> GetROL_VAR();
  std::int32_t OBXCount();
  std::int32_t RoleCount();
  std::int32_t GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(std::int32_t value) { FGroupIndex = value; }
  std::int32_t GetRoleIndex() { return FRoleIndex; }
  void SetRoleIndex(std::int32_t value) { FRoleIndex = value; }

 private:
  std::string GroupPath() const;
  std::int32_t IndexAt(const std::string& path);

  std::string FGroupName;
  std::string FSegmentName;
  std::string FSegmentError;
  std::int32_t FGroupIndex = 0;
  std::int32_t FRoleIndex = 0;
  TRootNode& FRootNode;
  THL7MsgTranslator& FTranslator;
};

class TProblemIntf : public TCarePlanView, public virtual IMESSAGE_Problems {
 public:
  TProblemIntf(TRootNode& rootNode, THL7MsgTranslator& translator);
  std::int32_t ProblemCount() override { return GroupCount(); }
  TRef<IOBX> GetOBX(std::int32_t index) override { return TCarePlanView::GetOBX(index); }
  TRef<IPRB> GetPRB() override;
  TRef<IVAR> GetPRB_VAR() override { return GroupVAR(); }
  std::int32_t GetProblemIndex() override { return GroupIndex(); }
  TRef<IROL> GetROL() override { return TCarePlanView::GetROL(); }
  std::int32_t GetRoleIndex() override { return TCarePlanView::GetRoleIndex(); }
  TRef<IVAR> GetROL_VAR() override { return TCarePlanView::GetROL_VAR(); }
  std::int32_t OBXCount() override { return TCarePlanView::OBXCount(); }
  std::int32_t RoleCount() override { return TCarePlanView::RoleCount(); }
  void SetProblemIndex(std::int32_t value) override { SetGroupIndex(value); }
  void SetRoleIndex(std::int32_t value) override { TCarePlanView::SetRoleIndex(value); }
};

class TGoalIntf : public TCarePlanView, public virtual IMESSAGE_Goal {
 public:
  TGoalIntf(TRootNode& rootNode, THL7MsgTranslator& translator);
  std::int32_t GoalCount() override { return GroupCount(); }
  TRef<IOBX> GetOBX(std::int32_t index) override { return TCarePlanView::GetOBX(index); }
  TRef<IGOL> GetGOL() override;
  TRef<IVAR> GetGOL_VAR() override { return GroupVAR(); }
  std::int32_t GetGoalIndex() override { return GroupIndex(); }
  TRef<IROL> GetROL() override { return TCarePlanView::GetROL(); }
  std::int32_t GetRoleIndex() override { return TCarePlanView::GetRoleIndex(); }
  TRef<IVAR> GetROL_VAR() override { return TCarePlanView::GetROL_VAR(); }
  std::int32_t OBXCount() override { return TCarePlanView::OBXCount(); }
  std::int32_t RoleCount() override { return TCarePlanView::RoleCount(); }
  void SetGoalIndex(std::int32_t value) override { SetGroupIndex(value); }
  void SetRoleIndex(std::int32_t value) override { TCarePlanView::SetRoleIndex(value); }
};

class TPathwayIntf : public TCarePlanView, public virtual IMESSAGE_Pathway {
 public:
  TPathwayIntf(TRootNode& rootNode, THL7MsgTranslator& translator);
  std::int32_t PathwayCount() override { return GroupCount(); }
  TRef<IOBX> GetOBX(std::int32_t index) override { return TCarePlanView::GetOBX(index); }
  TRef<IPTH> GetPTH() override;
  TRef<IVAR> GetPTH_VAR() override { return GroupVAR(); }
  std::int32_t GetPathwayIndex() override { return GroupIndex(); }
  TRef<IROL> GetROL() override { return TCarePlanView::GetROL(); }
  std::int32_t GetRoleIndex() override { return TCarePlanView::GetRoleIndex(); }
  TRef<IVAR> GetROL_VAR() override { return TCarePlanView::GetROL_VAR(); }
  std::int32_t OBXCount() override { return TCarePlanView::OBXCount(); }
  std::int32_t RoleCount() override { return TCarePlanView::RoleCount(); }
  void SetPathwayIndex(std::int32_t value) override { SetGroupIndex(value); }
  void SetRoleIndex(std::int32_t value) override { TCarePlanView::SetRoleIndex(value); }
};

class TdmREFHandler : public TebInterfacedObject,
                      public virtual IOBXSequence,
                      public virtual IMESSAGE_ORX,
                      public virtual IMESSAGE_REF,
                      public virtual IDisplayData,
                      public virtual IREFAccess,
                      public virtual IMESSAGE_RXO {
 public:
  TdmREFHandler();
  ~TdmREFHandler() override;

  THL7Combo& HL7Combo() { return *FHL7Combo; }
  // Raises for an ERR segment in the current message; notes its MSH-9.1.
  void CheckMessageIsValid();
  // The drug groups of the current MEDICATIONS group.
  std::int32_t DrugCount();

  // ---- IREFAccess
  THL7Translator& GetHL7Decoder() override;
  std::int32_t GetMessageIndex() override;
  TRef<IMESSAGE_REF> GetREF() override { return TRef<IMESSAGE_REF>(this); }
  std::int32_t MessageCount() override;
  void ProcessMessage(const std::string& hl7Message) override;
  void SetMessageIndex(std::int32_t value) override;

  // ---- IMESSAGE_REF (and the same reads for the result view)
  TRef<IMSH> GetMSH() override;
  std::int32_t AL1Count() override { return CountAt("AL1"); }
  std::int32_t DG1Count() override { return CountAt("DG1"); }
  TRef<IAL1> GetAL1(std::int32_t index) override;
  TRef<IDG1> GetDG1(std::int32_t index) override;
  TRef<IMESSAGE_Goal> GetGoals() override { return TRef<IMESSAGE_Goal>(FGoals.get()); }
  std::int32_t GetHistoryIndex() override { return FHistoryIndex; }
  std::int32_t GetMedicationCount() override { return CountAt("MEDICATIONS,DRUGS"); }
  std::int32_t GetMedicationIndex() override { return FMedicationIndex; }
  TRef<IOBR> GetOBR() override;
  TRef<IOBX> GetOBX() override;
  std::int32_t GetOBXIndex() override { return FOBXIndex; }
  TRef<IORC> GetORC() override;
  std::int32_t GetORCCount() override { return CountAt(HistoryPath() + ",ORC"); }
  TRef<IMESSAGE_Pathway> GetPathways() override {
    return TRef<IMESSAGE_Pathway>(FPathways.get());
  }
  TRef<IPID> GetPID() override;
  TRef<IPRD> GetPRD(std::int32_t index) override;
  TRef<IMESSAGE_Problems> GetProblems() override {
    return TRef<IMESSAGE_Problems>(FProblems.get());
  }
  TRef<IPV1> GetPV1() override;
  std::int32_t GetPV1Count() override { return CountAt("PV1"); }
  TRef<IPV2> GetPV2() override;
  std::int32_t GetPV2Count() override { return CountAt("PV2"); }
  TRef<IRF1> GetRF1() override;
  TRef<IRXC> GetRXC() override;
  std::int32_t GetRXCCount() override { return CountAt(DrugPath() + ",RXC"); }
  std::int32_t GetRXCIndex() override { return FRXCIndex; }
  TRef<IRXO> GetRXO() override;
  TRef<IORC> GetRXO_ORC() override;
  TRef<IOBX> GetRXO_OBX() override;
  std::int32_t GetRXO_OBXCount() override { return CountAt(DrugPath() + ",OBX"); }
  std::int32_t GetRXO_OBXIndex() override { return FRXO_OBXIndex; }
  TRef<IRXR> GetRXR() override;
  std::int32_t GetRXRCount() override { return CountAt(DrugPath() + ",RXR"); }
  std::int32_t GetRXRIndex() override { return FRXRIndex; }
  std::int32_t HistoryCount() override { return CountAt("HISTORY"); }
  std::int32_t OBXCount() override { return CountAt(HistoryPath() + ",OBR=0,OBX"); }
  std::int32_t PRDCount() override { return CountAt("PRD"); }
  void SetHistoryIndex(std::int32_t value) override { FHistoryIndex = value; }
  void SetMedicationIndex(std::int32_t value) override { FMedicationIndex = value; }
  void SetOBXIndex(std::int32_t value) override { FOBXIndex = value; }
  void SetPV1(const TRef<IPV1>&) override {}
  void SetRXCIndex(std::int32_t value) override { FRXCIndex = value; }
  void SetRXO_OBXIndex(std::int32_t value) override { FRXO_OBXIndex = value; }
  void SetRXRIndex(std::int32_t value) override { FRXRIndex = value; }

  // ---- IMESSAGE_RXO: the current drug group, the same reads as the referral's own
  TRef<IRXO> RXO() override;
  TRef<IRXR> RXR() override;
  std::int32_t RXRCount() override { return GetRXRCount(); }
  std::int32_t RXRIndex() override { return GetRXRIndex(); }
  TRef<IRXC> RXC() override;
  std::int32_t RXCCount() override { return GetRXCCount(); }
  std::int32_t RXCIndex() override { return GetRXCIndex(); }
  TRef<IOBX> RXO_OBX() override { return GetRXO_OBX(); }
  std::int32_t RXO_OBXCount() override { return GetRXO_OBXCount(); }
  std::int32_t RXO_OBXIndex() override { return GetRXO_OBXIndex(); }
  TRef<IORC> RXO_ORC() override;

  // ---- IMESSAGE_ORX: one patient, and the current history group as its one order
  std::string GetMessageType() override { return FMessageType; }
  std::int32_t GetPIDCount() override { return 1; }
  std::int32_t GetPIDIndex() override { return 0; }
  void SetPIDIndex(std::int32_t) override {}
  std::int32_t GetOBXCount() override { return OBXCount(); }
  std::int32_t GetOBRCount() override { return 1; }
  std::int32_t GetOBRIndex() override { return 0; }
  void SetOBRIndex(std::int32_t) override {}

  // ---- IDisplayData
  THL7DisplayType DisplayType() override { return THL7DisplayType::dtREF; }
  TRef<IInterface> GetData() override;
  bool GetHavePID() override { return true; }
  bool HaveORXMessage() override { return false; }

 private:
  void ParseCurrentMessage();
  std::string HistoryPath() const;
  std::string DrugPath() const;
  std::int32_t IndexAt(const std::string& path);
  std::int32_t CountAt(const std::string& path);
  // The segment at `path` as I; EHL7ParameterError `missing` when the path finds nothing.
  template <class I>
  TRef<I> ReadAt(const std::string& path, const char* missing);
  template <class I>
  TRef<I> ReadAtOrNull(const std::string& path);

  std::unique_ptr<THL7Combo> FHL7Combo;
  std::unique_ptr<TRootNode> FRootNode;
  std::unique_ptr<TProblemIntf> FProblems;
  std::unique_ptr<TGoalIntf> FGoals;
  std::unique_ptr<TPathwayIntf> FPathways;
  std::int32_t FHistoryIndex = 0;
  std::int32_t FMedicationIndex = 0;
  std::int32_t FOBXIndex = 0;
  std::int32_t FRXCIndex = 0;
  std::int32_t FRXRIndex = 0;
  std::int32_t FRXO_OBXIndex = 0;
  std::string FMessageType;
};

// A new referral handler loaded with `hl7Message`.
TRef<IREFAccess> CreateREFAccess(const std::string& hl7Message);

}  // namespace halyard
