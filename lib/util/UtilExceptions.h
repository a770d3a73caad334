// The exception classes of lib/util, declared from util/UtilExceptions.def: the base of the HL7
// family, EHL7Exception, and every class that adds nothing but its name. The classes with
// members of their own are declared beside their users (util/ebCommon.h, util/ebMailUtils.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Exception.h"

namespace halyard {

enum class TApplicationTier { atClient = 0, atServer = 1, atDatabase = 2, atUnknown = 3 };

// Base of the HL7 exceptions: failures shown to users and carried between client, server and
// threads, with where, by whom and by which program version they were raised.
class EHL7Exception : public EQDException {
 public:
  using EQDException::EQDException;

  std::int32_t Errorcode() const { return FErrorcode; }
  void SetErrorcode(std::int32_t value) { FErrorcode = value; }
  TApplicationTier Location() const { return FLocation; }
  void SetLocation(TApplicationTier value) { FLocation = value; }
  const std::string& ForeignClassName() const { return FForeignClassName; }
  void SetForeignClassName(std::string value) { FForeignClassName = std::move(value); }
  const std::string& RaisedBy() const { return FRaisedBy; }
  void SetRaisedBy(std::string value) { FRaisedBy = std::move(value); }
  const std::string& Version() const { return FVersion; }
  void SetVersion(std::string value) { FVersion = std::move(value); }
  const std::string& InstanceId() const { return FInstanceId; }
  void SetInstanceId(std::string value) { FInstanceId = std::move(value); }

  std::string LocationToDisplayStr() const;
  // Takes over the message, help context and HL7 data of `source` (the format parameters are
  // given at construction); the clone of a class reference uses it.
  void AssignCloneData(const EHL7Exception& source);

  std::unique_ptr<Exception> Clone() const override;
  [[noreturn]] void Raise() const override;

 private:
  std::int32_t FErrorcode = 0;
  TApplicationTier FLocation = TApplicationTier::atClient;
  std::string FForeignClassName;
  std::string FRaisedBy;
  std::string FVersion;
  std::string FInstanceId;
};

// Add a class as one row of util/UtilExceptions.def.
#define HALYARD_EXCEPTION_TABLE "util/UtilExceptions.def"
#include "core/ExceptionTableDeclarations.inc"

}  // namespace halyard
