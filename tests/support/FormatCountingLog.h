// A log that counts the texts its formatted calls format, for tests that show a dropped line
// costs no formatting.
#pragma once

#include <string>
#include <utility>

#include "core/ebLogBase.h"

namespace halyard {

// `TLog` (a TebLogBase) with every text formatted by a formatted call counted in Formatted.
template <class TLog>
class TFormatCountingLog : public TLog {
 public:
  template <class... TParams>
  explicit TFormatCountingLog(TParams&&... params) : TLog(std::forward<TParams>(params)...) {}
  mutable int Formatted = 0;

 protected:
  std::string FormatText(const std::string& fmt, const TArgs& args) const override {
    ++Formatted;
    return TLog::FormatText(fmt, args);
  }
};

}  // namespace halyard
