// Typed error messages collected during validation and handed to the error handler as one list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/ebErrorKinds.h"

namespace halyard {

// One collected error: its text and how serious it is.
class TebError {
 public:
  TebError(TErrorType errorType, std::string errorText)
      : FErrorText(std::move(errorText)), FErrorType(errorType) {}

  const std::string& ErrorText() const { return FErrorText; }
  void SetErrorText(std::string text) { FErrorText = std::move(text); }
  TErrorType ErrorType() const { return FErrorType; }
  void SetErrorType(TErrorType errorType) { FErrorType = errorType; }

 private:
  std::string FErrorText;
  TErrorType FErrorType;
};

// The errors in the order they were added; the list owns them.
class TebErrorList {
 public:
  TebErrorList() = default;
  TebErrorList(const TebErrorList&) = delete;
  TebErrorList& operator=(const TebErrorList&) = delete;

  void Add(const std::string& msg, TErrorType errorType);
  void Clear();
  // Raises EListError "List index out of bounds (<index>)" outside 0..ErrorCount-1.
  TebError& GetError(int index) const;
  int ErrorCount() const { return static_cast<int>(FErrors.size()); }

 private:
  std::vector<std::unique_ptr<TebError>> FErrors;
};

}  // namespace halyard
