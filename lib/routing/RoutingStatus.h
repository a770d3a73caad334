// The status texts and logged failures of the routing services, safe to call without a running
// framework (tests, tools).
#pragma once

#include <exception>
#include <string>

#include "core/VarRec.h"

namespace halyard {

// Shows a status text in panel 0 when the framework has a status manager.
void ShowRoutingStatus(const std::string& format, const TArgs& args = {});
// Logs a failure at `place` with its stack trace; a foreign exception as an error line.
void LogRoutingException(const std::exception& error, const std::string& place);
// "<class name>:<message>" of a failure, as error messages and mails give it.
std::string ExceptionClassAndMessage(const std::exception& error, const std::string& separator);

}  // namespace halyard
