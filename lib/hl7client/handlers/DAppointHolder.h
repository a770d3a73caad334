// The appointment-reply handler: an SQR^S25 reply (or a batch of them) read by appointment,
// patient, resource group and resource through a structure map, with the resource groups of the
// selected message in a resource manager.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/ebInterfaceBase.h"
#include "hl7/model/HL7AppointmentIntf.h"
#include "hl7/model/HL7ResourceManagerIntf.h"
#include "hl7client/handlers/DHandlerSupport.h"

namespace halyard {

class THL7Combo;
class THL7Map;

// A loaded appointment reply, one message of a batch selected at a time.
class ISQRAccess : public virtual IInterface {
 public:
  // Selects message `messageIndex` and returns the message view.
  virtual TRef<IMESSAGE_SQR> SQR(std::int32_t messageIndex) = 0;
  virtual std::int32_t GetMessageIndex() = 0;
  virtual void SetMessageIndex(std::int32_t value) = 0;
  virtual std::int32_t MessageCount() = 0;
  virtual void ProcessMessage(const std::string& hl7Message) = 0;
};

class TdmSQRHandler : public TebInterfacedObject,
                      public virtual IRGSResources,
                      public virtual ISQRAccess,
                      public virtual IMESSAGE_SQR {
 public:
  TdmSQRHandler();
  ~TdmSQRHandler() override;

  THL7Combo& HL7Combo() { return *FHL7Combo; }
  THL7Map& HL7Map() { return *FHL7Map; }
  // Raises for the first ERR segment of the current message.
  void CheckMessageIsValid();

  // ---- ISQRAccess
  TRef<IMESSAGE_SQR> SQR(std::int32_t messageIndex) override;
  std::int32_t GetMessageIndex() override;
  void SetMessageIndex(std::int32_t value) override;
  std::int32_t MessageCount() override;
  void ProcessMessage(const std::string& hl7Message) override;

  // ---- IMESSAGE_SQR (and the same cursor for IRGSResources)
  TRef<IMSH> MSH() override;
  TRef<IMSA> MSA() override;
  std::int32_t ERR_Count() override;
  TRef<IERR> ERR(std::int32_t index) override;
  TRef<IQAK> QAK() override;
  std::int32_t SCH_Count() override;
  std::int32_t GetSCH_Index() override { return FSCH_Index.Get(); }
  void SetSCH_Index(std::int32_t value) override { FSCH_Index.Set(value); }
  TRef<ISCH> SCH() override;
  std::int32_t PID_Count() override;
  std::int32_t GetPID_Index() override { return FPID_Index.Get(); }
  void SetPID_Index(std::int32_t value) override { FPID_Index.Set(value); }
  TRef<IPID> PID() override;
  std::int32_t PV1_Count() override;
  std::int32_t PV2_Count() override;
  std::int32_t DG1_Count() override;
  std::int32_t RGS_Count() override;
  std::int32_t GetRGS_Index() override { return FRGS_Index.Get(); }
  void SetRGS_Index(std::int32_t value) override { FRGS_Index.Set(value); }
  TRef<IRGS> RGS() override;
  std::int32_t AIS_Count() override;
  std::int32_t GetAIS_Index() override { return FAIS_Index.Get(); }
  void SetAIS_Index(std::int32_t value) override { FAIS_Index.Set(value); }
  TRef<IAIS> AIS() override;
  std::int32_t AIG_Count() override;
  std::int32_t GetAIG_Index() override { return FAIG_Index.Get(); }
  void SetAIG_Index(std::int32_t value) override { FAIG_Index.Set(value); }
  TRef<IAIG> AIG() override;
  std::int32_t AIP_Count() override;
  std::int32_t GetAIP_Index() override { return FAIP_Index.Get(); }
  void SetAIP_Index(std::int32_t value) override { FAIP_Index.Set(value); }
  TRef<IAIP> AIP() override;
  std::int32_t AIL_Count() override;
  TRef<IAppointment> CurrentAppointment() override;
  std::int32_t GetAIL_Index() override { return FAIL_Index.Get(); }
  void SetAIL_Index(std::int32_t value) override { FAIL_Index.Set(value); }
  TRef<IAIL> AIL() override;
  TRef<IResourceManager> ResourceManager() override { return FResourceManager; }
  TRef<INTE> SCH_NTE(std::int32_t index) override;
  std::int32_t SCH_NTE_Count() override;

  // ---- IRGSResources
  TRef<IAIG> GetAIG() override;
  TRef<IAIL> GetAIL() override;
  TRef<IAIP> GetAIP() override;
  TRef<IAIS> GetAIS() override;
  TRef<IRGS> GetRGS() override;

 private:
  // Reads the selected message's structure and resource groups.
  void ReadSelectedMessage();
  std::string AppointmentPosition() const;
  std::string GroupPosition() const;
  template <class I>
  TRef<I> ReadAt(const std::string& position);
  std::int32_t CountAt(const std::string& position);

  std::unique_ptr<THL7Combo> FHL7Combo;
  std::unique_ptr<THL7Map> FHL7Map;
  TCursorIndex FSCH_Index{0};
  TCursorIndex FPID_Index{0};
  TCursorIndex FRGS_Index{0};
  TCursorIndex FAIS_Index{0};
  TCursorIndex FAIG_Index{0};
  TCursorIndex FAIL_Index{0};
  TCursorIndex FAIP_Index{0};
  TRef<IResourceManager> FResourceManager;
};

// A new handler, loaded with `hl7Message` unless it is empty.
TRef<ISQRAccess> CreateSQRAccess(const std::string& hl7Message);

}  // namespace halyard
