// The decision-support library's one registration call.
#pragma once

namespace halyard {

// Registers the libraries below (ISO 21090 types, the GELLO compiler) and runs the GELLO start-up
// once, so that rules of forms and of the editing model compile without the development
// environment; the framework's shut-down undoes it. Call before StartFramework; safe to call more
// than once.
void RegisterCDS();

}  // namespace halyard
