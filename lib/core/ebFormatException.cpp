// Exceptions that keep their format text and arguments.
#include "core/ebFormatException.h"

#include "core/SysUtils.h"

namespace halyard {

namespace {
std::string FormatFromParams(const TFormatParams& params) {
  return params.Fmt().empty() ? std::string() : Format(params.Fmt(), params.Args());
}
}  // namespace

EFormattedException::EFormattedException(std::string message) : Exception(std::move(message)) {}

EFormattedException::EFormattedException(const TFormatParams& params)
    : Exception(FormatFromParams(params)), FFormatParams(params) {}

EFormattedException::EFormattedException(std::string_view fmt, const TArgs& args, int helpContext)
    : Exception(Format(fmt, args), helpContext), FFormatParams(fmt, args) {}

EFormattedException::EFormattedException(TResStringId identifier, const TArgs& args,
                                         int helpContext)
    : EFormattedException(LoadResString(identifier), args, helpContext) {}

EFormattedException::EFormattedException(const TResStringRec& record, const TArgs& args,
                                         int helpContext)
    : EFormattedException(LoadResString(record), args, helpContext) {}

std::unique_ptr<Exception> EFormattedException::Clone() const {
  return std::make_unique<EFormattedException>(*this);
}

void EFormattedException::Raise() const {
  throw *this;
}

}  // namespace halyard
