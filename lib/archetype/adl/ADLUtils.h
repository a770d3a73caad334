// The shared vocabulary of the ADL object model: its enumerations, the small text routines the
// writers use, the tree-display interface, the aggregated base of every tree element, the dADL
// node names, the typed stacks a parse builds on and the fixed tree items of an archetype.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archetype/ADLMatchType.h"
#include "core/Exception.h"
#include "core/ebInterfaceBase.h"

namespace halyard {
class IZDE;
class TStringBuffer;
class TXMLNode;
}  // namespace halyard

// The ADL object model has a namespace of its own: its match kinds share names with the
// framework's log message types.
namespace halyard::adl {

class IArchetype;
class TOccurrences;
class TMatch;
class TReferenceList;
class TcADLNodeReference;

// Upper bound standing for "unbounded" in occurrences and cardinality ("*").
inline constexpr std::int32_t kADLUnbounded = 2147483647;

// "mtIntegerRange" ...; a value outside the enumeration gives the first name.
std::string MatchTypeName(int matchType);

enum TcADLComparator : std::uint8_t { compGE, compGT, compLE, compLT, compNOTEQUAL, compEQUALS };
// ">=", ">", "<=", "<", "<>", "="; empty outside the enumeration.
std::string ComparatorText(int comparator);

enum TcADLListType : std::uint8_t { ltUnordered = 1, ltUnique = 2, ltOrdered = 4 };
using TcADLListTypes = std::uint8_t;  // a set of TcADLListType bits

enum TcADLExpectedOccurences : std::uint8_t { cADLCardinality, cADLOccurences };
enum TcADLOccurrenceType : std::uint8_t { otFixed, otList, otRange };

enum TdADLDataType : std::uint8_t {
  adlString, adlCharacter, adlInteger, adlExtended, adlBoolean, adlDate, adlReferenceList,
  adlTime, adlDateTime, adlQuery, adlObject, adlStringList, adlMatch, adlTermBinding
};
enum TdADLNodeType : std::uint8_t {
  dNodeStringList, dNodeExtended, dNodeIntegerList, dNodeIdentifier, dNodePlain
};
enum TdADLListPosition : std::uint8_t { lpFirst, lpMiddle, lpLast, lpSingle };

enum TcADLNodeType : std::uint8_t {
  cADLDefined, cADLUse_Node, cADLUse_ARchetype, cADLAllow_Archetype, cADLInclude_Archetype,
  cADLExclude_Archetype
};

// The model's own error texts.
inline constexpr const char* kUnknownComparator = "Unknown Comparator";
inline constexpr const char* kNodeReferenceIsNil = "Passed in TcADLNodeReference is nil";
inline constexpr const char* kUnknownTreeItem = "Unknown Tree Item";
inline constexpr const char* kNoReferenceList = "Do not have a reference list";
inline constexpr const char* kNotSupported = "Not supported";
inline constexpr const char* kCannotBeChanged = "Cannot be changed";
inline constexpr const char* kAddNilStatement = "Trying to add nil cADL statement";
inline constexpr const char* kNewNodeType = "New Node type";
inline constexpr const char* kADLAssertionFailure = "Assertion failure";

// Raises EAssertionFailed with exactly `text` (the model's assertion errors carry their text
// alone, without a source position).
[[noreturn]] void ADLAssertionFailed(const char* text = kADLAssertionFailure);

// Two spaces `count` times; nothing for 0 or less.
void ADLIndent(TStringBuffer& sb, int count);
// lpMiddle unless `version` is exactly "1.1"; then lpSingle, lpFirst, lpLast or lpMiddle.
TdADLListPosition ADLListPosition(int index, int count, std::string_view version);
// The text strictly between the first "[" and the first "]" when the "[" comes first.
std::string ExtractBracketed(std::string_view s);
// Trims; a value opening with a double or single quote loses its first and last characters and
// has its backslash escapes resolved.
std::string ADLUnquote(std::string_view s);
// A message pattern with its "%s" replaced by the value (the pattern as it is without one).
std::string ADLFill(std::string pattern, std::string_view value);
// The text without its first or last character; a UTF-8 sequence goes whole.
std::string ADLWithoutFirstCharacter(std::string_view s);
std::string ADLWithoutLastCharacter(std::string_view s);
// A backslash is dropped and the character after it kept as it is.
std::string ResolveADLEscapes(std::string_view s);
std::string DatePatternToADL(std::string_view pattern);
std::string DateTimePatternToADL(std::string_view pattern);
// A double in the general form, "." as the decimal separator whatever the process's settings.
std::string ADLFloatToStr(double value);
// A double as an ADL real: as ADLFloatToStr, with ".0" added to a whole number so that it
// reads back as a real and not as an integer.
std::string ADLRealToStr(double value);
// `text` as the body of an ADL comment, which runs to the end of its line: every line break in it
// becomes a space, so that nothing of it reads as ADL.
std::string ADLCommentText(std::string_view text);
// `text` between two `quote` characters, with a backslash before every backslash and every
// `quote` in it, so that ADLUnquote gives `text` back.
std::string ADLQuoted(std::string_view text, char quote = '"');
// The integers in decimal joined by ", ".
std::string ADLJoinIntegers(const std::vector<std::int32_t>& values);
std::string ADLJoin(const std::vector<std::string>& values, std::string_view separator);

// The tree-view interface of every element of an ADL archetype's trees.
class ITreeDisplay : public virtual IInterface {
 public:
  virtual int Count() = 0;
  virtual std::string DisplayText(int index) = 0;
  virtual std::string EditorClass() { return {}; }
  virtual std::string ExpandedTerm() = 0;
  virtual ITreeDisplay* GetTreeItems(int index) = 0;
  virtual int ImageIndex() = 0;
};

// Base of every element of an archetype's trees: the element's reference count is its
// archetype's (the controller), so a counted reference to any element keeps the whole archetype
// alive. The element itself is owned by the element that contains it. Without a controller (a
// piece built on its own) counting does nothing and the owner alone decides its life.
class TADLAggregated : public virtual IInterface {
 public:
  explicit TADLAggregated(IArchetype* controller) : FController(controller) {}
  virtual ~TADLAggregated() = default;
  TADLAggregated(const TADLAggregated&) = delete;
  TADLAggregated& operator=(const TADLAggregated&) = delete;

  std::int32_t _AddRef() override;
  std::int32_t _Release() override;
  IArchetype* Controller() const { return FController; }
  // Makes `controller` the controller of this element and of everything it holds: a piece built
  // for one archetype (or for none) belongs to the archetype it is given to.
  virtual void Adopt(IArchetype* controller) { FController = controller; }

 private:
  IArchetype* FController;
};

// The name of a dADL statement: attribute, key and node type. The key is kept unquoted.
class TdADLNodeName {
 public:
  TdADLNodeName(std::string_view attributeId, std::string_view qualifier, TdADLNodeType nodeType);
  virtual ~TdADLNodeName() = default;

  const std::string& Attribute_Id() const { return FAttribute_Id; }
  void SetAttribute_Id(std::string_view value) { FAttribute_Id = value; }
  TdADLNodeType NodeType() const { return FNodeType; }
  void SetNodeType(TdADLNodeType value) { FNodeType = value; }
  virtual std::string Qualifier() const { return FQualifier; }
  void SetQualifier(std::string_view value);

 private:
  std::string FAttribute_Id;
  TdADLNodeType FNodeType;
  std::string FQualifier;
};

// A name keyed by a list of strings (the lines joined by ", ").
class TdADLNodenameStringList : public TdADLNodeName {
 public:
  TdADLNodenameStringList(std::string_view attributeId, std::vector<std::string> lines);
  std::string Qualifier() const override;

 private:
  std::vector<std::string> FStringList;
};

// A name keyed by a list of integers (joined by ", ").
class TdADLNodeNameIntegerList : public TdADLNodeName {
 public:
  TdADLNodeNameIntegerList(std::string_view attributeId,
                           std::unique_ptr<std::vector<std::int32_t>> integers);
  std::string Qualifier() const override;

 private:
  std::unique_ptr<std::vector<std::int32_t>> FIntegerList;
};

// A name keyed by a number.
class TdADLNodeNameExtended : public TdADLNodeName {
 public:
  TdADLNodeNameExtended(std::string_view attributeId, double value);
  std::string Qualifier() const override;

 private:
  double FExtended;
};

// A last-in-first-out stack of objects under construction. The stack owns what is on it, so a
// parse that fails frees whatever it left behind with its factory.
template <class T>
class TADLObjectStack {
 public:
  void Push(std::unique_ptr<T> item) { FObjStack.push_back(std::move(item)); }
  // Both raise the list-index error on an empty stack.
  std::unique_ptr<T> Pop() {
    CheckNotEmpty();
    std::unique_ptr<T> top = std::move(FObjStack.back());
    FObjStack.pop_back();
    return top;
  }
  T* Peek() const {
    CheckNotEmpty();
    return FObjStack.back().get();
  }
  int Count() const { return static_cast<int>(FObjStack.size()); }

 private:
  void CheckNotEmpty() const;
  std::vector<std::unique_ptr<T>> FObjStack;
};

// Raises EListError "List index out of bounds (-1)".
[[noreturn]] void RaiseEmptyStack();

template <class T>
void TADLObjectStack<T>::CheckNotEmpty() const {
  if (FObjStack.empty()) RaiseEmptyStack();
}

// The lexer's stack of start states.
class TStateStack {
 public:
  void Clear() { FStack.clear(); }
  std::int32_t Peek() const;
  std::int32_t Pop();
  void Push(std::int32_t state) { FStack.push_back(state); }
  int Count() const { return static_cast<int>(FStack.size()); }

 private:
  std::vector<std::int32_t> FStack;
};

// The constraint parts collected for one cADL statement while its body is parsed; they are
// handed to the statement when it is retrieved.
class TcADLStackItem {
 public:
  TcADLStackItem();
  ~TcADLStackItem();

  // Fills the missing occurrences (fixed 1), cardinality (1..*) and match (an object match).
  void FixNullObjects(IArchetype* controller);

  std::unique_ptr<TOccurrences> Occurrences;
  std::unique_ptr<TOccurrences> Cardinality;
  std::string Invariant;
  std::unique_ptr<TReferenceList> ReferenceList;
  std::unique_ptr<TMatch> Match;
  std::unique_ptr<TcADLNodeReference> NodeReference;
  TcADLListTypes FListType = 0;
};

// A fixed entry of an archetype's display tree.
class TTreeItem : public TADLAggregated, public ITreeDisplay {
 public:
  TTreeItem(IArchetype* controller, std::string displayText1, std::string displayText2,
            std::string expandedTerm, std::int32_t imageIndex);

  int Count() override { return 0; }
  std::string DisplayText(int index) override;
  std::string ExpandedTerm() override { return FExpandedTerm; }
  ITreeDisplay* GetTreeItems(int) override { return nullptr; }
  int ImageIndex() override { return FimageIndex; }

 private:
  std::string FDisplayText1;
  std::string FDisplayText2;
  std::string FExpandedTerm;
  std::int32_t FimageIndex;
};

}  // namespace halyard::adl
