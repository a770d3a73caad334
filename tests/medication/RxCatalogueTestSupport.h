// Shared by the catalogue's tests: JSON from text, the message an action raises, and the
// catalogue fixtures of tests/medication/data/catalogue.
#pragma once

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "core/Exception.h"
#include "json/JSONParser.h"
#include "json/JSONValues.h"

namespace halyard::rxtest {

inline TRef<IJSONObject> Object(const std::string& text) {
  return ParseJSONText(text)->GetasObject();
}
inline TRef<IJSONArray> Array(const std::string& text) {
  return ParseJSONText(text)->GetasArray();
}

// The message of the error that `action` raises, or "" when it raises none.
inline std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& error) {
    return error.what();
  }
  return {};
}

// `text` as a JSON string literal, quotes included; control characters as \u escapes.
inline std::string Quoted(const std::string& text) {
  static const char* const kHex = "0123456789abcdef";
  std::string quoted = "\"";
  for (const char ch : text) {
    const auto code = static_cast<unsigned char>(ch);
    if (code < 0x20) {
      quoted += "\\u00";
      quoted += kHex[code >> 4];
      quoted += kHex[code & 15];
    } else {
      if (ch == '"' || ch == '\\') quoted += '\\';
      quoted += ch;
    }
  }
  return quoted + "\"";
}

inline std::string Fixture(const std::string& name) {
  std::ifstream file(std::string(HALYARD_SOURCE_DIR) + "/tests/medication/data/catalogue/" + name,
                     std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace halyard::rxtest
