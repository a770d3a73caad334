// Read access to the result groups of a result message (one patient, one OBR with its OBX
// segments), which the message intake subsystem installs as "IORXAccess". The result-group
// analysers read groups through it.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IOBR;
class IOBX;

inline constexpr const char* kORXAccessInterface = "IORXAccess";
inline constexpr const char* kNoORXAccessInstalled = "No result-message access installed";

// One result group: its OBX segments, one selected at a time.
class IMESSAGE_ORX : public virtual IInterface {
 public:
  virtual std::int32_t OBXCount() = 0;
  virtual void SetOBXIndex(std::int32_t index) = 0;
  // The selected OBX.
  virtual TRef<IOBX> OBX() = 0;
  // The group's OBR; null when the group has none.
  virtual TRef<IOBR> OBR() = 0;
};

class IORXAccess : public virtual IInterface {
 public:
  // Replaces what the access reads by the parsed ER7 text.
  virtual void LoadHL7Message(const std::string& hl7Message) = 0;
  virtual std::int32_t MessageCount() = 0;
  virtual TRef<IMESSAGE_ORX> ORX(std::int32_t msgIndex, std::int32_t wantedPIDIndex,
                                 std::int32_t wantedOBRIndex) = 0;
};

// The installed access loaded with `hl7Message`; without one, EHL7UnknownMethod
// "No result-message access installed" (an analyser must not answer "no" for a message it could
// not read).
TRef<IORXAccess> CreateORXAccess(const std::string& hl7Message);

}  // namespace halyard
