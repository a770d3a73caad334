// Format texts with kept-alive arguments.
#include "core/ebFormatArgUtil.h"

#include "core/SysUtils.h"

namespace halyard {

TArgs KeepArgsAlive(const TArgs& args) {
  TArgs kept(args);
  for (TVarRec& arg : kept) arg.KeepAlive();
  return kept;
}

TFormatParams TFormatParams::FromMessage(std::string message) {
  TFormatParams params;
  params.Create(std::move(message));
  return params;
}

void TFormatParams::Create(std::string_view fmt, const TArgs& args) {
  Clear();
  FFmt = fmt;
  FArgs = KeepArgsAlive(args);
}

void TFormatParams::Create(std::string message) {
  Clear();
  FMessage = std::move(message);
}

void TFormatParams::Clear() {
  FFmt.clear();
  FArgs.clear();
  FMessage.clear();
}

void TFormatParams::AppendFmt(std::string_view fmt) {
  FMessage.clear();
  FFmt += fmt;
}

void TFormatParams::Append(std::string_view fmt, const TArgs& args) {
  FMessage.clear();
  FArgs = ConcatArgs(FArgs, KeepArgsAlive(args));
  FFmt += fmt;
}

void TFormatParams::Prepend(std::string_view fmt, const TArgs& args) {
  FMessage.clear();
  FArgs = ConcatArgs(KeepArgsAlive(args), FArgs);
  FFmt.insert(0, fmt);
}

void TFormatParams::AppendArgs(const TArgs& args) {
  FMessage.clear();
  FArgs = ConcatArgs(FArgs, KeepArgsAlive(args));
}

void TFormatParams::AppendStringArg(std::string text) {
  AppendArgs({TVarRec(std::move(text))});
}

const std::string& TFormatParams::Text() const {
  if (FMessage.empty() && !FFmt.empty()) FMessage = Format(FFmt, FArgs);
  return FMessage;
}

TFormatParams MakeFormatParams(std::string_view fmt, const TArgs& args) {
  return TFormatParams(fmt, args);
}

TArgs PrependStringArg(std::string text, const TArgs& args) {
  TArgs result;
  result.reserve(args.size() + 1);
  result.emplace_back(std::move(text));
  result.insert(result.end(), args.begin(), args.end());
  return result;
}

TArgs ConcatArgs(const TArgs& first, const TArgs& second) {
  TArgs result(first);
  result.insert(result.end(), second.begin(), second.end());
  return result;
}

}  // namespace halyard
