// The message structures the program builds in code: referrals (REF), documents (MDM), and the
// image list and editing analyses of result items. Each call returns a new structure.
#pragma once

#include <memory>

#include "collections/StructureGrammar.h"

namespace halyard {

std::unique_ptr<TRootNode> BuildREFStructure();
std::unique_ptr<TRootNode> BuildMDMStructure();
std::unique_ptr<TRootNode> BuildImageListStructure();
std::unique_ptr<TRootNode> BuildEditingAnalysisStructure();

}  // namespace halyard
