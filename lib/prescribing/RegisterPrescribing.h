// The prescribing library's one registration call.
#pragma once

namespace halyard {

// Installs what the prescription model relies on below it (the drug-database client's pages
// and its consumer medicine information fetcher) and the parts a prescription takes from this
// library (the prescriber record, the readers of the patient and prescriber segments) where none
// is installed yet; safe to call more than once.
void RegisterPrescribing();

}  // namespace halyard
