// Exceptions that keep the format text and arguments their message was made from.
#pragma once

#include <string>
#include <string_view>

#include "core/Exception.h"
#include "core/ResString.h"
#include "core/ebFormatArgUtil.h"

namespace halyard {

// An exception whose message was made from a format text and arguments, both kept so that the
// message can be made again, copied into another exception class or logged apart.
class EFormattedException : public Exception {
 public:
  // The message only; the format parameters stay empty.
  explicit EFormattedException(std::string message);
  EFormattedException(const char* message) : EFormattedException(std::string(message)) {}
  // The message is the record's format text formatted with its arguments (empty when it holds no
  // format text); the exception keeps a copy of the record.
  explicit EFormattedException(const TFormatParams& params);
  // The message is `fmt` formatted with `args`; a directive that does not match its argument
  // raises EConvertError instead of making the exception.
  EFormattedException(std::string_view fmt, const TArgs& args, int helpContext = 0);
  // As above with the text registered under `identifier` (LoadResString) as the format.
  EFormattedException(TResStringId identifier, const TArgs& args, int helpContext = 0);
  // As above with the record's text as the format.
  EFormattedException(const TResStringRec& record, const TArgs& args, int helpContext = 0);

  const TFormatParams& FormatParams() const { return FFormatParams; }

  std::unique_ptr<Exception> Clone() const override;
  [[noreturn]] void Raise() const override;

 private:
  TFormatParams FFormatParams;
};

}  // namespace halyard
