// How printed prescriptions are set up: personal choices in the user's store, the prescription
// state in the installation's.
#pragma once

#include "config/PrescriptionScriptGen.h"

namespace halyard {

class IPrescriptionScript : public virtual IPrescriptionScriptGen {};

class TPrescriptionScript : public TPrescriptionScriptGen, public virtual IPrescriptionScript {
 public:
  using TPrescriptionScriptGen::TPrescriptionScriptGen;
};

}  // namespace halyard
