// The kinds of collected errors, the summary a list of them reduces to and the answers an error
// handler gives, shared by the client's error dialogs and the server's error handlers.
#pragma once

namespace halyard {

enum TErrorType { etNormal, etWarning, etValidation, etCritical, etSystem, etOther };

// What a list of collected problems holds.
enum TValidationErrors { veErrorsOnly = 0, veWarningsOnly = 1, veErrorsAndWarnings = 2 };

// The user's (or a handler's) answer to a list of problems.
enum TErrorResult { erProceed, erAbort, erOK };

// Errors are the kinds etValidation to etOther; etNormal is neither error nor warning.
bool IsErrorKind(TErrorType errorType);
// Both kinds, errors only, or otherwise (no error at all, also for an empty list) warnings only.
TValidationErrors SummariseErrorKinds(int errorCount, int warningCount);

}  // namespace halyard
