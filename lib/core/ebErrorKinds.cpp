// The summary of collected error kinds.
#include "core/ebErrorKinds.h"

namespace halyard {

bool IsErrorKind(TErrorType errorType) {
  return errorType >= etValidation && errorType <= etOther;
}

TValidationErrors SummariseErrorKinds(int errorCount, int warningCount) {
  if (errorCount >= 1) return warningCount >= 1 ? veErrorsAndWarnings : veErrorsOnly;
  return veWarningsOnly;
}

}  // namespace halyard
