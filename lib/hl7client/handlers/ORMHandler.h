// The order-message handler: an order message (ORM^O01) or an order-status reply (OSR^Q06,
// OSR^Z07, OSR^Z04) laid over its template in a structure map and read through cursors: the
// order group, the OBX, the allergy, the insurance group and so on. Registered as "IORMAccess".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/ebInterfaceBase.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7client/handlers/DHandlerSupport.h"

namespace halyard {

class THL7Combo;
class THL7Map;
class THL7MsgTranslator;

inline constexpr const char* kUnknownORMType = "Unknown ORM type";
inline constexpr const char* kEmptyORMMessage = "Empty Message";

class TdmORMHandler : public TebInterfacedObject,
                      public virtual IDisplayData,
                      public virtual IORMAccess,
                      public virtual IMESSAGE_RXO,
                      public virtual IMESSAGE_OBR,
                      public virtual IMESSAGE_ORM {
 public:
  TdmORMHandler();
  ~TdmORMHandler() override;

  // ---- IORMAccess
  TdmORMHandler& GetHandler() override { return *this; }
  void CheckMessageIsValid() override;
  THL7MsgTranslator& HL7Decoder() override;
  std::int32_t GetMessageIndex() override { return FMessageIndex; }
  std::int32_t MessageCount() override;
  void ProcessMessage(const std::string& hl7Message) override;
  void SetMessageIndex(std::int32_t value) override;
  std::int32_t OBRCount() override;
  std::int32_t RXOCount() override;
  TRef<IMESSAGE_ORM> ORM() override { return TRef<IMESSAGE_ORM>(this); }

  // ---- IMESSAGE_ORM
  TRef<IMSH> MSH() override;
  TRef<IPID> PID() override;
  std::int32_t PIDCount() override;
  TRef<IPD1> PD1() override;
  std::int32_t PD1Count() override;
  TRef<IPV1> PV1() override;
  std::int32_t PV1Count() override;
  TRef<IPV2> PV2() override;
  std::int32_t PV2Count() override;
  TRef<IIN1> IN1() override;
  std::int32_t IN1Count() override;
  TRef<IIN2> IN2() override;
  std::int32_t IN2Count() override;
  TRef<IIN3> IN3() override;
  std::int32_t IN3Count() override;
  TRef<IORC> ORC() override;
  std::int32_t ORCCount() override;
  std::int32_t ORCIndex() override { return FORCIndex.Get(); }
  void SetORCIndex(std::int32_t value) override { FORCIndex.Set(value); }
  TORCType ORCType() override;
  TRef<ICTI> CTI() override;
  std::int32_t CTIIndex() override { return FCTIIndex.Get(); }
  void SetCTIIndex(std::int32_t value) override { FCTIIndex.Set(value); }
  std::int32_t CTICount() override;
  TRef<IBLG> BLG() override;
  std::int32_t BLGCount() override;
  std::int32_t BLGCount1() { return BLGCount(); }
  TRef<IMESSAGE_RXO> RXO_Interface() override { return TRef<IMESSAGE_RXO>(this); }
  TRef<IMESSAGE_OBR> OBR_Interface() override { return TRef<IMESSAGE_OBR>(this); }
  TRef<IGT1> GT1() override;
  std::int32_t GT1Count() override;
  TRef<IAL1> AL1() override;
  std::int32_t AL1Count() override;
  std::int32_t AL1Index() override { return FAL1Index.Get(); }
  void SetAL1Index(std::int32_t value) override { FAL1Index.Set(value); }
  std::int32_t IN1Index() override { return FIN1Index.Get(); }
  void SetIN1Index(std::int32_t value) override { FIN1Index.Set(value); }
  bool IsScannedImageOrder() override;
  bool HasImage() override;

  // ---- IMESSAGE_OBR
  TRef<IOBR> OBR() override;
  std::int32_t DG1Count() override;
  // The OBX under the order group's RXO or OBR; "Unknown ORM type" for a group of neither kind.
  TRef<IOBX> OBX() override;
  std::int32_t OBXCount() override;
  std::int32_t OBXIndex() override { return FOBXIndex.Get(); }
  void SetOBXIndex(std::int32_t value) override { FOBXIndex.Set(value); }
  TRef<IDG1> DG1() override;
  std::int32_t DG1Index() override { return FDG1Index.Get(); }
  void SetDG1Index(std::int32_t value) override { FDG1Index.Set(value); }

  // ---- IMESSAGE_RXO
  TRef<IRXO> RXO() override;
  TRef<IRXR> RXR() override;
  std::int32_t RXRCount() override;
  std::int32_t RXRIndex() override { return FRXRIndex.Get(); }
  void SetRXRIndex(std::int32_t value) override { FRXRIndex.Set(value); }
  TRef<IRXC> RXC() override;
  std::int32_t RXCCount() override;
  std::int32_t RXCIndex() override { return FRXCIndex.Get(); }
  void SetRXCIndex(std::int32_t value) override { FRXCIndex.Set(value); }
  TRef<IOBX> RXO_OBX() override { return OBX(); }
  std::int32_t RXO_OBXCount() override { return OBXCount(); }
  std::int32_t RXO_OBXIndex() override { return OBXIndex(); }
  void SetRXO_OBXIndex(std::int32_t value) override { SetOBXIndex(value); }
  TRef<IORC> RXO_ORC() override { return ORC(); }

  // ---- IDisplayData
  THL7DisplayType DisplayType() override { return THL7DisplayType::dtORM; }
  TRef<IInterface> GetData() override;
  bool GetHavePID() override { return true; }
  TRef<IPID> GetPID() override { return PID(); }
  bool HaveORXMessage() override { return false; }

 private:
  std::string GroupPosition() const;
  std::int32_t CountAt(const std::string& position);
  template <class I>
  TRef<I> ReadAt(const std::string& position);
  // "RXO" or "OBR" by the order group's kind; "Unknown ORM type" for another group.
  std::string OBXParent();

  std::unique_ptr<THL7Combo> FHL7Combo;
  std::unique_ptr<THL7Map> FHL7Map;
  TCursorIndex FAL1Index{-1};
  TCursorIndex FCTIIndex{-1};
  TCursorIndex FDG1Index{-1};
  TCursorIndex FIN1Index{-1};
  TCursorIndex FORCIndex{-1};
  TCursorIndex FOBXIndex{-1};
  TCursorIndex FRXCIndex{-1};
  TCursorIndex FRXRIndex{-1};
  std::int32_t FMessageIndex = 0;
};

// A new order handler loaded with `hl7Message`; released again when the load raises.
TRef<IORMAccess> CreateORMHandlerAccess(const std::string& hl7Message);

// Registers the handler as the installed "IORMAccess" (mode "ANY"), or takes it out again.
void RegisterORMAccess();
void UnregisterORMAccess();

}  // namespace halyard
