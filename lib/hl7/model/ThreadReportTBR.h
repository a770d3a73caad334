// The thread manager's report as an HL7 table response: the builder the thread manager asks for,
// made over the tabular-response batch (TdmTBR).
#pragma once

namespace halyard {

// Installs the builder with the thread manager (SetThreadReportHL7Support), without an adapter
// for a message under construction.
void InstallThreadReportTBR();

}  // namespace halyard
