// Strings, enumerations and Base64.
#include "ocl/ebOCLString.h"

#include <cstdint>
#include <cstring>
#include <list>
#include <mutex>
#include <unordered_map>

#include "core/SysUtils.h"
#include "ocl/OCLExceptions.h"
#include "ocl/OCLRunBudget.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLNumbers.h"
#include "util/ebBase64.h"
#include "util/ebRegEx.h"

namespace halyard {

namespace {

// The operation's name fills %s, so Need(rhs, "concat") raises "String.concat with null value".
constexpr const char* kStringNullValue = "String.%s with null value";
constexpr const char* kBadBase64 = "bad base 64 encoding";
constexpr const char* kReplaceLoops = "String.replace: replacement contains the text it replaces";
constexpr const char* kPadRange = "String.%s: size out of range";

// Works on the raw pointer, so one check serves every operand interface. It has to run before the
// operand is used, because TextOf and the GetasInt64 calls below dereference without looking.
void Need(const void* operand, const char* op) {
  if (!operand) throw EOCLNullException(kStringNullValue, {op});
}

std::string TextOf(const TRef<IOCLString>& value) { return value->GetasString(); }


// In UTF-8 the second and later bytes of a character have the bit form 10xxxxxx. "é" is C3 A9: A9
// & C0 gives 80, a continuation, while C3 & C0 gives C0, the start of a character.
bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Patterns come from rules and data and are compiled once per text, up to 64 at a time.
std::shared_ptr<const TRegEx> Compiled(const std::string& pattern) {
  // Guards both the list and the index, which must change together: the index holds iterators into
  // the list, and these stay valid while other entries come and go.
  static std::mutex lock;
  static std::list<std::pair<std::string, std::shared_ptr<const TRegEx>>> order;
  static std::unordered_map<std::string, decltype(order)::iterator> index;
  {
    std::lock_guard<std::mutex> guard(lock);
    auto found = index.find(pattern);
    // A hit does not move the entry forward, so entries leave in the order they were added, not by
    // last use. The caller gets its own shared pointer and can go on using an expression that has
    // since been dropped.
    if (found != index.end()) return found->second->second;
  }
  // Case-sensitive, "." matches line breaks, greedy, "^" and "$" only at the ends of the text.
  auto compiled =
      std::make_shared<const TRegEx>(pattern, roUTF | roDotAll | roDollarEndOnly | roPolled);
  // Compiling happens between the two locked sections, so a slow pattern does not hold up other
  // threads. Two threads may therefore compile the same text at once.
  std::lock_guard<std::mutex> guard(lock);
  // Looks again because another thread may have added the pattern meanwhile. A second list entry
  // for one text would break the pairing: dropping the older one would erase the index entry of
  // the newer.
  if (index.find(pattern) == index.end()) {
    order.emplace_front(pattern, compiled);
    index[pattern] = order.begin();
    if (order.size() > 64) {
      // The index entry goes first, since its key is read from the list node that pop_back
      // destroys.
      index.erase(order.back().first);
      order.pop_back();
    }
  }
  return compiled;
}

// The size is a number of repetitions, not a target width: "ab" with size 3 and pad text "x"
// becomes "xxxab" on the left or "abxxx" on the right.
TRef<IOCLString> Pad(std::string_view self, const TRef<IOCLInteger>& size,
                     const TRef<IOCLString>& padChar, bool left) {
  const char* op = left ? "lpad" : "rpad";
  Need(size.get(), op);
  Need(padChar.get(), op);
  // The low 32 bits are read as a signed number. A size of -2 stays -2, skips both bounds and the
  // loop below, and gives the text back unpadded.
  auto count = static_cast<std::int32_t>(static_cast<std::uint64_t>(size->GetasInt64()) & 0xFFFFFFFFu);
  std::string pad = TextOf(padChar), padding;
  // A long pad text cannot multiply past the bound either.
  if (count > kOCLMaxPadSize ||
      (count > 0 && pad.size() * static_cast<std::size_t>(count) > kOCLMaxPadBytes)) {
    // Raised before any padding is built. A pad text of 17 bytes repeated 1,000,000 times passes
    // the count bound of 1,048,576, but its 17,000,000 bytes exceed the 16,777,216 allowed.
    throw EOCLLimitException(kPadRange, {op});
  }
  for (std::int32_t index = 0; index < count; ++index) {
    OCLBudgetVisitTextStep(static_cast<std::uint64_t>(index));
    padding += pad;
  }
  return OCLNewString(left ? OCLJoinedText(padding, self) : OCLJoinedText(self, padding));
}

}  // namespace

TRef<IOCLString> OCLNewString(std::string text) {
  // The temporary from MakeRef lives until the end of the statement, so the String is still held
  // while the returned reference is made from its bare pointer.
  return TRef<IOCLString>(MakeRef<TOCLString>(std::move(text)).get());
}

std::string OCLJoinedText(std::string_view first, std::string_view second) {
  std::string joined;
  joined.reserve(first.size() + second.size());
  joined.append(first).append(second);
  return joined;
}

// Steps over one lead byte and its continuation bytes per code point. In "aéb" position 3 goes
// from offset 0 to 1 and then, past both bytes of "é", to 3. Positions of 1 or less give offset 0.
std::size_t OCLBytePos(std::string_view text, std::int64_t position) {
  std::size_t at = 0;
  for (std::int64_t counted = 1; counted < position && at < text.size(); ++counted) {
    OCLBudgetVisitTextStep(static_cast<std::uint64_t>(counted));
    ++at;
    while (at < text.size() && Continuation(static_cast<unsigned char>(text[at]))) ++at;
  }
  return at;
}

std::int64_t OCLCodePoints(std::string_view text, std::size_t bytes) {
  std::int64_t count = 0;
  for (std::size_t at = 0; at < bytes && at < text.size(); ++at) {
    OCLBudgetVisitTextStep(at);
    // Counting the bytes that start a character counts the characters, so "aéb" with its 4 bytes
    // gives 3.
    if (!Continuation(static_cast<unsigned char>(text[at]))) ++count;
  }
  return count;
}

std::string OCLUpperText(std::string_view text) {
  std::string out(text);
  for (std::size_t at = 0; at < out.size(); ++at) {
    OCLBudgetVisitTextStep(at);
    // The bytes of a multi-byte UTF-8 character all lie outside the ASCII range, so this test
    // passes them over and the text stays well formed. The length in bytes does not change either.
    if (out[at] >= 'a' && out[at] <= 'z') out[at] = static_cast<char>(out[at] - 'a' + 'A');
  }
  return out;
}

std::string OCLLowerText(std::string_view text) {
  std::string out(text);
  for (std::size_t at = 0; at < out.size(); ++at) {
    OCLBudgetVisitTextStep(at);
    if (out[at] >= 'A' && out[at] <= 'Z') out[at] = static_cast<char>(out[at] - 'A' + 'a');
  }
  return out;
}

std::int64_t OCLTextPos(std::string_view text, std::string_view target) {
  if (target.empty()) return 0;
  // The C library's search is linear in the text and the target whatever they hold (the
  // string's own find compares at each candidate, so "aa…ab" in "aa…a" is quadratic).
  const void* found = memmem(text.data(), text.size(), target.data(), target.size());
  if (!found) return 0;
  // The search gives a byte offset, the rule language wants a code point. For "b" in "aéb" the
  // offset is 3, two characters lie before it, and the result is 3.
  return OCLCodePoints(text, static_cast<std::size_t>(static_cast<const char*>(found) - text.data())) + 1;
}

// The result is a view into `text`, so it must not outlive it; TOCLString::substring copies it
// into a new String.
std::string_view OCLSubstringOf(std::string_view text, std::int64_t lower, std::int64_t upper) {
  if (upper < lower) return {};
  // The count in unsigned arithmetic, so that bounds far apart neither overflow nor wrap.
  const std::uint64_t span = static_cast<std::uint64_t>(upper) - static_cast<std::uint64_t>(lower);
  // Adding 1 to the widest possible span would wrap to 0 and give an empty result, so that span is
  // kept as it is.
  const std::uint64_t count = span == UINT64_MAX ? span : span + 1;
  // The count was taken from the bounds as given, before the start is raised to 1. For "abcdef"
  // with bounds -1 and 2 the count is 4, and the result is "abcd".
  const std::size_t begin = OCLBytePos(text, lower < 1 ? 1 : lower);
  if (begin >= text.size()) return {};
  std::size_t end = begin;
  for (std::uint64_t taken = 0; taken < count && end < text.size(); ++taken) {
    OCLBudgetVisitTextStep(taken);
    ++end;
    while (end < text.size() && Continuation(static_cast<unsigned char>(text[end]))) ++end;
  }
  return text.substr(begin, end - begin);
}

std::string OCLQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    // The doubled quote is what OCLUnquoted turns back into one: it's becomes 'it''s'.
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

std::string OCLUnquoted(const std::string& literal) {
  // A text that does not open with a quote is taken as the value itself, so callers may pass
  // either form.
  if (literal.empty() || literal[0] != '\'') return literal;
  std::string out;
  for (std::size_t at = 1; at < literal.size(); ++at) {
    if (literal[at] != '\'') {
      out += literal[at];
    } else if (at + 1 < literal.size() && literal[at + 1] == '\'') {
      out += '\'';
      ++at;
    } else {
      // A quote not followed by another closes the literal, and what comes after it is not read.
      return out;
    }
  }
  return literal;  // no closing quote: used as it stands
}

// ----------------------------------------------------------------------------------------------
// String

const TOCLFactory& TOCLString::Factory() {
  return OCLFactoryOf<TOCLString>("TOCLString", &IOCLStringDesc);
}

TRef<IRTTIClass> TOCLString::DoGetInstanceType() {
  TOCLClassRegistry* registry = OCLRegistryOrNull();
  // With no class registry there is no class to report, and callers get null.
  return registry ? registry->SystemClasses.String : nullptr;
}

TRef<IOCLString> TOCLString::concat(const TRef<IOCLString>& rhs) {
  Need(rhs.get(), "concat");
  return OCLNewString(OCLJoinedText(Text(), TextOf(rhs)));
}

TRef<IOCLString> TOCLString::_ADD_(const TRef<IOCLString>& rhs) {
  Need(rhs.get(), "+");
  return OCLNewString(OCLJoinedText(Text(), TextOf(rhs)));
}

std::string TOCLString::GetasString() { return FText.Str(); }

TRef<IOCLString> TOCLString::lpad(const TRef<IOCLInteger>& size, const TRef<IOCLString>& padChar) {
  return Pad(Text(), size, padChar, true);
}

TRef<IOCLString> TOCLString::rpad(const TRef<IOCLInteger>& size, const TRef<IOCLString>& padChar) {
  return Pad(Text(), size, padChar, false);
}

TRef<IOCLString> TOCLString::ltrim(const TRef<IOCLString>& trimChars) {
  Need(trimChars.get(), "ltrim");
  std::string t = TextOf(trimChars);
  // An empty trim text matches at every position and advances by nothing, so the loop below would
  // not end.
  if (t.empty()) return OCLNewString(FText.Str());
  std::size_t at = 0;
  // The trim text is removed as a whole, not as a set of characters: "ababac" trimmed of "ab"
  // gives "ac". The subtraction cannot wrap, since `at` moves only over a piece that fitted.
  while (Text().size() - at >= t.size() && Text().compare(at, t.size(), t) == 0) {
    OCLBudgetVisit();
    at += t.size();
  }
  return OCLNewString(std::string(Text().substr(at)));
}

TRef<IOCLString> TOCLString::rtrim(const TRef<IOCLString>& trimChars) {
  Need(trimChars.get(), "rtrim");
  std::string t = TextOf(trimChars);
  if (t.empty()) return OCLNewString(FText.Str());
  std::size_t end = Text().size();
  // The length test comes first so that end - t.size() cannot wrap below zero. "caab" trimmed of
  // "ab" gives "ca".
  while (end >= t.size() && Text().compare(end - t.size(), t.size(), t) == 0) {
    OCLBudgetVisit();
    end -= t.size();
  }
  return OCLNewString(std::string(Text().substr(0, end)));
}

TRef<IOCLBoolean> TOCLString::matches(const TRef<IOCLString>& target) {
  Need(target.get(), "matches");
  std::string failure;
  const bool found = OCLRegExIsMatch(*Compiled(TextOf(target)), Text(), failure);
  // A search that failed is not the same as one that found nothing: the result is an undefined
  // Boolean carrying the reason, so a rule does not read it as false.
  if (!failure.empty()) {
    auto undefined = MakeRef<TOCLBooleanValue>();
    undefined->AddException("String.matches: " + failure);
    return TRef<IOCLBoolean>(undefined.get());
  }
  return TOCLBoolean::BooleanValue(found);
}

TRef<IOCLInteger> TOCLString::matchPos(const TRef<IOCLString>& target) {
  Need(target.get(), "matchPos");
  TRegExMatch match;
  std::string failure;
  if (!OCLRegExSearch(*Compiled(TextOf(target)), Text(), 0, match, failure)) {
    // Search returns false both for no match and for a failure, and the failure text tells them
    // apart: no match is position 0, a failure is an undefined Integer.
    if (!failure.empty()) {
      auto undefined = MakeRef<TOCLInteger>();
      undefined->AddException("String.matchPos: " + failure);
      return TRef<IOCLInteger>(undefined.get());
    }
    return OCLNewInteger(0);
  }
  // Start is a byte offset and becomes a position from 1. In "éa" the pattern "a" starts at byte
  // 2, after one character, so the result is 2.
  return OCLNewInteger(OCLCodePoints(Text(), match.Start()) + 1);
}

namespace {

const TRegExPoll& RunClockPoll() {
  static const TRegExPoll poll = [] { return OCLBudgetClockExpired(); };
  return poll;
}

// A search the run's clock stopped ends the run with its time limit.
void RaiseIfStopped(const std::string& failure) {
  if (failure == kRegExStopped) OCLBudgetCheckClock();
}

}  // namespace

bool OCLRegExIsMatch(const TRegEx& expression, std::string_view subject, std::string& failure) {
  const bool found = expression.IsMatch(subject, failure, RunClockPoll());
  // Done before returning, so that running out of time ends the run here instead of reaching
  // matches or matchPos as a failure text and becoming an undefined value.
  RaiseIfStopped(failure);
  return found;
}

bool OCLRegExSearch(const TRegEx& expression, std::string_view subject, std::size_t offset,
                    TRegExMatch& match, std::string& failure) {
  const bool found = expression.Search(subject, offset, match, failure, RunClockPoll());
  RaiseIfStopped(failure);
  return found;
}

TRef<IOCLInteger> TOCLString::pos(const TRef<IOCLString>& target) {
  Need(target.get(), "pos");
  return OCLNewInteger(OCLTextPos(Text(), TextOf(target)));
}

namespace {

// Bytes of result made between two charges to the run's string budget.
constexpr std::size_t kReplaceChargeBytes = 64 * 1024;

// `text` with `r` replaced by `w` until none is left, leftmost first: the replacement and the text
// around it may form a new `r`, which goes in turn (`w` itself holds none). One pass: the result
// is built as a stack, and what a replacement brings is fed back in ahead of the rest of the text,
// so each occurrence is found as its last byte arrives (the leftmost one, r being of one length).
// The result is charged to the run's budget as it grows, before it is handed out.
std::string ReplaceUntilGone(const std::string& text, const std::string& r, const std::string& w) {
  // Holds no occurrence of r at the start of each step, so a new one can only end at the byte just
  // added, and checking the tail is enough.
  std::string out;
  out.reserve(text.size());
  std::vector<std::size_t> fed;  // positions in w of the replacements being fed back, innermost last
  std::size_t next = 0;
  std::size_t charged = 0;
  const char last = r.back();
  for (std::uint64_t step = 0;; ++step) {
    OCLBudgetVisitTextStep(step);
    char ch;
    if (!fed.empty()) {
      // A replacement that is used up, or an empty w, adds no byte: its entry is dropped and the
      // one beneath it, or the text, carries on.
      if (fed.back() == w.size()) {
        fed.pop_back();
        continue;
      }
      // The position moves on before the byte is checked. If that byte completes another r, a new
      // entry goes on top and this replacement later resumes at its next byte.
      ch = w[fed.back()++];
    } else if (next < text.size()) {
      ch = text[next++];
    } else {
      break;
    }
    out.push_back(ch);
    // Comparing the last byte first spares the full comparison for most texts.
    if (ch == last && out.size() >= r.size() &&
        out.compare(out.size() - r.size(), r.size(), r) == 0) {
      // With r "ab" and w "a", the text "abb" goes: "ab" is cut, "a" is fed back, the next "b"
      // completes "ab" again, and the result is "a".
      out.resize(out.size() - r.size());
      fed.push_back(0);
      OCLBudgetVisit();
    }
    // The replacements still being fed back hold memory too.
    if (out.size() + fed.size() * sizeof(std::size_t) >= charged + kReplaceChargeBytes) {
      OCLBudgetStringBytes(static_cast<std::int64_t>(kReplaceChargeBytes));
      charged += kReplaceChargeBytes;
    }
  }
  return out;
}

}  // namespace

TRef<IOCLString> TOCLString::replace(const TRef<IOCLString>& replaceThis,
                                     const TRef<IOCLString>& withThis) {
  Need(replaceThis.get(), "replace");
  Need(withThis.get(), "replace");
  std::string r = TextOf(replaceThis), w = TextOf(withThis), text = FText.Str();
  if (r.empty()) return OCLNewString(text);
  // A replacement that holds the replaced text, as in "a" by "aa", could never leave a result free
  // of it. That matters only if the text has an occurrence; otherwise it is returned unchanged.
  if (w.find(r) != std::string::npos) {
    if (text.find(r) == std::string::npos) return OCLNewString(text);
    throw EOCLException(kReplaceLoops);
  }
  return OCLNewString(ReplaceUntilGone(text, r, w));
}

TOCLString::~TOCLString() {
  if (!FChargeRun) return;
  TOCLRunBudget* budget = OCLRunBudgetSlot();
  // The serial is compared because another run may have been installed since. Giving bytes back to
  // a run that did not count them would falsify its total.
  if (budget && budget->runSerial == FChargeRun)
    budget->RefundStringBytes(static_cast<std::int64_t>(Text().size()));
}

void TOCLString::ChargeToRun() {
  TOCLRunBudget* budget = OCLRunBudgetSlot();
  if (!budget || FChargeRun) return;
  budget->CountStringBytes(static_cast<std::int64_t>(Text().size()));
  // Set after the count, so a String refused by the limit stays uncharged and its destructor gives
  // nothing back.
  FChargeRun = budget->runSerial;
}

void TOCLString::Recharge(std::size_t bytes) {
  if (!FChargeRun) return;
  TOCLRunBudget* budget = OCLRunBudgetSlot();
  if (!budget || budget->runSerial != FChargeRun) {
    // Its run is over: nothing to give back to.
    FChargeRun = 0;
    return;
  }
  // The new text first: past the limit, the String keeps its text and its count.
  budget->CountStringBytes(static_cast<std::int64_t>(bytes));
  budget->RefundStringBytes(static_cast<std::int64_t>(Text().size()));
}

void TOCLString::SetasString(const std::string& value) {
  // Must come before the assignment, because Recharge takes the size to give back from the text
  // still in place, and a refusal must leave that text standing.
  Recharge(value.size());
  FText = TOCLText(value);
  // Marks the value as changed until WasModified reads and clears the flag. StoreText replaces the
  // text without setting it.
  FModified.store(true);
}

// The size is in characters, not bytes: "é" has size 1.
TRef<IOCLInteger> TOCLString::size() { return OCLNewInteger(OCLCodePoints(Text(), Text().size())); }

TRef<IOCLString> TOCLString::substring(const TRef<IOCLInteger>& lower, const TRef<IOCLInteger>& upper) {
  Need(lower.get(), "substring");
  Need(upper.get(), "substring");
  return OCLNewString(std::string(OCLSubstringOf(Text(), lower->GetasInt64(), upper->GetasInt64())));
}

TRef<IOCLInteger> TOCLString::toInteger() {
  // The whole length is reported to the run's budget before the conversion starts; toReal does the
  // same.
  OCLBudgetVisitText(Text().size());
  return OCLNewInteger(StrToInt(Text()));
}

TRef<IOCLString> TOCLString::toLower() { return OCLNewString(OCLLowerText(Text())); }

TRef<IOCLString> TOCLString::toUpper() { return OCLNewString(OCLUpperText(Text())); }

TRef<IOCLReal> TOCLString::toReal() {
  OCLBudgetVisitText(Text().size());
  // A number too large for a Real is no value a rule may compare: undefined, with the reason.
  if (RealTextOutOfRange(Text())) {
    auto undefined = MakeRef<TOCLReal>(0.0, -1);
    undefined->AddFailure("'" + FText.Str() + "' is out of the range of a floating point value");
    return TRef<IOCLReal>(undefined.get());
  }
  return TRef<IOCLReal>(MakeRef<TOCLReal>(StringToReal(Text()), -1).get());
}

TRef<IOCLBoolean> TOCLString::_EQ_(const TRef<IOCLString>& rhs) {
  Need(rhs.get(), "=");
  return TOCLBoolean::BooleanValue(OCLSameText(Text(), TextOf(rhs)));
}

TRef<IOCLBoolean> TOCLString::_NE_(const TRef<IOCLString>& rhs) {
  Need(rhs.get(), "<>");
  return TOCLBoolean::BooleanValue(Text() != TextOf(rhs));
}

std::string TOCLString::GetasLiteral() { return OCLQuoted(FText.Str()); }
// Goes through the virtual SetasString, so an enumeration also checks the unquoted text against
// its literals.
void TOCLString::SetasLiteral(const std::string& value) { SetasString(OCLUnquoted(value)); }

bool TOCLString::isEqual(const TRef<IOCLAny>& other) {
  if (TOCLAny::isEqual(other)) return true;
  // Another string of this class is compared in place, without a copy of its text.
  if (auto* plain = InterfaceCast<TOCLString>(other.get()))
    return OCLSameText(plain->Text(), Text());
  // Other implementations of the string interface are compared through a copy of their text. A
  // value that is no string is simply unequal, whereas _LessThan raises for it.
  auto* text = InterfaceCast<IOCLString>(other.get());
  return text && text->GetasString() == Text();
}

bool TOCLString::_LessThan(const TRef<IOCLAny>& other) {
  if (!other) return false;
  // Order is by byte value, without regard to language: "Z" comes before "a", and "é" after "z".
  if (auto* plain = InterfaceCast<TOCLString>(other.get())) return Text() < plain->Text();
  auto* text = InterfaceCast<IOCLString>(other.get());
  if (!text) throw EOCLException(kOCLIncompatibleSort);
  return Text() < text->GetasString();
}

// ----------------------------------------------------------------------------------------------
// Enumerations

void TOCLEnumeration::CheckLiteral(const std::string& value) {
  TRef<IRTTIClass> type = GetInstanceType();
  TRef<IRTTIElementList> enums = type ? type->GetEnums() : nullptr;
  // A value with no class, or whose class has no element list, refuses every text. The message
  // then shows an empty class name if the class itself is absent.
  if (!enums || !enums->GetItemByName(value)) {
    throw EOCLException(kOCLBadEnumeration, {type ? type->GetName() : std::string(), value});
  }
}

void TOCLEnumeration::SetasString(const std::string& value) {
  // Checked before anything is stored, so a refused text leaves the old value, its charge and the
  // modified flag as they were.
  CheckLiteral(value);
  TOCLString::SetasString(value);
}

void TOCLEnumeration::InitValue(const std::string& value) {
  CheckLiteral(value);
  StoreText(value);
}

const TOCLFactory& TOCLEnumerationValue::Factory() {
  return OCLFactoryOf<TOCLEnumerationValue>("TOCLEnumerationValue", &IOCLStringDesc);
}

// ----------------------------------------------------------------------------------------------
// Base64

const TOCLFactory& TOCLBase64::Factory() {
  return OCLFactoryOf<TOCLBase64>("TOCLBase64", &IOCLBase64Desc);
}

TRef<IRTTIClass> TOCLBase64::DoGetInstanceType() {
  TOCLClassRegistry* registry = OCLRegistryOrNull();
  return registry ? registry->SystemClasses.Base64 : nullptr;
}

TRef<TOCLBase64> TOCLBase64::CreateValuedBinary(std::string_view bytes) {
  auto value = MakeRef<TOCLBase64>();
  // The encoded text is what the value holds. It is stored directly, without the check in
  // SetasString, because it comes from the encoder.
  value->FasString = Base64EncodeAnsi(bytes);
  return value;
}

TRef<TOCLBase64> TOCLBase64::CreateValuedBase64(const std::string& text) {
  auto value = MakeRef<TOCLBase64>();
  value->SetasString(text);
  return value;
}

// Decoded afresh on each call, since the bytes themselves are not kept.
std::string TOCLBase64::GetasBinary() { return Base64DecodeAnsi(FasString); }
void TOCLBase64::SetasBinary(const std::string& value) { FasString = Base64EncodeAnsi(value); }
std::string TOCLBase64::GetasLiteral() { return OCLQuoted(FasString); }
void TOCLBase64::SetasLiteral(const std::string& value) { SetasString(OCLUnquoted(value)); }

void TOCLBase64::SetasString(const std::string& value) {
  std::string cleaned;
  for (char c : value) {
    if (c != '\b' && c != '\n' && c != '\r' && c != ' ') cleaned += c;
  }
  std::size_t at = 0;
  auto alphabet = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '+' || c == '/';
  };
  while (at < cleaned.size() && alphabet(cleaned[at])) ++at;
  while (at < cleaned.size() && cleaned[at] == '=' && (at + 1) % 4 != 1) ++at;
  // Both scans together must reach the end. Padding may not start a group of four: in "TWE=" the
  // sign at index 3 is accepted, in "TWFu=" the one at index 4 stops the scan and the text is
  // refused.
  if (at != cleaned.size()) throw EOCLException(kBadBase64);
  // Assigned after the check, so a refused text leaves the former value in place. The stored form
  // is the cleaned one, which GetasString then returns.
  FasString = cleaned;
}

}  // namespace halyard
