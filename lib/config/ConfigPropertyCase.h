// The case table that the generator writes beside each configuration class: what the class's
// property test checks for each generated accessor.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>

#include "config/ConfigValues.h"

namespace halyard {

// A value in the form the case tables compare: Booleans as "true"/"false", numbers in decimal,
// enumerations as their ordinal, HL7 values as their field text.
inline std::string ConfigValueText(bool value) { return value ? "true" : "false"; }
inline std::string ConfigValueText(int value) { return std::to_string(value); }
inline std::string ConfigValueText(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}
inline std::string ConfigValueText(const std::string& value) { return value; }
inline std::string ConfigValueText(const TRef<IHL7HD>& value) { return ConfigHDToText(value); }
inline std::string ConfigValueText(const TRef<IHL7HDList>& value) {
  return ConfigHDListToText(value);
}
template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
std::string ConfigValueText(E value) {
  return std::to_string(static_cast<int>(value));
}

// One property of a class table. Read, Write and Reset are empty where the class has no such
// accessor; Raw is the text the store holds after Write (not given for numbers with fractions
// and for secrets, whose stored text is enciphered).
template <class I>
struct TConfigPropertyCase {
  const char* Property = "";
  const char* Store = "global";
  // May hold "{Field}" placeholders.
  const char* Section = "";
  const char* Key = "";
  bool Flushed = false;
  bool Secret = false;
  std::function<std::string(I&)> Read;
  std::string DefaultText;
  bool HasDefault = false;
  std::function<void(I&)> Write;
  std::string ReadBack;
  std::string Raw;
  bool HasRaw = false;
  std::function<void(I&)> Reset;
};

}  // namespace halyard
