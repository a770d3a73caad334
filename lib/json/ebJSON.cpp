// The streaming JSON writer.
#include "json/ebJSON.h"

#include <cmath>

#include "json/JSONEncoder.h"
#include "json/JSONTextConvert.h"
#include "util/ebStringBuffer.h"

namespace halyard::ebJSON {

namespace {
constexpr int kBufferSize = 256;
}  // namespace

TJSONEncoder::TJSONEncoder(TJSONEncoder* parent) : FChild(parent != nullptr) {
  if (parent) {
    FStringBuffer = parent->FStringBuffer;
  } else {
    FOwnBuffer = std::make_unique<TStringBuffer>(kBufferSize, kBufferSize);
    FStringBuffer = FOwnBuffer.get();
  }
}

TJSONEncoder::~TJSONEncoder() = default;

void TJSONEncoder::NewLineIndent() {
  if (!FWantIndentation) return;
  FStringBuffer->AddString("\r\n");
  FStringBuffer->AddString(std::string(static_cast<std::size_t>(4 * level), ' '));
}

void TJSONEncoder::BeginItem() {
  if (docomma) FStringBuffer->AddString(", ");
  docomma = false;
  NewLineIndent();
}

void TJSONEncoder::WriteName(std::string_view name) {
  if (name.empty()) return;
  WriteQuoted(name);
  FStringBuffer->AddChar(':');
}

void TJSONEncoder::WriteQuoted(std::string_view s) {
  std::string quoted;
  quoted.reserve(s.size() + 2);
  quoted += '"';
  AppendJSONEscaped(quoted, s);
  quoted += '"';
  FStringBuffer->AddString(quoted);
}

void TJSONEncoder::beginstruct() {
  BeginItem();
  FStringBuffer->AddChar('{');
  docomma = false;
  ++level;
}

void TJSONEncoder::beginarray() {
  BeginItem();
  FStringBuffer->AddChar('[');
  docomma = false;
  ++level;
}

void TJSONEncoder::endstruct() {
  if (level > 0) --level;
  NewLineIndent();
  FStringBuffer->AddChar('}');
  docomma = true;
}

void TJSONEncoder::endarray() {
  if (level > 0) --level;
  NewLineIndent();
  FStringBuffer->AddChar(']');
  docomma = true;
}

void TJSONEncoder::clear() {
  docomma = false;
  if (!FChild) FStringBuffer->Clear(kBufferSize, kBufferSize);
}

void TJSONEncoder::ObjectStart() {
  BeginItem();
  docomma = true;
}

void TJSONEncoder::put(std::string_view name) {
  BeginItem();
  WriteName(name);
  FStringBuffer->AddString("null");
  docomma = true;
}

void TJSONEncoder::put(std::string_view name, std::string_view s) {
  BeginItem();
  WriteName(name);
  WriteQuoted(s);
  docomma = true;
}

void TJSONEncoder::put(std::string_view name, std::int64_t n) {
  BeginItem();
  WriteName(name);
  FStringBuffer->AddString(std::to_string(n));
  docomma = true;
}

void TJSONEncoder::WriteNumber(std::string_view name, double value, bool exact) {
  BeginItem();
  WriteName(name);
  if (!std::isfinite(value)) {
    FStringBuffer->AddString("null");
  } else {
    FStringBuffer->AddString(exact ? JSONFloatToStrExact(value) : JSONFloatToStr(value));
  }
  docomma = true;
}

void TJSONEncoder::put(std::string_view name, long double n) {
  WriteNumber(name, static_cast<double>(n), true);
}

void TJSONEncoder::put(std::string_view name, double n) { WriteNumber(name, n, false); }

void TJSONEncoder::put(std::string_view name, bool b) {
  BeginItem();
  WriteName(name);
  FStringBuffer->AddString(b ? "true" : "false");
  docomma = true;
}

void TJSONEncoder::putString(std::string_view value) {
  BeginItem();
  WriteQuoted(value);
  docomma = true;
}

void TJSONEncoder::putObjectName(std::string_view name, bool doComma) {
  BeginItem();
  WriteName(name);
  docomma = doComma;
}

void TJSONEncoder::putArrayName(std::string_view name) {
  BeginItem();
  WriteName(name);
  docomma = false;
}

std::string TJSONEncoder::asString() const { return FStringBuffer->Peek(); }

}  // namespace halyard::ebJSON
