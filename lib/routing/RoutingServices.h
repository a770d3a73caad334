// The start-up and shut-down procedures of the acknowledgement manager, the message archiver,
// the maintenance tasks and the zip archiving task.
#pragma once

namespace halyard {

// Registers, once, "TolvaneACKManager" (priority 50, releases the manager), "TolvaneArchiver"
// (240, releases the archiver), "ServerMaintenanceTasks" (500, stops the thread) and
// "ZIPArchiveFilesTask" (510, registers the task class at start-up).
void RegisterRoutingServices();

}  // namespace halyard
