// The walks over nested values by a list of entered values: text forms and equality.
#include "ocl/OCLValueWalk.h"

#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ocl/OCLMembership.h"
#include "ocl/OCLRunBudget.h"
#include "ocl/ebOCLCollection.h"
#include "ocl/ebOCLCollections.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLTuple.h"

namespace halyard {

namespace {

// Shown elements of a collection's display text before "...".
constexpr int kShownElements = 21;

bool AmongClasses(const std::type_info& type, std::initializer_list<const std::type_info*> classes) {
  for (const std::type_info* c : classes)
    if (SameClass(type, *c)) return true;
  return false;
}

// The library's Sequences: their text and equality are TOCLSequence's.
bool IsPlainSequence(const std::type_info& type) {
  return AmongClasses(type, {&typeid(TOCLSequence), &typeid(TSequence_Any_), &typeid(TSequence_String_),
                             &typeid(TSequence_Real_), &typeid(TSequence_Integer_),
                             &typeid(TSequence_Boolean_), &typeid(TSequence_Tuple_)});
}

// The display text's opening of a collection whose text is the kind's, else null.
const char* KindOpening(const std::type_info& type) {
  if (SameClass(type, typeid(TOCLBag))) return "Bag{";
  if (SameClass(type, typeid(TOCLSet))) return "Set{";
  if (IsPlainSequence(type)) return "Sequence{";
  return nullptr;
}

// Collections whose literals are TOCLCollection's.
bool IsPlainCollection(const std::type_info& type) {
  return KindOpening(type) || SameClass(type, typeid(TOCLCollection));
}

// Instances whose literals are TOCLAny's: the value base, tuples and class descendants.
bool IsPlainInstance(const std::type_info& type) {
  return AmongClasses(type, {&typeid(TOCLAny), &typeid(TOCLTuple), &typeid(TOCLClassDescendant)});
}

std::string CutAtParenthesis(const std::string& name) { return name.substr(0, name.find('(')); }

std::string NameOf(const TRef<IRTTIClass>& type) { return type ? type->GetName() : std::string(); }

bool IsPrimitiveKind(const TRef<IRTTIClass>& type) {
  const TRTTIClassKind kind = type ? type->GetClassKind() : rtti_undefined;
  return kind == rtti_string || kind == rtti_integer || kind == rtti_real || kind == rtti_boolean;
}

// ---------------------------------------------------------------------------------------------
// Text forms

// One value the text walk has entered: a collection, its elements read along its iterator, or an
// instance, its properties read by index.
struct TTextFrame {
  TRef<IInterface> held;  // keeps the value alive while it is written
  TOCLAny* value = nullptr;
  std::unique_ptr<TOCLVisitGuard> guard;
  TRef<IFastIterator> walk;  // a collection's; null for an instance
  TRef<IRTTIClass> type;     // an instance's class; a collection's element class (implied)
  int written = 0;
  int index = 0;
  int count = 0;
};

class TTextWalk {
 public:
  explicit TTextWalk(TOCLTextForm form) : FForm(form) {}

  std::string Run(TOCLAny& root, const TRef<IRTTIClass>& explicitType, const char* opening) {
    if (!Enter(TRef<IInterface>(), root, explicitType, opening)) return FText;
    while (!FFrames.empty()) Step();
    return FText;
  }

 private:
  // Writes the opening of `value` and enters it; false when it was written whole (a cycle, a
  // primitive, a display past its levels).
  bool Enter(TRef<IInterface> held, TOCLAny& value, const TRef<IRTTIClass>& explicitType, const char* opening) {
    if (FForm == TOCLTextForm::Implied && !dynamic_cast<TOCLCollection*>(&value) &&
        IsPrimitiveKind(value.GetInstanceType())) {
      FText += value.GetasLiteral();
      return false;
    }
    auto guard = std::make_unique<TOCLVisitGuard>(&value);
    if (guard->Cycle()) {
      FText += "null";
      return false;
    }
    TTextFrame frame;
    frame.held = std::move(held);
    frame.value = &value;
    if (auto* collection = dynamic_cast<TOCLCollection*>(&value)) {
      switch (FForm) {
        case TOCLTextForm::Display:
          FText += opening;
          break;
        case TOCLTextForm::Literal:
          FText += CutAtParenthesis(NameOf(value.GetInstanceType())) + "{";
          break;
        case TOCLTextForm::Implied: {
          FText += explicitType ? CutAtParenthesis(explicitType->GetName()) + "{" : std::string("{");
          TRef<IRTTIClass> type = explicitType ? explicitType : value.GetInstanceType();
          frame.type = explicitType ? explicitType->GetElementType() : type ? type->GetElementType() : nullptr;
          break;
        }
      }
      frame.walk = collection->FastIterator();
      if (FForm == TOCLTextForm::Display && static_cast<int>(FFrames.size()) >= kOCLShownLevels) {
        // Past the shown levels: the collection's elements are cut as its 22nd element is.
        if (!frame.walk->Advance()) {
          OCLBudgetVisit();
          FText += "...";
        }
        FText += "}";
        return false;
      }
    } else {
      frame.type = value.GetInstanceType();
      FText += FForm == TOCLTextForm::Implied ? (explicitType ? explicitType->GetName() + "{" : std::string("{"))
                                              : NameOf(frame.type) + "{";
      frame.count = value.GetPropertyCount();
    }
    frame.guard = std::move(guard);
    FFrames.push_back(std::move(frame));
    return true;
  }

  // Writes one part of the innermost value entered, or closes it.
  void Step() {
    TTextFrame& frame = FFrames.back();
    if (frame.walk) {
      if (frame.walk->Advance()) return Close();
      OCLBudgetVisit();
      TRef<IOCLAny> element = frame.walk->CurrentElement();
      if (FForm == TOCLTextForm::Display && frame.written == kShownElements) {
        FText += "...";
        return Close();
      }
      if (frame.written++ > 0) FText += ",";
      if (!element) {
        FText += "null";
        return;
      }
      TRef<IRTTIClass> explicitType;
      if (FForm == TOCLTextForm::Implied) {
        TRef<IRTTIClass> type = element->GetInstanceType();
        if (type.get() != frame.type.get()) explicitType = type;
      }
      return Part(TRef<IInterface>(element.get()), element.get(), explicitType);
    }
    while (frame.index < frame.count) {
      TRef<IRTTIProperty> prop = frame.type->GetProperties(frame.index++);
      if (!prop) continue;
      TRef<IInterface> value = frame.value->GetProperty(prop);
      auto* instance = InterfaceCast<IRTTIClassInstance>(value.get());
      if (!instance) continue;
      if (frame.written++ > 0) FText += ",";
      FText += prop->GetName() + "=";
      TRef<IRTTIClass> explicitType;
      if (FForm == TOCLTextForm::Implied) {
        TRef<IRTTIClass> type = instance->GetInstanceType();
        if (type.get() != prop->GetPropertyType().get()) explicitType = type;
      }
      return Part(std::move(value), instance, explicitType);
    }
    Close();
  }

  // A part: entered when its form is the walker's, else asked for its form.
  void Part(TRef<IInterface> held, IRTTIClassInstance* part, const TRef<IRTTIClass>& explicitType) {
    if (TOCLAny* any = AsOCLAny(part)) {
      const std::type_info& type = typeid(*any);
      if (FForm == TOCLTextForm::Display) {
        if (const char* opening = KindOpening(type)) {
          Enter(std::move(held), *any, nullptr, opening);
          return;
        }
      } else if (IsPlainCollection(type) || IsPlainInstance(type)) {
        Enter(std::move(held), *any, explicitType, nullptr);
        return;
      }
    }
    switch (FForm) {
      case TOCLTextForm::Display:
        FText += part->GetasString();
        break;
      case TOCLTextForm::Literal:
        FText += part->GetasLiteral();
        break;
      case TOCLTextForm::Implied:
        FText += part->impliedLiteral(explicitType);
        break;
    }
  }

  void Close() {
    FText += "}";
    FFrames.pop_back();
  }

  const TOCLTextForm FForm;
  std::string FText;
  std::vector<TTextFrame> FFrames;
};

// ---------------------------------------------------------------------------------------------
// Equality

enum class TEqualKind { Sequence, Set };

// One equality the walk is deciding: of two Sequences position by position, or of two Sets, every
// element of each in the other.
struct TEqualFrame {
  TEqualKind kind = TEqualKind::Sequence;
  TRef<IInterface> held;
  TRef<IOCLAny> probe;
  TOCLCollection* receiver = nullptr;
  std::vector<TRef<IOCLAny>> mine;
  std::vector<TRef<IOCLAny>> theirs;
  std::size_t at = 0;
  // Sets: 0 while each of theirs is looked up among mine, then 1 while each of mine is among
  // theirs; the membership looked in, whether the probe at `at` is being compared with its
  // scanned elements and the next of them.
  int phase = 0;
  std::unique_ptr<TOCLMembership> members;
  bool scanning = false;
  std::size_t scanned = 0;
};

class TEqualWalk {
 public:
  bool Run(TOCLCollection& receiver, const TRef<IOCLAny>& other, TEqualKind kind) {
    TAnswer answer = Begin(TRef<IInterface>(), receiver, other, kind);
    while (!FFrames.empty()) {
      answer = Step(answer);
      if (answer != TAnswer::Pending) {
        // The answer is the comparison the frame below was waiting for.
        TEqualFrame& done = FFrames.back();
        if (done.held) FDecided.emplace(Decision(done.held.get(), done.probe.get()), TDecided{done.held, done.probe, answer});
        FFrames.pop_back();
      }
    }
    return answer == TAnswer::Equal;
  }

 private:
  enum class TAnswer { Pending, Equal, Different };

  static TAnswer Of(bool equal) { return equal ? TAnswer::Equal : TAnswer::Different; }

  // Starts the equality of `receiver` (of `kind`) with `other`: its answer, or Pending with its
  // frame entered.
  TAnswer Begin(TRef<IInterface> held, TOCLCollection& receiver, const TRef<IOCLAny>& other, TEqualKind kind) {
    if (!other) return TAnswer::Different;
    if (other->GetasObject() == static_cast<TObject*>(&receiver)) return TAnswer::Equal;
    TEqualFrame frame;
    frame.kind = kind;
    frame.held = std::move(held);
    frame.probe = other;
    frame.receiver = &receiver;
    auto* self = static_cast<IOCLCollection*>(&receiver);
    if (kind == TEqualKind::Sequence) {
      if (!InterfaceCast<IOCLSequence>(other.get())) return TAnswer::Different;
      frame.mine = OCLElementsOf(self);
      frame.theirs = OCLElementsOf(other.get());
      if (frame.mine.size() != frame.theirs.size()) return TAnswer::Different;
    } else {
      if (!InterfaceCast<IOCLSet>(other.get())) return TAnswer::Different;
      frame.theirs = OCLElementsOf(other.get());
      frame.members = std::make_unique<TOCLMembership>(self);
    }
    FFrames.push_back(std::move(frame));
    return TAnswer::Pending;
  }

  // Element equality (OCLElementMatches): a Sequence or Set element of the library's own
  // classes is compared on the list, any other asked.
  TAnswer Match(const TRef<IOCLAny>& element, const TRef<IOCLAny>& probe) {
    if (!element) return TAnswer::Different;
    OCLRaiseIfFailed(element.get());
    OCLRaiseIfFailed(probe.get());
    if (TOCLAny* any = AsOCLAny(element.get())) {
      const std::type_info& type = typeid(*any);
      // A Set's equality looks each element up on both sides, so the same two values meet again
      // at every level below: each pair is compared once.
      if (auto decided = FDecided.find(Decision(element.get(), probe.get())); decided != FDecided.end())
        return decided->second.answer;
      if (IsPlainSequence(type))
        return Begin(TRef<IInterface>(element.get()), *static_cast<TOCLCollection*>(any), probe, TEqualKind::Sequence);
      if (SameClass(type, typeid(TOCLSet)))
        return Begin(TRef<IInterface>(element.get()), *static_cast<TOCLCollection*>(any), probe, TEqualKind::Set);
    }
    return Of(element->isEqual(probe));
  }

  // Goes on with the innermost equality given the answer of the comparison it waited for (Pending
  // when it waited for none): its own answer, or Pending with a comparison entered.
  TAnswer Step(TAnswer last) {
    TEqualFrame& frame = FFrames.back();
    return frame.kind == TEqualKind::Sequence ? StepSequence(frame, last) : StepSet(frame, last);
  }

  TAnswer StepSequence(TEqualFrame& frame, TAnswer last) {
    if (last == TAnswer::Different) return TAnswer::Different;
    if (last == TAnswer::Equal) ++frame.at;
    while (frame.at < frame.mine.size()) {
      // Each comparison a visit: equal texts of a megabyte compare whole.
      OCLBudgetVisit();
      const std::size_t at = frame.at;
      const TAnswer answer = Match(frame.mine[at], frame.theirs[at]);
      if (answer == TAnswer::Pending) return answer;
      // `frame` may have moved when an inner equality was entered; not here.
      if (answer == TAnswer::Different) return answer;
      ++frame.at;
    }
    return TAnswer::Equal;
  }

  TAnswer StepSet(TEqualFrame& frame, TAnswer last) {
    if (last == TAnswer::Equal) {
      ++frame.at;
      frame.scanning = false;
    } else if (last == TAnswer::Different) {
      ++frame.scanned;
    }
    for (;;) {
      const std::vector<TRef<IOCLAny>>& probes = frame.phase == 0 ? frame.theirs : frame.mine;
      if (frame.at == probes.size()) {
        if (frame.phase == 1) return TAnswer::Equal;
        frame.members = std::make_unique<TOCLMembership>(frame.theirs);
        frame.mine = OCLElementsOf(static_cast<IOCLCollection*>(frame.receiver));
        frame.phase = 1;
        frame.at = 0;
        continue;
      }
      const TRef<IOCLAny>& probe = probes[frame.at];
      if (!frame.scanning) {
        if (frame.members->ContainsHashed(probe)) {
          ++frame.at;
          continue;
        }
        frame.scanning = true;
        frame.scanned = 0;
      }
      const std::vector<TRef<IOCLAny>>& scanned = frame.members->Scanned();
      bool found = false;
      while (frame.scanned < scanned.size()) {
        OCLBudgetVisit();
        const TAnswer answer = Match(scanned[frame.scanned], probe);
        if (answer == TAnswer::Pending) return answer;
        if (answer == TAnswer::Equal) {
          found = true;
          break;
        }
        ++frame.scanned;
      }
      if (!found) return TAnswer::Different;
      ++frame.at;
      frame.scanning = false;
    }
  }

  std::vector<TEqualFrame> FFrames;
  // The answers of the comparisons of nested collections decided so far, by element and probe
  // (held, so that neither address is reused meanwhile).
  using TPair = std::pair<const void*, const void*>;
  // The key of the comparison of `element` with `probe`: the pair, since one element may be
  // compared with several probes (and one probe with several elements) in one walk.
  static TPair Decision(IInterface* element, const IOCLAny* probe) {
    return TPair{element, probe};
  }
  struct TPairHash {
    std::size_t operator()(const TPair& pair) const {
      return std::hash<const void*>()(pair.first) * 31 + std::hash<const void*>()(pair.second);
    }
  };
  struct TDecided {
    TRef<IInterface> element;
    TRef<IOCLAny> probe;
    TAnswer answer;
  };
  std::unordered_map<TPair, TDecided, TPairHash> FDecided;
};

}  // namespace

std::string OCLWalkText(TOCLAny& value, TOCLTextForm form, const TRef<IRTTIClass>& explicitType,
                        const char* opening) {
  return TTextWalk(form).Run(value, explicitType, opening);
}

bool OCLWalkEqual(TOCLCollection& receiver, const TRef<IOCLAny>& other, bool sequence) {
  return TEqualWalk().Run(receiver, other, sequence ? TEqualKind::Sequence : TEqualKind::Set);
}

std::vector<TRef<IOCLAny>> OCLElementsOf(IInterface* collection) {
  std::vector<TRef<IOCLAny>> elements;
  auto* c = InterfaceCast<IOCLCollection>(collection);
  if (!c) return elements;
  TRef<IFastIterator> walk = c->FastIterator();
  while (!walk->Advance()) {
    OCLBudgetVisit();
    elements.push_back(walk->CurrentElement());
  }
  return elements;
}

}  // namespace halyard
