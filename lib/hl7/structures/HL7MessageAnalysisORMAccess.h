// Read access to the orders of an order message (ORM), which the order-entry subsystem supplies:
// the orders by index, each an ORC with its OBR part or its RXO part and their OBX segments.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IAL1;
class IBLG;
class ICTI;
class IDG1;
class IGT1;
class IIN1;
class IIN2;
class IIN3;
class IMSH;
class IOBR;
class IOBX;
class IORC;
class IPD1;
class IPID;
class IPV1;
class IPV2;
class IRXC;
class IRXO;
class IRXR;
class TdmORMHandler;
class THL7MsgTranslator;

// The OBR of an order with its DG1 and OBX segments, one of each selected at a time.
class IMESSAGE_OBR : public virtual IInterface {
 public:
  virtual TRef<IOBR> OBR() = 0;
  virtual std::int32_t DG1Count() = 0;
  virtual TRef<IOBX> OBX() = 0;
  virtual std::int32_t OBXCount() = 0;
  virtual std::int32_t OBXIndex() = 0;
  virtual void SetOBXIndex(std::int32_t index) = 0;
  virtual TRef<IDG1> DG1() = 0;
  virtual std::int32_t DG1Index() = 0;
  virtual void SetDG1Index(std::int32_t index) = 0;
};

// The RXO of a medication order with its ORC, RXR, RXC and OBX segments, one of each selected at
// a time.
class IMESSAGE_RXO : public virtual IInterface {
 public:
  virtual TRef<IRXO> RXO() = 0;
  virtual TRef<IRXR> RXR() = 0;
  virtual std::int32_t RXRCount() = 0;
  virtual std::int32_t RXRIndex() = 0;
  virtual void SetRXRIndex(std::int32_t value) = 0;
  virtual TRef<IRXC> RXC() = 0;
  virtual std::int32_t RXCCount() = 0;
  virtual std::int32_t RXCIndex() = 0;
  virtual void SetRXCIndex(std::int32_t value) = 0;
  virtual TRef<IOBX> RXO_OBX() = 0;
  virtual std::int32_t RXO_OBXCount() = 0;
  virtual std::int32_t RXO_OBXIndex() = 0;
  virtual TRef<IORC> RXO_ORC() = 0;
  virtual void SetRXO_OBXIndex(std::int32_t value) = 0;
};

// The kind of an order group: a single OBR, a single RXO, or anything else.
enum class TORCType { orctOBR, orctRXO, orctUnknown };

// The orders of one order message, one order group selected at a time, with the patient block
// above them.
class IMESSAGE_ORM : public virtual IInterface {
 public:
  virtual TRef<IMSH> MSH() = 0;
  virtual TRef<IPID> PID() = 0;
  virtual std::int32_t PIDCount() = 0;
  virtual TRef<IPD1> PD1() = 0;
  virtual std::int32_t PD1Count() = 0;
  // Null when the message has none.
  virtual TRef<IPV1> PV1() = 0;
  virtual std::int32_t PV1Count() = 0;
  virtual TRef<IPV2> PV2() = 0;
  virtual std::int32_t PV2Count() = 0;
  // IN1 and IN2 read the first insurance group; IN2Count, IN3 and IN3Count the group IN1Index.
  virtual TRef<IIN1> IN1() = 0;
  virtual std::int32_t IN1Count() = 0;
  virtual TRef<IIN2> IN2() = 0;
  virtual std::int32_t IN2Count() = 0;
  virtual TRef<IIN3> IN3() = 0;
  virtual std::int32_t IN3Count() = 0;
  virtual TRef<IORC> ORC() = 0;
  virtual std::int32_t ORCCount() = 0;
  // The selected order group: -1 until one is selected.
  virtual std::int32_t ORCIndex() = 0;
  virtual void SetORCIndex(std::int32_t index) = 0;
  virtual TORCType ORCType() = 0;
  virtual TRef<ICTI> CTI() = 0;
  virtual std::int32_t CTIIndex() = 0;
  virtual void SetCTIIndex(std::int32_t index) = 0;
  virtual std::int32_t CTICount() = 0;
  virtual TRef<IBLG> BLG() = 0;
  virtual std::int32_t BLGCount() = 0;
  virtual TRef<IMESSAGE_RXO> RXO_Interface() = 0;
  virtual TRef<IMESSAGE_OBR> OBR_Interface() = 0;
  virtual TRef<IGT1> GT1() = 0;
  virtual std::int32_t GT1Count() = 0;
  virtual TRef<IAL1> AL1() = 0;
  virtual std::int32_t AL1Count() = 0;
  virtual std::int32_t AL1Index() = 0;
  virtual void SetAL1Index(std::int32_t index) = 0;
  virtual std::int32_t IN1Index() = 0;
  virtual void SetIN1Index(std::int32_t index) = 0;
  // True when some OBX of some order group has value type "RP" or "ED" and its first value is
  // of an image data type (IM, NS, SI or a MIME image), or is neither a pointer nor encapsulated
  // data. The selected group and OBX are put back afterwards, also when a read raises.
  virtual bool HasImage() = 0;
  // True when the first group's ORC-1 is "NW" and its OBR-4 is exactly
  // "ScannedOrder^Scanned order^QD". The selected group is put back afterwards.
  virtual bool IsScannedImageOrder() = 0;
};

// A loaded order text (one message or a batch) with one message selected at a time, which the
// order-entry subsystem installs as "IORMAccess". The object also answers IMESSAGE_ORM (the
// selected message's orders) and IDisplayData (kind dtORM).
inline constexpr const char* kORMAccessInterface = "IORMAccess";
inline constexpr const char* kNoORMAccessInstalled = "No order-message access installed";

class IORMAccess : public virtual IInterface {
 public:
  // The handler object behind the access.
  virtual TdmORMHandler& GetHandler() = 0;
  // "Empty Message" when the translator's view holds no message; the text of the first ERR
  // ("Unspecified Server Error" when its ERR-1 is empty).
  virtual void CheckMessageIsValid() = 0;
  // The translator that serves every segment read.
  virtual THL7MsgTranslator& HL7Decoder() = 0;
  // The selected message: 0 once a text is loaded.
  virtual std::int32_t GetMessageIndex() = 0;
  virtual std::int32_t MessageCount() = 0;
  // Replaces what the access reads by the parsed ER7 text and selects its first message.
  virtual void ProcessMessage(const std::string& hl7Message) = 0;
  virtual void SetMessageIndex(std::int32_t value) = 0;
  // The OBR and RXO segments of the selected order group.
  virtual std::int32_t OBRCount() = 0;
  virtual std::int32_t RXOCount() = 0;
  // The orders of the selected message.
  virtual TRef<IMESSAGE_ORM> ORM() = 0;
};

// The installed access loaded with `hl7Message`, owned by nobody but its references; without one,
// EHL7UnknownMethod "No order-message access installed".
TRef<IORMAccess> CreateORMAccess(const std::string& hl7Message);

// The retrieval key of an order message, printed on its request form; the order-entry subsystem's
// message-key unit installs the function that makes it. MessageKeyHash selects the first order and
// gives the installed function's key, or an empty key while none is installed.
using TMessageKeyHashFunction = std::function<std::string(const TRef<IMESSAGE_ORM>& orm)>;
void SetMessageKeyHashFunction(TMessageKeyHashFunction function);
std::string MessageKeyHash(const TRef<IMESSAGE_ORM>& orm);

}  // namespace halyard
