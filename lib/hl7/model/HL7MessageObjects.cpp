// The object model's base classes, the generic composite, the simple values and the segment
// class registry.
#include "hl7/model/HL7MessageObjects.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <typeinfo>

#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/er7/HL7Decoder.h"
#include "util/ebString.h"

namespace halyard {

// An assertion whose text is made at the point of failure.
#define HL7_ASSERT_TEXT(cond, text)                                                       \
  do {                                                                                    \
    if (!(cond)) ::halyard::AssertionFailed(std::string(text).c_str(), __FILE__, __LINE__); \
  } while (0)

namespace {

[[noreturn]] void RaiseChildIndex(std::int32_t index) {
  throw EListError(Format("List index out of bounds (%d)", {index}));
}

// ER7 segment text from one set of separators (field, component, repetition, escape,
// sub-component) in another: each separator becomes its counterpart, escape sequences keep their
// codes, and a literal that is a separator of the target is escaped there, so every value reads
// the same. A header's encoding characters become the target's.
std::string InOtherSeparators(std::string_view text, const char (&from)[5], const char (&to)[5],
                              bool header) {
  // The order matches the separator arrays (field, component, repetition, escape, sub-component),
  // so an index from indexIn serves for both arrays and for the escape code. Reordering one means
  // reordering all of them.
  static constexpr char kCodes[] = {'F', 'S', 'R', 'E', 'T'};
  auto indexIn = [](const char (&separators)[5], char ch) {
    for (int i = 0; i < 5; ++i)
      if (separators[i] == ch) return i;
    return -1;
  };
  std::string result;
  result.reserve(text.size() + 16);
  std::size_t i = 0;
  // The encoding characters must not go through the loop below, which would take them for
  // separators and a stray escape. They are written from the target, and copying resumes at the
  // next source field separator. In "MSH|^~\&|APP" the separator at 3 is skipped by searching from
  // 4, so i becomes 8. With none found, i is the text's size and the loop adds nothing.
  if (header && text.size() > 3) {
    result.append(text.substr(0, 3));
    result += to[0];
    result.append(to + 1, 4);
    i = std::min(text.find(from[0], 4), text.size());
  }
  for (; i < text.size(); ++i) {
    const char ch = text[i];
    const int separator = indexIn(from, ch);
    if (separator == 3) {
      // An escape character opens a sequence when a second one follows and no source separator
      // stands between them. In "\F\" the code F is kept and just the two delimiters change. In
      // "a\b|c\d" the text between holds '|', so the first '\' is treated as a literal.
      std::size_t close = text.find(from[3], i + 1);
      std::string_view code =
          close == std::string_view::npos ? std::string_view() : text.substr(i + 1, close - i - 1);
      if (close != std::string_view::npos &&
          std::none_of(code.begin(), code.end(), [&](char c) { return indexIn(from, c) >= 0; })) {
        result += to[3];
        result.append(code);
        result += to[3];
        // The loop's own increment then steps past the closing escape character.
        i = close;
        continue;
      }
    }
    // Source separators are tested before target ones, so a character that is a separator in both
    // sets is read by its source meaning. From "|^~\&" to "|*~\&", "a^b*c" becomes "a*b\S\c": '^'
    // turns into the target's component separator, and the literal '*' has to be escaped.
    if (separator >= 0 && separator != 3) {
      result += to[separator];
    } else if (const int literal = indexIn(to, ch); literal >= 0 || separator == 3) {
      // A lone source escape character also lands here and is written with code E, whether or not
      // the target uses that character as a separator.
      result += to[3];
      result += kCodes[separator == 3 ? 3 : literal];
      result += to[3];
    } else {
      result += ch;
    }
  }
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// THL7MessageBase

THL7MessageBase::THL7MessageBase(THL7MessageBase* segment) {
  HALYARD_ASSERT(segment != nullptr, "Assertion failure");
  FRootObject = segment;
}

THL7MessageBase::~THL7MessageBase() = default;

std::int32_t THL7MessageBase::_AddRef() {
  // A root that is this object itself is not called, since that would recurse without end. The
  // segment class overrides both counting methods to keep the real count, and -1 here means that
  // nothing was counted.
  return FRootObject && FRootObject != this ? FRootObject->_AddRef() : -1;
}

std::int32_t THL7MessageBase::_Release() {
  return FRootObject && FRootObject != this ? FRootObject->_Release() : -1;
}

void THL7MessageBase::SetFieldNumber(std::int32_t value) {
  // An equal value stops here without visiting the children, so a child added after the number was
  // set keeps its own number until a different one is set.
  if (value == FField) return;
  FField = value;
  // A segment's field number is just the place of its next access, set anew by ReadValue. Its
  // children have fields of their own, which must not be overwritten.
  if (FObjectType == THL7ObjectType::otSegment) return;
  for (THL7MessageBase* child : FChildren) child->SetFieldNumber(value);
}

void THL7MessageBase::SetRepeatNo(std::int32_t value) {
  if (value == FRepeatNo) return;
  FRepeatNo = value;
  if (FObjectType == THL7ObjectType::otSegment) return;
  for (THL7MessageBase* child : FChildren) child->SetRepeatNo(value);
}

std::int32_t THL7MessageBase::GetSegmentIndex() {
  HL7_ASSERT_TEXT(FRootObject != nullptr, "RootObject is nil in GetSegmentIndex in" + MyClassname());
  // The segment overrides this method and is its own root, so the call ends there after one step.
  return FRootObject->GetSegmentIndex();
}

void THL7MessageBase::SetSegmentIndex(std::int32_t) {
  throw Exception(kShouldOnlyBeSetOnSegment);
}

void THL7MessageBase::SetRootObject(THL7MessageBase* value) {
  // Children added earlier are not updated. They keep the root that AddChild gave them.
  FRootObject = value;
  HL7_ASSERT_TEXT(value != nullptr, "Setting nil root object on " + MyClassname());
}

TRef<IHL7Message> THL7MessageBase::HL7Message() {
  return TRef<IHL7Message>(Message());
}

IHL7Message* THL7MessageBase::Message() {
  HL7_ASSERT_TEXT(FRootObject != nullptr,
                 "FRootObject is not assigned in call to HL7Message in " + MyClassname());
  return FRootObject->Message();
}

std::int32_t THL7MessageBase::AddChild(THL7MessageBase* child) {
  // The root is checked before the list changes, because it is what the child is about to receive.
  HL7_ASSERT_TEXT(FRootObject != nullptr, "setting nil root object on " + MyClassname());
  FChildren.push_back(child);
  child->FRootObject = FRootObject;
  return static_cast<std::int32_t>(FChildren.size()) - 1;
}

THL7MessageBase* THL7MessageBase::GetChild(std::int32_t index) const {
  if (index < 0 || index >= ChildCount()) RaiseChildIndex(index);
  return FChildren[static_cast<std::size_t>(index)];
}

void THL7MessageBase::PositionMessage() {
  // The cursor stays at this place after the call, and the counting and repeat methods below rely
  // on that.
  Position(*Message(), GetSegmentIndex());
}

void THL7MessageBase::Position(IHL7Message& message, std::int32_t segmentIndex,
                               std::int32_t component, std::int32_t subComponent) {
  // Cleared first, so that a place the message refuses leaves no part of the one before. The
  // numbers then go in one call: every getter of the generated classes comes this way.
  message.ClearFieldPosition();
  message.RestorePosition({segmentIndex, FField, FRepeatNo, component, subComponent});
}

std::string THL7MessageBase::GetHL7Value(std::int32_t component, std::int32_t subComponent) {
  std::string text;
  IHL7Message* message = Message();
  std::int32_t segmentIndex = GetSegmentIndex();
  // A segment object keeps its index when segments are removed; past the end it reads nothing.
  if (segmentIndex < message->GetSegmentCount()) {
    // The handler rethrows the message's error unchanged. It exists so that a segment's repeat
    // number is reset on the failing path as well as on the normal one.
    try {
      Position(*message, segmentIndex, component, subComponent);
      text = message->GetHL7FieldText();
    } catch (...) {
      ReturnToFirstRepeat();
      throw;
    }
  }
  ReturnToFirstRepeat();
  return text;
}

void THL7MessageBase::SetHL7Value(const std::string& text, std::int32_t component,
                                  std::int32_t subComponent) {
  IHL7Message* message = Message();
  // On a message that is not Rewritable, setting an empty text leaves an existing value as it is
  // instead of clearing it.
  if (!text.empty() || message->GetRewritable()) {
    try {
      Position(*message, GetSegmentIndex(), component, subComponent);
      message->SetHL7FieldText(text);
    } catch (...) {
      ReturnToFirstRepeat();
      throw;
    }
  }
  ReturnToFirstRepeat();
}

void THL7MessageBase::SetHL7Value(std::string&& text, std::int32_t component,
                                  std::int32_t subComponent) {
  IHL7Message* message = Message();
  // Taking over the buffer needs the concrete class's own overload. Another implementation of the
  // interface goes through the copying overload, which does its own return to the first repeat.
  auto* store = dynamic_cast<THL7_Message*>(message);
  if (!store) return SetHL7Value(static_cast<const std::string&>(text), component, subComponent);
  if (!text.empty() || message->GetRewritable()) {
    try {
      Position(*message, GetSegmentIndex(), component, subComponent);
      store->SetHL7FieldText(std::move(text));
    } catch (...) {
      ReturnToFirstRepeat();
      throw;
    }
  }
  ReturnToFirstRepeat();
}

// Also after the message rejected the place (a negative repeat): a segment left on that repeat
// would have every later plain access refused too.
void THL7MessageBase::ReturnToFirstRepeat() {
  // Data-type objects keep their repeat number, because it is part of the place they stand for.
  if (FObjectType == THL7ObjectType::otSegment) SetRepeatNo(0);
}

std::string THL7MessageBase::GetValueAt(std::int32_t startPosition, std::int32_t component,
                                        std::int32_t subComponent) {
  // With startPosition 5 and component 2 this reads component 5, sub-component 2, and the
  // subComponent argument is not used. With startPosition 0 both numbers pass through as given.
  return startPosition != 0 ? GetHL7Value(startPosition, component)
                            : GetHL7Value(component, subComponent);
}

void THL7MessageBase::SetValueAt(std::int32_t startPosition, const std::string& text,
                                 std::int32_t component, std::int32_t subComponent) {
  if (startPosition != 0) {
    SetHL7Value(text, startPosition, component);
  } else {
    SetHL7Value(text, component, subComponent);
  }
}

std::int32_t THL7MessageBase::HL7RepeatCount() {
  // The count is asked of the message's cursor, so the positioning must come first.
  PositionMessage();
  return Message()->GetHL7RepeatCount();
}

std::int32_t THL7MessageBase::HL7ComponentCount() {
  PositionMessage();
  return Message()->GetHL7ComponentCount();
}

std::int32_t THL7MessageBase::Hl7FieldCount() {
  PositionMessage();
  return Message()->Hl7FieldCount();
}

std::int32_t THL7MessageBase::SubComponentCount(std::int32_t componentNo) {
  // Field and repeat are passed explicitly below, but the segment is not, so it has to be set
  // through the cursor.
  PositionMessage();
  return Message()->SubComponentCount(FField, FRepeatNo, componentNo);
}

// ---------------------------------------------------------------------------------------------
// THL7MessageSegment

THL7MessageSegment::THL7MessageSegment(const TRef<IHL7Message>& message) : FHL7Message(message) {
  // Being its own root ends the walk from any child: the count, segment index and message are all
  // found in the overrides of this class.
  FRootObject = this;
  // This type is what stops field and repeat numbers from being passed to children and makes
  // accessors return to the first repeat.
  FObjectType = THL7ObjectType::otSegment;
}

THL7MessageSegment::~THL7MessageSegment() {
  // When _Release deletes the object the count is already 0 and nothing is logged. An object
  // destroyed while its creator's reference is still counted logs a count of 1.
  if (!FBeforeDestructionRun) BeforeDestruction();
}

void THL7MessageSegment::BeforeDestruction() {
  FBeforeDestructionRun = true;
  std::int32_t count = FRefCount.load();
  if (count == 0) return;
  // A failing log never stops a destruction.
  LogWithoutRaising([&] {
    if (TRef<IebLog> log = FrameworkLog())
      log->SendString(2, kFreeingSegmentWithRefcount, TArgs{count}, MyClassname());
  });
}

void THL7MessageSegment::Free() {
  BeforeDestruction();
  delete this;
}

std::int32_t THL7MessageSegment::_AddRef() {
  return FRefCount.fetch_add(1) + 1;
}

std::int32_t THL7MessageSegment::_Release() {
  // fetch_sub returns the old count, hence the subtraction. Starting from 1, one _AddRef gives 2
  // and two _Release calls give 1 and then 0, which deletes the object. The result is held in a
  // local because no member may be read after the delete.
  std::int32_t count = FRefCount.fetch_sub(1) - 1;
  if (count == 0) delete this;
  return count;
}

void THL7MessageSegment::SetSegmentIndex(std::int32_t value) {
  if (value == FSegmentIndex) return;
  // The index is stored without a range check. One past the last segment makes GetHL7Value return
  // an empty text.
  FSegmentIndex = value;
  FlyweightMoved();
}

void THL7MessageSegment::SetNewHL7Message(const TRef<IHL7Message>& message) {
  // Re-bound to the same message (the usual case for a pooled object) the reference stays.
  if (FHL7Message.get() != message.get()) FHL7Message = message;
  // The hook runs even when the message is the same one, unlike SetSegmentIndex, which stays
  // silent for an equal index.
  FlyweightMoved();
}

void THL7MessageSegment::DeleteRepeat(std::int32_t fieldNo, std::int32_t repeatNo) {
  PositionMessage();
  FHL7Message->DeleteRepeat(FSegmentIndex, fieldNo, repeatNo);
}

void THL7MessageSegment::SwapRepeat(std::int32_t fieldNo, std::int32_t repeatNo1,
                                    std::int32_t repeatNo2) {
  PositionMessage();
  FHL7Message->SwapRepeat(FSegmentIndex, fieldNo, repeatNo1, repeatNo2);
}

std::string THL7MessageSegment::ReadValue(std::int32_t fieldNo, std::int32_t repeatNo,
                                          std::int32_t component, std::int32_t subComponent) {
  // GetHL7Value takes its place from these two members, so they are set first. Afterwards the
  // field number stays at fieldNo, while the repeat number goes back to 0.
  SetFieldNumber(fieldNo);
  SetRepeatNo(repeatNo);
  return GetHL7Value(component, subComponent);
}

std::string THL7MessageSegment::GetSegmentString() {
  return FHL7Message->GetHL7SegmentString(FSegmentIndex);
}

void THL7MessageSegment::SetSegmentString(const std::string& value) {
  FHL7Message->SetHL7SegmentString(FSegmentIndex, value);
}

bool THL7MessageSegment::CopyLineFrom(THL7MessageSegment& source) {
  auto* in = InterfaceCast<THL7_Message>(source.FHL7Message.get());
  auto* out = InterfaceCast<THL7_Message>(FHL7Message.get());
  // Both messages must be of the concrete class, because the line is copied between their internal
  // stores. Otherwise the result is false and HL7Assign falls back to text.
  return in && out && out->CopySegmentLine(FSegmentIndex, *in, source.FSegmentIndex);
}

bool THL7MessageSegment::CopiesLineFirst() const {
  // The exact type is compared, so a derived class gets false here even though it inherits
  // HL7Assign, unless it overrides this method.
  return typeid(*this) == typeid(THL7MessageSegment);
}

void THL7MessageSegment::HL7Assign(const TRef<IInterface>& source, bool, THL7Version) {
  auto* from = InterfaceCast<THL7MessageSegment>(source.get());
  // A source that is no segment object, is this object itself or lacks a message is ignored
  // without an error.
  if (!from || from == this || !from->FHL7Message || !FHL7Message) return;
  IHL7Message& in = *from->FHL7Message;
  IHL7Message& out = *FHL7Message;
  if (from->FSegmentIndex < 0 || from->FSegmentIndex >= in.GetSegmentCount()) return;
  const std::string name = out.GetSegmentName(FSegmentIndex);
  if (in.GetSegmentName(from->FSegmentIndex) != name) return;
  // The quick way is tried once the index and name are known to match. The text route below does
  // the same job where the line cannot be taken over.
  if (CopyLineFrom(*from)) return;
  std::string text = in.GetHL7SegmentString(from->FSegmentIndex);
  // Both arrays must list the separators in the order InOtherSeparators expects. They have no
  // terminating null, so the comparison below gives the length 5 explicitly.
  const char inSeps[] = {in.GetField_Sep(), in.GetComponent_Sep(), in.GetRepetition_Sep(),
                         in.GetEscape_Char(), in.GetSubComponent_Sep()};
  const char outSeps[] = {out.GetField_Sep(), out.GetComponent_Sep(), out.GetRepetition_Sep(),
                          out.GetEscape_Char(), out.GetSubComponent_Sep()};
  if (std::string_view(inSeps, 5) != std::string_view(outSeps, 5))
    text = InOtherSeparators(text, inSeps, outSeps,
                             name == "MSH" || name == "FHS" || name == "BHS");
  // A source without fields reads as its bare name, which would land as the first field's text.
  if (text.size() > 3 && text[3] == out.GetField_Sep())
    text = name + text.substr(3);
  else
    text.clear();
  // A source reading "PID|1" arrives here whole, while one reading just "PID" arrives as an empty
  // text.
  SetSegmentString(text);
}

// ---------------------------------------------------------------------------------------------
// THL7CM

std::string THL7CM::GetComponent(std::int32_t index) {
  // The 0-based index becomes a 1-based number. Index 1 reads component 2 of the field, or with
  // Startposition 3 it reads component 3, sub-component 2.
  return FStartposition == 0 ? GetHL7Value(index + 1, 0) : GetHL7Value(FStartposition, index + 1);
}

void THL7CM::SetComponent(std::int32_t index, const std::string& newValue) {
  if (FStartposition == 0) {
    SetHL7Value(newValue, index + 1, 0);
  } else {
    SetHL7Value(newValue, FStartposition, index + 1);
  }
}

std::int32_t THL7CM::Component_Count() {
  std::int32_t highest = 0;
  std::int32_t emptyInARow = 0;
  // A single gap is bridged, a double one ends the count. "A^^C" gives 3, but "A^^^D" gives 1,
  // because the loop stops after components 2 and 3 and never reaches D.
  for (std::int32_t index = 0; emptyInARow < 2; ++index) {
    if (GetComponent(index).empty()) {
      ++emptyInARow;
    } else {
      emptyInARow = 0;
      highest = index + 1;
    }
  }
  return highest;
}

// ---------------------------------------------------------------------------------------------
// Simple values

namespace {

// Puts a message flag back on every path out of a read.
class TRestoreFlag {
 public:
  using TSetter = void (IHL7Message::*)(bool);
  TRestoreFlag(IHL7Message* message, TSetter setter, bool value)
      : FMessage(message), FSetter(setter), FValue(value) {}
  // Running in the destructor, this covers a normal return and an exception alike.
  ~TRestoreFlag() { (FMessage->*FSetter)(FValue); }
  TRestoreFlag(const TRestoreFlag&) = delete;
  TRestoreFlag& operator=(const TRestoreFlag&) = delete;

 private:
  IHL7Message* FMessage;
  TSetter FSetter;
  bool FValue;
};

}  // namespace

std::string THL7SimpleTypes::GetSimpleTypeValue(bool wordwrapped) {
  IHL7Message* message = Message();
  // The old flag is read as an argument here, before the next line changes it. Swapping the two
  // lines would restore the new value.
  TRestoreFlag restoreWordwrap(message, &IHL7Message::SetWordwrapFT, message->GetWordwrapFT());
  message->SetWordwrapFT(wordwrapped);
  try {
    return GetHL7Value(1, 0);
  } catch (const Exception&) {
    if (!message->GetReadBadlyEscapedFT()) throw;
  }
  // This guard is made after the wordwrap guard, so it is undone first. Both flags go back once
  // the result has been built.
  TRestoreFlag restoreRaw(message, &IHL7Message::SetRaw, message->GetRaw());
  message->SetRaw(true);
  // The raw text still holds its escape sequences. Line breaks are the one kind turned into
  // characters here, so "a\.br\b" gives two lines, and other sequences stay as written.
  return ReplaceAll(GetHL7Value(1, 0), "\\.br\\", "\r\n");
}

void THL7SimpleTypes::SetSimpleTypeValue(const std::string& value) {
  SetHL7Value(value, 1, 0);
}

std::string THL7NullSimpleTypes::GetSimpleTypeValue(bool) {
  return GetHL7Value(1, 0);
}

void THL7NullSimpleTypes::SetSimpleTypeValue(const std::string&) {
  // The given text is ignored. The empty one follows the rule of SetHL7Value, so it reaches the
  // message when that is Rewritable and is skipped otherwise.
  SetHL7Value(std::string(), 1, 0);
}

// ---------------------------------------------------------------------------------------------
// Segment classes by name

namespace {

struct TSegmentClasses {
  std::mutex Lock;
  // The transparent comparison lets FindHL7SegmentClass search by string_view without building a
  // std::string. Access to the map requires Lock.
  std::map<std::string, THL7SegmentFactory, std::less<>> Factories;
};

TSegmentClasses& SegmentClasses() {
  // Built on the first call, the registry is ready even for a registration made while other static
  // objects are still being initialised.
  static TSegmentClasses classes;
  return classes;
}

}  // namespace

void RegisterHL7SegmentClass(const std::string& className, THL7SegmentFactory factory) {
  TSegmentClasses& classes = SegmentClasses();
  std::lock_guard<std::mutex> guard(classes.Lock);
  classes.Factories.emplace(className, factory);
}

THL7SegmentFactory FindHL7SegmentClass(std::string_view className) {
  TSegmentClasses& classes = SegmentClasses();
  std::lock_guard<std::mutex> guard(classes.Lock);
  auto found = classes.Factories.find(className);
  // The function pointer is returned by value, so the caller needs no lock to use it.
  return found == classes.Factories.end() ? nullptr : found->second;
}

TRef<THL7MessageSegment> CreateHL7Segment(std::string_view className,
                                          const TRef<IHL7Message>& message) {
  // The lock is already released when the factory runs, so a factory may use the registry itself
  // without blocking on the non-recursive mutex.
  THL7SegmentFactory factory = FindHL7SegmentClass(className);
  return factory ? factory(message) : MakeRef<THL7MessageSegment>(message);
}

}  // namespace halyard
