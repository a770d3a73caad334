// The list of typed error messages.
#include "util/ebError.h"

#include "core/Exception.h"

namespace halyard {

void TebErrorList::Add(const std::string& msg, TErrorType errorType) {
  FErrors.push_back(std::make_unique<TebError>(errorType, msg));
}

void TebErrorList::Clear() {
  FErrors.clear();
}

TebError& TebErrorList::GetError(int index) const {
  if (index < 0 || index >= ErrorCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return *FErrors[static_cast<std::size_t>(index)];
}

}  // namespace halyard
