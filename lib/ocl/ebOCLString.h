// Strings, strings of model classes with properties of their own, enumerations and Base64.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "ocl/IOCLBase64Gen.h"
#include "ocl/IOCLStringGen.h"
#include "ocl/OCLText.h"
#include "ocl/ebOCLAny.h"
#include "util/ebRegEx.h"

namespace halyard {

// The largest lpad/rpad repetition count a rule may ask for.
inline constexpr std::int64_t kOCLMaxPadSize = 1048576;
// The most padding (in bytes) one lpad/rpad may add.
inline constexpr std::size_t kOCLMaxPadBytes = 16 * 1048576;

// Code-point positions over UTF-8 text, from 1: the byte offset of code point `position`
// (clamped to the text), and the code-point count of a byte range.
std::size_t OCLBytePos(std::string_view text, std::int64_t position);
std::int64_t OCLCodePoints(std::string_view text, std::size_t bytes);

// What the String operations compute, on texts (the fast forms of rules answer through them too):
// the text with a-z turned into A-Z (or back), nothing else changed; the code-point position of
// the first occurrence of `target` from 1, 0 when absent or when `target` is empty; the part
// from code point `lower` to `upper` (a count upper - lower + 1 below 1 or a start past the end
// gives the empty text, a count past the end stops there, a lower below 1 starts at the first
// code point and keeps its count), for any two Integers.
std::string OCLUpperText(std::string_view text);
std::string OCLLowerText(std::string_view text);
std::int64_t OCLTextPos(std::string_view text, std::string_view target);
std::string_view OCLSubstringOf(std::string_view text, std::int64_t lower, std::int64_t upper);
// The two texts one after the other (concat's text).
std::string OCLJoinedText(std::string_view first, std::string_view second);
// Whether two texts are the same bytes (String's =). A short text, as codes and units are, is
// compared in line rather than by the library's call.
inline bool OCLSameText(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  constexpr std::size_t kInLine = 16;
  if (a.size() > kInLine) return std::memcmp(a.data(), b.data(), a.size()) == 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// A rule's pattern matched within the run's budget: a pattern compiled with roPolled stops when
// the run's clock runs out, and the run's time limit is raised then. Otherwise as TRegEx's
// IsMatch and Search with a failure text.
bool OCLRegExIsMatch(const TRegEx& expression, std::string_view subject, std::string& failure);
bool OCLRegExSearch(const TRegEx& expression, std::string_view subject, std::size_t offset,
                    TRegExMatch& match, std::string& failure);

class TOCLString : public TOCLAny, public virtual IOCLString {
 public:
  static const TOCLFactory& Factory();
  TOCLString() = default;
  explicit TOCLString(std::string_view value) : FText(value) {}
  // A String of the text as it is, its block shared.
  explicit TOCLString(TOCLText text) noexcept : FText(std::move(text)) {}
  ~TOCLString() override;
  static TRef<TOCLString> CreateValued(const std::string& value) {
    return MakeRef<TOCLString>(value);
  }

  std::string_view Text() const { return FText.View(); }
  // Whether the two Strings' texts lie in one shared block.
  bool SharesTextWith(const TOCLString& other) const { return FText.SharesBlockWith(other.FText); }

  TRef<IOCLString> concat(const TRef<IOCLString>& rhs) override;
  std::string GetasString() override;
  TRef<IOCLString> lpad(const TRef<IOCLInteger>& size, const TRef<IOCLString>& padChar) override;
  TRef<IOCLString> ltrim(const TRef<IOCLString>& trimChars) override;
  TRef<IOCLBoolean> matches(const TRef<IOCLString>& target) override;
  TRef<IOCLInteger> matchPos(const TRef<IOCLString>& target) override;
  TRef<IOCLInteger> pos(const TRef<IOCLString>& target) override;
  TRef<IOCLString> replace(const TRef<IOCLString>& replaceThis,
                           const TRef<IOCLString>& withThis) override;
  TRef<IOCLString> rpad(const TRef<IOCLInteger>& size, const TRef<IOCLString>& padChar) override;
  TRef<IOCLString> rtrim(const TRef<IOCLString>& trimChars) override;
  void SetasString(const std::string& value) override;
  TRef<IOCLInteger> size() override;
  TRef<IOCLString> substring(const TRef<IOCLInteger>& lower,
                             const TRef<IOCLInteger>& upper) override;
  TRef<IOCLInteger> toInteger() override;
  TRef<IOCLString> toLower() override;
  TRef<IOCLReal> toReal() override;
  TRef<IOCLString> toUpper() override;
  TRef<IOCLString> _ADD_(const TRef<IOCLString>& rhs) override;
  TRef<IOCLBoolean> _EQ_(const TRef<IOCLString>& rhs) override;
  TRef<IOCLBoolean> _NE_(const TRef<IOCLString>& rhs) override;
  using TOCLAny::_EQ_;
  using TOCLAny::_NE_;

  std::string GetasLiteral() override;
  void SetasLiteral(const std::string& value) override;
  bool isEqual(const TRef<IOCLAny>& other) override;
  bool _LessThan(const TRef<IOCLAny>& other) override;
  bool WasModified() override { return FModified.exchange(false); }

  // A String a run made and keeps: its text's bytes counted against the run's string budget on
  // this thread (raising the run's limit when over it), and given back when the String goes
  // while that run lasts; a text set afterwards is counted instead of the one before. A String
  // already charged, or with no budget installed, is left as it is.
  void ChargeToRun();
  bool ChargedToRun() const { return FChargeRun != 0; }

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override;
  void StoreText(const std::string& value) {
    Recharge(value.size());
    FText = TOCLText(value);
  }

 private:
  TOCLText FText;
  std::atomic<bool> FModified{false};
  // The run the text's bytes are counted to (0: none); it lies in the padding after FModified.
  std::uint32_t FChargeRun = 0;

  // The text about to become `bytes` long: counted in place of the one it replaces when the
  // String is charged to the run going on.
  void Recharge(std::size_t bytes);
};

// A String whose text must be one of its class's enumeration literals.
// The refusal of a text that is no literal of the enumeration: its class name, the text.
inline constexpr const char* kOCLBadEnumeration = "OCL: assigning bad enumeration value to %s: %s";

class TOCLEnumeration : public TOCLString {
 public:
  // Raises "OCL: assigning bad enumeration value to %s: %s" for a text the class lacks.
  TOCLEnumeration() = default;
  void SetasString(const std::string& value) override;
  // Sets the text as the constructor of a value does (the modified flag stays clear).
  void InitValue(const std::string& value);

 protected:
  // Raises kOCLBadEnumeration unless `value` names a literal of the value's class, exactly.
  virtual void CheckLiteral(const std::string& value);
};

// An enumeration value of a class given at creation (classes registered with
// RegisterRTTIEnumeration use it as their implementing class).
class TOCLEnumerationValue : public TOCLEnumeration {
 public:
  static const TOCLFactory& Factory();
  void SetInstanceType(const TRef<IRTTIClass>& value) override { FClass = value; }

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override { return FClass; }

 private:
  TRef<IRTTIClass> FClass;
};

class TOCLBase64 : public TOCLAny, public virtual IOCLBase64 {
 public:
  static const TOCLFactory& Factory();
  TOCLBase64() = default;
  static TRef<TOCLBase64> CreateValuedBinary(std::string_view bytes);
  // Checks the text as SetasString does.
  static TRef<TOCLBase64> CreateValuedBase64(const std::string& text);

  std::string GetasBinary() override;
  void SetasBinary(const std::string& value) override;
  std::string GetasString() override { return FasString; }
  std::string GetasLiteral() override;
  // Drops backspaces, line feeds, carriage returns and spaces, then checks the alphabet and the
  // padding: "bad base 64 encoding".
  void SetasString(const std::string& value) override;
  void SetasLiteral(const std::string& value) override;

 protected:
  TRef<IRTTIClass> DoGetInstanceType() override;

 private:
  std::string FasString;
};

// The literal form of a text: in single quotes, each quote inside doubled; and back.
std::string OCLQuoted(const std::string& text);
std::string OCLUnquoted(const std::string& literal);

}  // namespace halyard
