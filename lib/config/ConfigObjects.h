// The framework configurations of the process and of a server framework, their creation lock
// and the "ConfigObjects" start-up and shut-down procedures.
#pragma once

#include "config/ConfigObjectBase.h"
#include "config/FrameworkConfigIntf.h"
#include "core/ebCreationLock.h"

namespace halyard {

// The framework configuration of the process framework (null or the process framework itself),
// or of `framework` when its ID is not empty (ServerFrameworkConfig). A framework with an empty
// ID other than the process framework gets the process framework's configuration.
TRef<IFrameworkConfig> FrameworkConfig(const TRef<IFramework>& framework = nullptr);
// The framework configuration of a further framework; one is held at a time, replaced when a
// framework of another ID asks. Null fails the assertion "Framework must be created before call
// to ServerFrameworkConfig".
TRef<IFrameworkConfig> ServerFrameworkConfig(const TRef<IFramework>& framework);
// Releases the process framework configuration; the next FrameworkConfig makes a new one.
void ReleaseFrameworkConfig();
// Releases both held framework configurations (the end of the process, tests).
void ReleaseAllFrameworkConfigs();

// The lock under which framework configurations and their on-demand members are made. It is not
// re-entrant: constructors of configuration objects call neither FrameworkConfig nor a member
// made under it.
TebCreationLock& ConfigCreationLock();

// Registers the "ConfigObjects" procedures: priority 100 releases the process framework
// configuration at shut-down; priority 1200 protects the secret settings of the global and the
// state store at start-up. Does nothing when they are registered or the framework runs.
void RegisterConfigObjects();

}  // namespace halyard
