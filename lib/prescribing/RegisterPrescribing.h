// The prescribing library's one registration call.
#pragma once

namespace halyard {

// Installs what the prescription model relies on below it (the drug-database client's pages
// and its consumer medicine information fetcher); safe to call more than once.
void RegisterPrescribing();

}  // namespace halyard
