// Test-only: routes SQLite's file I/O through the simulated I/O failures of
// core/IoFaultInjection.h, the way SQLite's own tests fail the Nth read, write or sync.
#pragma once

namespace halyard {

// Registers a VFS over the default one (made once) as the new default: every later connection's file
// opens, reads, writes, truncates, syncs and deletes ask IoFaultDue() first and fail with
// SQLite's I/O error when it answers true. Connections opened before keep their VFS. The program
// never calls it.
void InstallSQLiteIoFaults();
// Makes SQLite's own VFS the default again, so that a later test's faults fire where it expects;
// connections opened meanwhile keep the faulting one.
void UninstallSQLiteIoFaults();

}  // namespace halyard
