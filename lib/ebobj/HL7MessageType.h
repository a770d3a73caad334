// The kinds of HL7 message the program hands to a server object; the server kind picks its
// route and handling from it.
#pragma once

namespace halyard {

enum class THL7MessageType { mtORU_R, mtORU_W, mtSTF, mtMASTER, mtPKISTF, mtSelf_Or_Server };

}  // namespace halyard
