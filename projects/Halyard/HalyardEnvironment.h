// The program's environment, prepared once per process before the windows work with servers:
// left-overs of earlier runs and older versions removed, the key ring started, a few defaults
// forced.
#pragma once

#include <functional>
#include <string>

namespace halyard {

// Temporary files of earlier runs, removed from the data folder.
inline constexpr const char* kHalyardLeftOverFiles[] = {"QDtmp1.tmp", "QDtmp2.tmp",
                                                        "PKIKeyring.psi"};
// The program's own HL7 cache files in the data folder, remade when needed. Only these go: the
// user's report templates, shortcuts and pending rule imports are HL7 files of the same folder.
inline constexpr const char* kHalyardHL7CacheFiles[] = {
    "HDValues.hl7", "MIMS_TOC.hl7", "MIMS_INT_SEVERITY.hl7", "MIMS_MANIDDAT_LIST.hl7"};
// Server definitions and groups of older versions.
inline constexpr const char* kRetiredServers[] = {"GP_STF_SERVER", "ERLANG_STF_SERVER",
                                                  "GP_PORT80_ORU_SERVER", "GP_ORU_SERVER",
                                                  "GP_ORU_SERVER_PIPE"};
inline constexpr const char* kRetiredServerGroups[] = {"STF_GROUP", "HALYARD"};

// Runs the set-up once per process: a call after a successful one, or from inside one, returns
// at once. A failure (other than of a left-over file or the key ring, which are logged and
// passed) is logged and raised again, and the next call starts over.
void SetupHalyardEnvironment();
// Empties the configured identity's MyAssigningFacility and has the registrar work out the
// practice's own facility again.
void ResetAssigningFacility();
// Deletes the HL7 cache files from the data folder `dataFolder` (with its trailing delimiter);
// errors are ignored.
void DeleteCachedHL7Files(const std::string& dataFolder);

// The key-ring step: the PKI's key ring when a PKI is available. Tests install their own; an
// empty function restores the PKI's.
void SetHalyardKeyRingStarter(std::function<void()> starter);
// Forgets that the set-up ran, for tests.
void ForgetHalyardEnvironmentSetup();

}  // namespace halyard
