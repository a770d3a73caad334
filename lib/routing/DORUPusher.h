// Acknowledgements made here for routes that give none back (e-mail, files): one MSH and MSA per
// delivered message, in an FHS/BHS ... BTS/FTS envelope when the delivery was a batch.
#pragma once

#include <string>

#include "collections/HDValue.h"
#include "core/Component.h"

namespace halyard {

enum class TACKType { atAutoEMAIL, atFileRouting, atOther };

inline constexpr const char* kEmptyORUMessage = "Empty ORU Message";
inline constexpr const char* kAutoACKTrailer = "Auto Generated ACK";
inline constexpr const char* kAutoACKVersion = "2.3.1";

class TdmORUPusher : public TComponent {
 public:
  explicit TdmORUPusher(TComponent* owner = nullptr);
  ~TdmORUPusher() override;

  // `autoACK` gets the acknowledgements of `inMessage`, "AE" with `errorCode` as MSA-3 when it is
  // not empty, else "AA"; each MSH-7 is `hl7ACKDate` as given. An acknowledgement ("ACK" or
  // "ORR") anywhere in the input leaves it empty. Empty input raises EHL7Exception
  // "Empty ORU Message"; input that is no HL7 raises the parser's exception.
  void Generate_ACK(const std::string& inMessage, const std::string& hl7ACKDate,
                    std::string& autoACK, TACKType ackType, const std::string& errorCode);
  // The acknowledging application of `index`, written into one object that is returned.
  TRef<IHL7HD> GetACKApplication(TACKType index);
  TRef<IHL7HD> ACKApplication(TACKType index) { return GetACKApplication(index); }

  bool ReflectReceiverAsSender() const { return FReflectReceiverAsSender; }
  void SetReflectReceiverAsSender(bool value) { FReflectReceiverAsSender = value; }

 private:
  TRef<IHL7HD> FACKApplication;
  bool FReflectReceiverAsSender = false;
};

}  // namespace halyard
