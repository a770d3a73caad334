// The result-message builder: ORU^R01 messages added segment by segment, optionally inside a
// file and batch envelope, returned as ER7 text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Component.h"
#include "core/ebInterface.h"

namespace halyard {

class IBHS;
class IFHS;
class IMSH;
class IOBR;
class IOBX;
class IORC;
class IPID;
class IPV1;
class THL7Message;
class THL7MsgTranslator;

class TdmORU : public TComponent {
 public:
  // An empty text read as one piece: no envelope until Clear.
  explicit TdmORU(TComponent* owner = nullptr);
  ~TdmORU() override;

  THL7Message& HL7Message() { return *FHL7Message; }
  THL7MsgTranslator& HL7Translator() { return *FHL7Translator; }

  // Starts a batch: FHS and BHS, then one message at a time.
  void Clear();
  // The creation handler of the builder's form: Clear.
  void DataModuleCreate(TObject& sender);
  // MSH (ORU^R01), PID (PID-1 "1"), PV1, the ORC when asked, and an OBR whose filler number and
  // OBR-20 "LN" entry are a new GUID; returns the PID.
  TRef<IPID> AddMessage(bool hasORC);
  // An OBX of `valueType` numbered after the current message's others.
  TRef<IOBX> AddOBX(const std::string& valueType);
  // Closes the text once (BTS, FTS) and returns it.
  std::string Result();
  std::int32_t MessageCount();

  TRef<IMSH> GetMSH();
  TRef<IPID> GetPID();
  TRef<IPV1> GetPV1();
  TRef<IORC> GetORC();
  TRef<IOBR> GetOBR();
  TRef<IOBX> GetOBX();
  TRef<IFHS> GetFHS();
  TRef<IBHS> GetBHS();

 private:
  std::unique_ptr<THL7Message> FHL7Message;
  std::unique_ptr<THL7MsgTranslator> FHL7Translator;
  bool FFinished = false;
  std::int32_t PID_IDX = 0;
  std::int32_t PV1_IDX = 0;
  std::int32_t ORC_IDX = 0;
  std::int32_t OBR_IDX = 0;
  std::int32_t OBX_IDX = 0;
  std::int32_t FOBXCount = 0;
};

}  // namespace halyard
