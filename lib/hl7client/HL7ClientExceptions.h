// The exception classes of lib/hl7client, declared from hl7client/HL7ClientExceptions.def.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/ebException.h"
#include "util/ebCommon.h"

namespace halyard {

// Add a class as one row of hl7client/HL7ClientExceptions.def.
#define HALYARD_EXCEPTION_TABLE "hl7client/HL7ClientExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

// A client dataset's refusal, with the class library's error code.
class EDBClient : public EQDException {
 public:
  EDBClient(const std::string& message, std::int32_t errorCode);
  std::int32_t ErrorCode() const { return FErrorCode; }
  std::unique_ptr<Exception> Clone() const override;
  [[noreturn]] void Raise() const override;

 private:
  std::int32_t FErrorCode = 0;
};

}  // namespace halyard
