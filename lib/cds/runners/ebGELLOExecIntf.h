// GELLO execution on the messaging server: one call that carries a JSON request text to a
// server command and answers the reply text.
#pragma once

#include <string>

#include "core/ebInterface.h"

namespace halyard {

inline constexpr const char* kGelloExecuteCommand = "EXECUTE_GELLOV2";
inline constexpr const char* kGelloInstalledModelsCommand = "GELLO2_INSTALLEDMODELS";

class IGELLOviaHL7 : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{8E3D0F52-6B1A-4C77-9D2E-5A4F1C3B7E90}";
  // Sends `jsonRequest` to `serverCommand` ("" : "EXECUTE_GELLOV2") and answers the reply text;
  // raises on every failure.
  virtual std::string ExecuteGELLO(const std::string& jsonRequest,
                                   const std::string& serverCommand) = 0;
};

}  // namespace halyard
