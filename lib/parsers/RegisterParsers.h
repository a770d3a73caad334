// Registers what lib/parsers offers by name: the date grammar's tables and classes.
#pragma once

namespace halyard {

// Idempotent; called by main and the library's tests.
void RegisterParsers();

}  // namespace halyard
