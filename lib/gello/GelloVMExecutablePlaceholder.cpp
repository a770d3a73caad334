// Stands in for the code builder's NewGelloVMExecutable until the builder is part of the
// library: Load then refuses. Delete this file when GelloCodeBuilder.cpp defines it.
#include "gello/GelloVM.h"

namespace halyard {

TRef<IGelloVMExecutable> NewGelloVMExecutable() {
  throw EGelloVMBuildException("the code builder is not part of this build");
}

}  // namespace halyard
