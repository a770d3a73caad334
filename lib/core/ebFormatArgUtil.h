// A format text with its own copy of the arguments, so a message can be made again, copied into
// another exception or handed to the logger with its format and arguments apart.
#pragma once

#include <string>
#include <string_view>

#include "core/VarRec.h"

namespace halyard {

// A format text and kept-alive arguments, with the finished message cached. Copies are
// independent values; every change clears the cached message.
class TFormatParams {
 public:
  TFormatParams() = default;
  TFormatParams(std::string_view fmt, const TArgs& args) { Create(fmt, args); }
  // A record that holds only a finished message and no format text.
  static TFormatParams FromMessage(std::string message);

  void Create(std::string_view fmt, const TArgs& args);
  void Create(std::string message);
  void Clear();
  void AppendFmt(std::string_view fmt);
  void Append(std::string_view fmt, const TArgs& args);
  void Prepend(std::string_view fmt, const TArgs& args);
  void AppendArgs(const TArgs& args);
  void AppendStringArg(std::string text);

  const std::string& Fmt() const { return FFmt; }
  const TArgs& Args() const { return FArgs; }
  // The cached finished message: empty until Text() has made it or Create(message) set it.
  const std::string& CachedMessage() const { return FMessage; }
  // The finished message: the cache when set, otherwise Fmt formatted with Args (and cached).
  // Raises EConvertError when a directive does not match its argument.
  const std::string& Text() const;

 private:
  std::string FFmt;
  TArgs FArgs;
  mutable std::string FMessage;
};

// Argument lists with every text turned into a kept-alive copy (see TVarRec::KeepAlive).
TArgs KeepArgsAlive(const TArgs& args);
TFormatParams MakeFormatParams(std::string_view fmt, const TArgs& args);
// The text as a string argument followed by `args`.
TArgs PrependStringArg(std::string text, const TArgs& args);
TArgs ConcatArgs(const TArgs& first, const TArgs& second);

}  // namespace halyard
