// The SQL layer's one registration call.
#pragma once

namespace halyard {

// Registers the exception classes, the user configuration class ("IUserConfiguration") with the
// importer of old user configuration files, and the start-up procedure that sets the SQL logging
// switches (priority 101, unit "ebSQLQueryBase"); safe to call more than once.
void RegisterHL7DB();

}  // namespace halyard
