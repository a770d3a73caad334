// Tagged format arguments.
#include "core/VarRec.h"

#include <cmath>

namespace halyard {

TVarRec TVarRec::Text(TVarType kind, std::string value) {
  TVarRec rec(std::move(value));
  rec.FType = kind;
  return rec;
}

TVarRec TVarRec::Currency(double value) {
  TVarRec rec;
  rec.FType = TVarType::vtCurrency;
  rec.FInt = static_cast<std::int64_t>(std::llround(value * 10000.0));
  return rec;
}

TVarRec TVarRec::Object(const void* object, TVarType kind) {
  TVarRec rec(object);
  rec.FType = kind;
  return rec;
}

bool TVarRec::IsText() const {
  switch (FType) {
    case TVarType::vtChar:
    case TVarType::vtString:
    case TVarType::vtPChar:
    case TVarType::vtWideChar:
    case TVarType::vtPWideChar:
    case TVarType::vtAnsiString:
    case TVarType::vtWideString:
    case TVarType::vtUnicodeString:
      return true;
    default:
      return false;
  }
}

bool TVarRec::IsInteger() const {
  return FType == TVarType::vtInteger || FType == TVarType::vtInt64;
}

bool TVarRec::IsFloat() const {
  return FType == TVarType::vtExtended || FType == TVarType::vtCurrency;
}

double TVarRec::AsFloat() const {
  if (FType == TVarType::vtCurrency) return static_cast<double>(FInt) / 10000.0;
  if (IsInteger()) return static_cast<double>(FInt);
  return FFloat;
}

void TVarRec::KeepAlive() {
  switch (FType) {
    case TVarType::vtString:
    case TVarType::vtPChar:
    case TVarType::vtPWideChar:
    case TVarType::vtWideString:
      FType = TVarType::vtUnicodeString;
      break;
    case TVarType::vtAnsiString:
    case TVarType::vtUnicodeString:
      if (!FText.empty()) FType = TVarType::vtUnicodeString;
      break;
    default:
      break;
  }
}

bool TVarRec::operator==(const TVarRec& other) const {
  return FType == other.FType && FInt == other.FInt && FFloat == other.FFloat &&
         FText == other.FText && FPointer == other.FPointer;
}

}  // namespace halyard
