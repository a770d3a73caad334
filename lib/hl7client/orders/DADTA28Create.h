// The patient batch: ADT^A28 messages (add person information), one per patient, inside a file
// and batch envelope, sent to the messaging server on "DEFAULT" so that it stores the patients.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Component.h"
#include "core/ebInterface.h"

namespace halyard {

class IBHS;
class IEVN;
class IFHS;
class IMSH;
class IPID;
class THL7Combo;

class TdmADTA28 : public TComponent {
 public:
  // Starts with an empty open batch (FHS, BHS).
  explicit TdmADTA28(TComponent* owner = nullptr);
  ~TdmADTA28() override;

  // The container that holds the batch and sends it; after Execute it holds the reply.
  THL7Combo& HL7Combo1() { return *FHL7Combo1; }

  // The creation handler of the builder's form: ResetBatch.
  void DataModuleCreate(TObject& sender);
  // Empties the batch and opens it again.
  void Clear();
  // Adds MSH (ADT^A28^ADT_A28), EVN (EVN-1 "A28", EVN-2 MSH-7, EVN-4 "03" for a complete update,
  // else "02") and an empty PID, which it returns for the caller to fill. Fails an assertion
  // once the batch is closed.
  virtual TRef<IPID> AddMessage(bool completeUpdate);
  std::int32_t MessageCount();
  // Closes the batch (BTS, FTS, once) and sends it with mtORU_W to "DEFAULT"; an error reply or a
  // transport failure is raised.
  void Execute();
  // Closes the batch and returns it as ER7 text.
  std::string Result();

  bool ForceSync() const;
  // "SYNC_" goes before every MSH-10 of the batch when it is sent.
  void SetForceSync(bool value);

  TRef<IFHS> FHS();
  TRef<IBHS> BHS();
  // The segments of the message added last; EVN and PID fail an assertion before any AddMessage.
  TRef<IMSH> MSH();
  TRef<IEVN> EVN();
  TRef<IPID> PID();

 private:
  void ResetBatch();
  void CloseBatch();

  std::unique_ptr<THL7Combo> FHL7Combo1;
  bool FFinished = false;
  std::int32_t PID_IDX = -1;
  std::int32_t EVN_IDX = -1;
};

}  // namespace halyard
