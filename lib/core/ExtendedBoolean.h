// A three-valued answer: no, yes, or not known (a patient's stored consent, for one).
#pragma once

namespace halyard {

enum TExtendedBoolean { ebFalse, ebTrue, ebUnknown };

}  // namespace halyard
