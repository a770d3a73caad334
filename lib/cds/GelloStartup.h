// GELLO start-up and shut-down: the OCL class registry with its system classes and the standard
// model packages, and the package managers attached to the process-wide aggregate. Counted, so
// that the development environment and the program's own start-up can each hold it.
#pragma once

#include <functional>

namespace halyard {

inline constexpr const char* kUnregisterStandardModelsTooOften =
    "application has called UnregisterStandardModels too many times.";
inline constexpr const char* kUnregisterStandardModelsCaption = "Unregister Standard Models";
inline constexpr const char* kStandardModelsStillLoaded =
    "Gello standard models are still loaded. application has not called UnregisterStandardModels "
    "enough times.";
inline constexpr const char* kFinalizeStandardModelsCaption = "Finalize Standard Models";

// The first call builds the registry afresh (System classes, XMLAny, iso_21090_datatypes,
// HL7_v2_VMR_V1, SNOMED_CT), validates it under a debugger, builds its dependencies and hashes,
// and attaches the repository, "repo_lib:" and "repo_db:" managers to GlobalPackageManager, in
// that order; later calls only count. Main thread only.
void RegisterStandardModels();
// Undoes one RegisterStandardModels; the last detaches every manager of the aggregate and
// unregisters every package. A call with nothing registered shows "application has called
// UnregisterStandardModels too many times." and changes nothing.
void UnregisterStandardModels();
// The calls of RegisterStandardModels not undone yet.
int StandardModelsCount();
// The check at program end: under a debugger, a count above 0 shows "Gello standard models are
// still loaded. ...". Nothing else.
void FinalizeStandardModels();
// Whether the process runs under a debugger (null: the platform's test).
void SetStandardModelsDebuggerTest(std::function<bool()> test);

}  // namespace halyard
