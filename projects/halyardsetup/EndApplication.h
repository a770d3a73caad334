// The installer's routines of halyardsetup: finding and ending the running copies of an
// executable, reporting every step to a log procedure the installer installs.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// The installer's log procedure: one UTF-8 line, valid only during the call.
typedef void (*THalyardSetupLogProc)(const char* text);

// Logs whether this process may signal processes of other users (root or CAP_KILL).
void AcquireDebugPrivilege(void);
// Makes `proc` the log procedure; the previous one (if any) hears of the change.
void InstallLogProc(THalyardSetupLogProc proc);
// Removes the log procedure, which still hears of its removal.
void UnInstallLogProc(void);
// The number of running processes other than the caller whose executable matches `name`: a
// `name` with "/" is compared with the whole resolved path, a bare name with the file name
// without regard to ASCII case. With `kill` non-zero each is sent SIGTERM, given up to 5 s to
// end, then SIGKILL.
int FindProcessAndKill(const char* name, int kill);

#ifdef __cplusplus
}
#endif
