/*
 * Holds an ADL archetype as a tree of sections, statements and leaves, and writes that tree back
 * as ADL text. TEHRArchetype owns the sections; its asADL writes them in the order the grammar
 * needs, each section passes its statements to WriteStatements, and nodes call that again for
 * their children until leaves write their values. Setters adopt a new section before storing it,
 * so the whole subtree refers to the archetype that owns it. Archetypes named by identifier come
 * through one process-wide lookup guarded by a mutex, which must be set before it is used.
 */
#include "archetype/adl/ADLArchetype.h"

#include <mutex>

#include "archetype/adl/ADLOntology.h"
#include "archetype/adl/ADLText.h"
#include "archetype/adl/ADLcADL.h"
#include "core/DateUtils.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "util/ebStringBuffer.h"

namespace halyard::adl {

namespace {

// A local static is made on first use, so the lookup can be installed from another file's static
// initialisation without depending on the order of those.
std::mutex& LookupMutex() {
  static std::mutex mutex;
  return mutex;
}

// Read and replace this only while holding LookupMutex.
TADLArchetypeLookup& Lookup() {
  static TADLArchetypeLookup lookup;
  return lookup;
}

// Statements are keyed "attribute:qualifier".
int IndexOfStatement(const TADLKeyedList<TdADLStatement>& items, std::string_view attribute,
                     std::string_view qualifier) {
  // An unqualified statement keeps the colon: "items" without qualifier has the key "items:".
  return items.IndexOfKey(std::string(attribute) + ":" + std::string(qualifier));
}

// The statement keyed by attribute and qualifier; failing that, with a qualifier, the one of that
// qualifier inside the unqualified statement of the attribute.
bool FindStatement(const TADLKeyedList<TdADLStatement>& items, std::string_view attribute,
                   std::string_view qualifier, TdADLStatement*& found) {
  // Cleared first, so a caller never sees an old pointer when the answer is false.
  found = nullptr;
  int index = IndexOfStatement(items, attribute, qualifier);
  if (index >= 0) {
    found = items.Get(index);
    return true;
  }
  // Without a qualifier the second search would repeat the first one.
  if (qualifier.empty()) return false;
  index = IndexOfStatement(items, attribute, "");
  if (index < 0) return false;
  // Covers the nested form. For "items" and "at0001" the key "items:at0001" is missing at this
  // level, so the object "items:" is opened and the same key is looked up among its own
  // statements. Only this one level is searched.
  TdADLStatement* holder = items.Get(index);
  const int inner = holder->Indexof(attribute, qualifier);
  if (inner < 0) return false;
  found = holder->Items(inner);
  return true;
}

}  // namespace

void RaiseListIndex(int index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// The one rule for comparing attribute names here, so that grouping in WriteStatements treats
// "Items" and "items" as the same attribute.
bool ADLSameKey(std::string_view a, std::string_view b) { return SameText(a, b); }

namespace {

// A keyed statement that does not stand inside an object of its own attribute, as ADL 1.1
// writes "name(key) = <...>" beside its siblings. Attributes, like keys, compare without
// regard to ASCII case.
bool StandsFlat(const TdADLStatement& statement, const TdADLStatement* container) {
  if (statement.Qualifier().empty()) return false;
  // At the top of a section there is no container, so a keyed statement there is flat. Inside a
  // node named "items", "items(a)" is an entry of that node and not flat, while "details(a)" is.
  return !container || !ADLSameKey(statement.Attribute_Id(), container->Attribute_Id());
}

// The statements of a section or node at one level. ADL 1.2 keys an entry ("[" key "]") inside
// an object named by its attribute and reads the entry's attribute from that object, so the flat
// keyed siblings of one attribute (as ADL 1.1 writes "name(key) = <...>") are gathered into one
// object, written where the first of them stands, even when other attributes stand between them:
// two objects of one attribute would read back as two attributes.
void WriteStatements(TStringBuffer& sb, const TADLKeyedList<TdADLStatement>& items, int level,
                     const TdADLStatement* container, std::string_view formatVersion) {
  for (int i = 0; i < items.Count(); ++i) {
    const TdADLStatement& statement = *items.Get(i);
    // Version 1.1 writes each statement where it stands, and so do the newer forms for unkeyed
    // statements and for entries already inside their own object.
    if (formatVersion == "1.1" || !StandsFlat(statement, container)) {
      statement.asADL(sb, level, lpMiddle, formatVersion);
      continue;
    }
    // Tests both flatness and attribute, so an unkeyed sibling of the same name is not drawn into
    // the group.
    auto sameAttribute = [&](int other) {
      const TdADLStatement& sibling = *items.Get(other);
      return StandsFlat(sibling, container) &&
             ADLSameKey(sibling.Attribute_Id(), statement.Attribute_Id());
    };
    bool gathered = false;
    // Looks back for an earlier member of the group, which has already written this one. With
    // a(1), b, a(2), the first step writes both a entries in one object, the second writes b, and
    // the third finds a(1) and writes nothing.
    for (int before = 0; before < i && !gathered; ++before) gathered = sameAttribute(before);
    if (gathered) continue;
    ADLIndent(sb, level);
    sb.AddLine(statement.Attribute_Id() + " =");
    ADLIndent(sb, level);
    sb.AddLine("<");
    // lpMiddle keeps the entry from writing an "attribute = <" wrapper of its own, since the lines
    // around this loop supply it.
    for (int member = i; member < items.Count(); ++member)
      if (sameAttribute(member)) items.Get(member)->asADL(sb, level + 1, lpMiddle, formatVersion);
    ADLIndent(sb, level);
    sb.AddLine(">");
  }
}

}  // namespace

const std::string& TReferenceList::Items(int index) const {
  if (index < 0 || index >= Count()) RaiseListIndex(index);
  return FItems[static_cast<std::size_t>(index)];
}

void TReferenceList::SetItems(int index, std::string_view value) {
  if (index < 0 || index >= Count()) RaiseListIndex(index);
  FItems[static_cast<std::size_t>(index)] = value;
}

// The namespace stands once before all codes: "local" with "at0001" and "at0002" gives
// "local::at0001, at0002".
std::string TReferenceList::asString() const {
  std::string text = FNameSpace.empty() ? std::string() : FNameSpace + "::";
  return text + ADLJoin(FItems, ", ");
}

// Writes nothing at all for a list with neither namespace nor codes. Callers that need a bracket
// even then, the leaf writer and the concept section, test for that case and write "[]"
// themselves.
void TReferenceList::asADL(TStringBuffer& sb) const {
  if (FNameSpace.empty() && FItems.empty()) return;
  sb.AddString("[");
  sb.AddString(asString());
  sb.AddString("]");
}

// A null name is replaced by an empty plain one, so the statement is never without a node name.
TdADLStatement::TdADLStatement(IArchetype* controller, std::unique_ptr<TdADLNodeName> nodeName)
    : TADLAggregated(controller),
      FNodeName(nodeName ? std::move(nodeName)
                         : std::make_unique<TdADLNodeName>("", "", dNodePlain)) {}

TdADLStatement::~TdADLStatement() = default;

int TdADLStatement::Add(std::unique_ptr<TdADLStatement>) { return 0; }

// The base has no children to search; TdADLNode overrides this with the keyed search.
bool TdADLStatement::FindNode(std::string_view, std::string_view, TdADLStatement*& found) const {
  found = nullptr;
  return false;
}

// Raises instead of answering null, so callers need no null test but must know that the statement
// carries references.
TReferenceList* TdADLStatement::ReferenceList() const { throw Exception(kNoReferenceList); }

void TdADLStatement::SetReferenceList(std::unique_ptr<TReferenceList>) {
  throw Exception(kNotSupported);
}

// One line of text for the tree: attribute "name" with qualifier "en" and value "Blood" reads
// "name(en)->Blood". A query shows no value, and an index above 0 is an empty column.
std::string TdADLStatement::DisplayText(int index) {
  if (index > 0) return {};
  std::string text = Attribute_Id();
  std::string qualifier = Qualifier();
  if (!qualifier.empty()) text += "(" + qualifier + ")";
  if (isLeaf() && DataType() != adlQuery) text += "->" + Value();
  return text;
}

// Writes one statement, ending with a line break. In 1.1 the qualifier follows the name in
// parentheses. Otherwise a keyed statement becomes an entry "["key"]" inside an object named by
// the attribute, and `position` tells which part of that object to write: lpSingle writes opening
// and closing, lpFirst only the opening, lpLast only the closing, lpMiddle neither.
void TdADLStatement::asADL(TStringBuffer& sb, int level, TdADLListPosition position,
                           std::string_view formatVersion) const {
  const bool opens = position == lpFirst || position == lpSingle;
  const bool closes = position == lpLast || position == lpSingle;
  const std::string qualifier = Qualifier();
  ADLIndent(sb, level);
  if (formatVersion == "1.1") {
    sb.AddString(Attribute_Id());
    if (!qualifier.empty()) sb.AddString("(" + qualifier + ")");
    WriteChildren(sb, level, formatVersion);
    return;
  }
  int working = level;
  if (!qualifier.empty()) {
    if (opens) {
      sb.AddLine(Attribute_Id() + " =");
      ADLIndent(sb, level);
      sb.AddLine("<");
      // The indent written at the top of the method was used up by the attribute line, so the key
      // line needs its own. Without an opening, that first indent already serves the key.
      ADLIndent(sb, level + 1);
    }
    working = level + 1;
    sb.AddString("[" + ADLQuoted(qualifier) + "]");
  } else {
    sb.AddString(Attribute_Id());
  }
  // Both overrides end their output with a line break, which is why the closing bracket can start
  // with an indent.
  WriteChildren(sb, working, formatVersion);
  if (closes && !qualifier.empty()) {
    ADLIndent(sb, level);
    sb.AddLine(">");
  }
}

void TdADLStatement::Adopt(IArchetype* controller) { TADLAggregated::Adopt(controller); }

// Passes the controller down through the children, so a subtree built under one archetype belongs
// wholly to the new one.
void TdADLNode::Adopt(IArchetype* controller) {
  TdADLStatement::Adopt(controller);
  for (int i = 0; i < FItems.Count(); ++i) {
    if (TdADLStatement* child = FItems.Get(i)) child->Adopt(controller);
  }
}

// The reference list has a controller of its own and is no child statement, so it must be adopted
// here separately.
void TdADLLeaf::Adopt(IArchetype* controller) {
  TdADLStatement::Adopt(controller);
  if (FReferenceList) FReferenceList->Adopt(controller);
}

// Entry point for the section setters of TEHRArchetype; from here the controller reaches every
// statement in the section.
void TdADL::Adopt(IArchetype* controller) {
  TADLAggregated::Adopt(controller);
  for (int i = 0; i < FItems.Count(); ++i) {
    if (TdADLStatement* statement = FItems.Get(i)) statement->Adopt(controller);
  }
}

TdADLNode::TdADLNode(IArchetype* controller, std::unique_ptr<TdADLNodeName> nodeName)
    : TdADLStatement(controller, std::move(nodeName)) {}

// The type of a node is fixed; only leaves carry a selectable one.
void TdADLNode::SetDataType(TdADLDataType) { throw Exception(kCannotBeChanged); }

// Takes ownership of `item` and gives the caller ownership of what Replace hands back.
std::unique_ptr<TdADLStatement> TdADLNode::SetItems(int index,
                                                    std::unique_ptr<TdADLStatement> item) {
  return FItems.Replace(index, std::move(item));
}

int TdADLNode::Add(std::unique_ptr<TdADLStatement> item) {
  if (!item) ADLAssertionFailed();
  // The key must be taken before the item is moved. Inside the call below, the move might come
  // first and leave nothing to ask for its key.
  std::string key = item->HashValue();
  return FItems.Add(std::move(key), std::move(item));
}

int TdADLNode::Indexof(std::string_view attribute, std::string_view qualifier) const {
  return IndexOfStatement(FItems, attribute, qualifier);
}

bool TdADLNode::FindNode(std::string_view attribute, std::string_view qualifier,
                         TdADLStatement*& found) const {
  return FindStatement(FItems, attribute, qualifier, found);
}

// Searches the children for one that itself holds an unqualified "text" statement with this value,
// ignoring case. The answer is the position of that child, not of its "text" statement.
int TdADLNode::IndexofTextValue(std::string_view text) const {
  for (int i = 0; i < FItems.Count(); ++i) {
    TdADLStatement* child = FItems.Get(i);
    int textIndex = child->Indexof("text", "");
    if (textIndex >= 0 && SameText(child->Items(textIndex)->Value(), text)) return i;
  }
  return -1;
}

// Compares the values of direct leaf children exactly, with regard to case, unlike
// IndexofTextValue. Nested nodes are passed over.
int TdADLNode::IndexofValue(std::string_view value) const {
  for (int i = 0; i < FItems.Count(); ++i) {
    TdADLStatement* child = FItems.Get(i);
    if (child->isLeaf() && child->Value() == value) return i;
  }
  return -1;
}

void TdADLNode::WriteChildren(TStringBuffer& sb, int level, std::string_view formatVersion) const {
  // Completes the line that asADL began with the name or key, so no indent comes before it.
  sb.AddLine(" =");
  ADLIndent(sb, level);
  sb.AddLine("<");
  // Passing this node as the container lets entries keyed under its own attribute be written
  // directly, instead of being wrapped in a second object of the same name.
  WriteStatements(sb, FItems, level + 1, this, formatVersion);
  ADLIndent(sb, level);
  sb.AddLine(">");
}

TdADLLeaf::TdADLLeaf(IArchetype* controller, std::unique_ptr<TdADLNodeName> nodeName,
                     TdADLDataType dataType, std::string_view value)
    : TdADLStatement(controller, std::move(nodeName)), FDataType(dataType), FValue(value) {}

std::unique_ptr<TdADLLeaf> TdADLLeaf::CreateStringNode(IArchetype* controller,
                                                       std::string_view simpleName,
                                                       std::string_view qualifier,
                                                       std::string_view value,
                                                       TdADLDataType dataType) {
  return std::make_unique<TdADLLeaf>(
      controller, std::make_unique<TdADLNodeName>(simpleName, qualifier, dNodePlain), dataType,
      value);
}

// A string list is joined with its entries already quoted, so WriteChildren must not quote it
// again; a plain string comes back unquoted.
std::string TdADLLeaf::Value() const {
  if (FDataType == adlStringList && FStringList) {
    std::string text;
    for (std::size_t i = 0; i < FStringList->size(); ++i) {
      if (i > 0) text += ", ";
      const std::string& entry = (*FStringList)[i];
      // "..." marks an open list and stays bare: the entries a and ... give "a", ... and not a
      // quoted "...".
      text += entry == "..." ? entry : ADLQuoted(entry);
    }
    return text;
  }
  if (FDataType == adlDateTime) {
    // The stored text is parsed and written again as a date alone, so a time of day in it does not
    // appear in the value.
    return FormatDateTime("yyyy-mm-dd", StrToDateTime(FValue, FormatSettings()));
  }
  return FValue;
}

TReferenceList* TdADLLeaf::ReferenceList() const {
  if (!FReferenceList) throw Exception(kNoReferenceList);
  return FReferenceList.get();
}

void TdADLLeaf::SetReferenceList(std::unique_ptr<TReferenceList> list) {
  FReferenceList = std::move(list);
}

// Makes the list on first access. From then on a leaf of type adlStringList takes its value from
// the list and no longer from FValue, even while the list is empty.
std::vector<std::string>& TdADLLeaf::StringList() {
  if (!FStringList) FStringList = std::make_unique<std::vector<std::string>>();
  return *FStringList;
}

// Appends to the entries already there and does not replace them. The strings are moved, so the
// caller's vector is empty afterwards.
void TdADLLeaf::SetStringList(std::vector<std::string>& lines) {
  std::vector<std::string>& own = StringList();
  for (std::string& line : lines) own.push_back(std::move(line));
  lines.clear();
}

void TdADLLeaf::WriteChildren(TStringBuffer& sb, int, std::string_view) const {
  if (FDataType != adlQuery) {
    // An interval keeps its bars, or it would not read back as one.
    sb.AddString(" = <");
    // Only this type is quoted here. A string list without its list object, like numbers and
    // dates, goes to the last branch and is written as Value gives it.
    if (FDataType == adlString) {
      sb.AddString(ADLQuoted(Value()));
    } else if (FDataType == adlReferenceList && FReferenceList) {
      // The codes in one bracket after the list's namespace. A bracket of its own for each
      // would read back in the ontology as term bindings, which make no list; an empty list
      // keeps its bracket, as "<>" would read as one token.
      if (FReferenceList->NameSpace().empty() && FReferenceList->Count() == 0) {
        sb.AddString("[]");
      } else {
        FReferenceList->asADL(sb);
      }
    } else {
      // With the type adlMatch a value 0..5 is written as <|0..5|>; other types get no bars.
      const char* bar = FDataType == adlMatch ? "|" : "";
      sb.AddString(bar);
      sb.AddString(Value());
      sb.AddString(bar);
    }
    sb.AddString(">");
  }
  // A query writes nothing but this line break after its name.
  sb.AddLineBreak();
}

TdADL::TdADL(IArchetype* controller) : TADLAggregated(controller) {}
TdADL::~TdADL() = default;

int TdADL::Add(std::unique_ptr<TdADLStatement> statement) {
  if (!statement) ADLAssertionFailed();
  std::string key = statement->HashValue();
  return FItems.Add(std::move(key), std::move(statement));
}

std::unique_ptr<TdADLStatement> TdADL::SetItems(int index,
                                                std::unique_ptr<TdADLStatement> statement) {
  return FItems.Replace(index, std::move(statement));
}

int TdADL::Indexof(std::string_view attribute, std::string_view qualifier) const {
  return IndexOfStatement(FItems, attribute, qualifier);
}

bool TdADL::FindNode(std::string_view attribute, std::string_view qualifier,
                     TdADLStatement*& found) const {
  return FindStatement(FItems, attribute, qualifier, found);
}

void TdADL::asADL(TStringBuffer& sb, int level, std::string_view formatVersion) const {
  // A section is no object of an attribute, hence the null container: keyed statements at this
  // level count as flat and are gathered by attribute.
  WriteStatements(sb, FItems, level, nullptr, formatVersion);
}

std::string TdADL::DisplayText(int index) { return index <= 0 ? FADL_Section : std::string(); }

// Replaces the lookup for the whole process. An empty one is accepted, and LoadArchetypeFromString
// then reports each archetype as not available.
void SetADLArchetypeLookup(TADLArchetypeLookup lookup) {
  std::lock_guard<std::mutex> guard(LookupMutex());
  Lookup() = std::move(lookup);
}

TEHRArchetype::TEHRArchetype(std::string_view archetypeId) : FArchetypeID(archetypeId) {}

TEHRArchetype::~TEHRArchetype() {
  // The tree items and the ontology manager refer to the sections; they go first.
  FTreeItems.clear();
  FOntologyManager.reset();
}

// Never null, but the call creates an empty section where there was none. asADL skips a section
// without statements, so this alone does not change the written text.
TdADL* TEHRArchetype::Language() {
  if (!FLanguage) FLanguage = std::make_unique<TdADL>(this);
  return FLanguage.get();
}

// Creates the ontology too when it is missing, and an existing ontology, even an empty one, makes
// asADL write its heading. Code that only reads should therefore test FOntology first. The manager
// keeps a plain pointer to the section, so it must not outlive it.
TOntologyManager* TEHRArchetype::OntologyManager() {
  if (!FOntologyManager) {
    if (!FOntology) FOntology = std::make_unique<TdADL>(this);
    FOntologyManager = std::make_unique<TOntologyManager>(this, FOntology.get());
  }
  return FOntologyManager.get();
}

std::unique_ptr<TReferenceList> TEHRArchetype::SetConceptID(std::unique_ptr<TReferenceList> value) {
  // The tree's "Concept" item holds the text of the old concept, so the items are dropped here and
  // built again by the next GetTreeItems.
  FTreeItems.clear();
  if (value) value->Adopt(this);
  return std::exchange(FConceptID, std::move(value));
}

// Null is allowed and removes the definition. The previous one goes to the caller, who then owns
// it.
std::unique_ptr<TcADL> TEHRArchetype::SetDefinition(std::unique_ptr<TcADL> value) {
  if (value) value->Adopt(this);
  return std::exchange(FDefinition, std::move(value));
}

std::unique_ptr<TdADL> TEHRArchetype::SetDescription(std::unique_ptr<TdADL> value) {
  if (value) value->Adopt(this);
  return std::exchange(FDescription, std::move(value));
}

std::unique_ptr<TdADL> TEHRArchetype::SetLanguage(std::unique_ptr<TdADL> value) {
  // Unlike the other sections, the language cannot be removed by passing null.
  if (!value) ADLAssertionFailed();
  value->Adopt(this);
  return std::exchange(FLanguage, std::move(value));
}

std::unique_ptr<TdADL> TEHRArchetype::SetOntology(std::unique_ptr<TdADL> value) {
  // The manager works on the section it was made over.
  FOntologyManager.reset();
  if (value) value->Adopt(this);
  return std::exchange(FOntology, std::move(value));
}

TRef<IArchetype> TEHRArchetype::LoadArchetypeFromString(const std::string& archetypeId) {
  TADLArchetypeLookup lookup;
  {
    std::lock_guard<std::mutex> guard(LookupMutex());
    // Copied under the lock and called after its release. A lookup that loads another archetype in
    // turn would otherwise lock the same mutex twice, and other threads would wait for the whole
    // search.
    lookup = Lookup();
  }
  TRef<IArchetype> found = lookup ? lookup(archetypeId) : TRef<IArchetype>();
  if (!found) {
    std::string message = kArchetypeNotLocated;
    // The message must contain "%s"; without it `find` answers npos and `replace` throws
    // std::out_of_range in place of the intended error.
    message.replace(message.find("%s"), 2, archetypeId);
    throw EADLNotAvailableError(message);
  }
  return found;
}

void TEHRArchetype::asADL(TStringBuffer* sb) {
  if (!sb) ADLAssertionFailed();
  // An archetype read as ADL 1.4 keeps its version, which chooses the form it is written in.
  const bool published = FVersion == "1.4";
  // Without header fields, any version other than 1.4 gives the bare keyword, even when FVersion
  // is set. Version 1.4 with the one field "draft" gives "archetype (adl_version=1.4; draft)".
  if (FHeaderFields.empty() && !published) {
    sb->AddLine("archetype");
  } else {
    std::vector<std::string> fields;
    if (!FVersion.empty()) fields.push_back("adl_version=" + FVersion);
    fields.insert(fields.end(), FHeaderFields.begin(), FHeaderFields.end());
    sb->AddLine("archetype (" + ADLJoin(fields, "; ") + ")");
  }
  sb->AddLine("  " + FArchetypeID);
  if (!FParent_Archetype_ID.empty()) {
    // Version 1.4 keeps the spelling stored with the archetype; other versions get the fixed one.
    sb->AddLine(published ? FSpecialiseKeyword : std::string("specialize"));
    sb->AddLine("  " + FParent_Archetype_ID);
  }
  if (FConceptID) {
    sb->AddLine("concept");
    sb->AddString("  ");
    // The concept is a code reference even when it holds no code: without its brackets the
    // section would not read back.
    if (FConceptID->NameSpace().empty() && FConceptID->Count() == 0)
      sb->AddString("[]");
    else
      FConceptID->asADL(*sb);
    sb->AddLineBreak();
  }
  // ADL reads no description section without statements (ADL 1.1 gives an archetype read
  // without one an empty description). ADL 1.4 puts the language section first.
  auto writeSection = [&](const std::unique_ptr<TdADL>& section, const char* keyword) {
    if (!section || section->Count() == 0) return;
    sb->AddLine(keyword);
    // Sections are written in the "1.2" form whatever FVersion says; the version affects only the
    // header, the specialisation keyword and the order of sections.
    section->asADL(*sb, 1, "1.2");
  };
  // This test and its opposite below exclude each other, so the language section is written at
  // most once.
  if (FVersion == "1.4") writeSection(FLanguage, "language");
  writeSection(FDescription, "description");
  if (FVersion != "1.4") writeSection(FLanguage, "language");
  if (FDefinition) {
    sb->AddLine("definition");
    // Writing consults the ontology's terms; it never adds an ontology that is not there.
    FDefinition->asADL(*sb, 1, FOntology ? OntologyManager() : nullptr);
  }
  // The revision history follows the ontology, which the grammar requires before it.
  if (FOntology || !FRevisionHistory.empty()) sb->AddLine("ontology");
  if (FOntology) FOntology->asADL(*sb, 1, "1.2");
  if (!FRevisionHistory.empty()) {
    sb->AddLine("revision_history");
    sb->AddLine(FRevisionHistory);
  }
}

std::string TEHRArchetype::asString() {
  // Written with CRLF line ends on every platform, and the finished size is checked before the
  // text is handed out.
  TStringBuffer sb(4096, 4096);
  sb.SetTextLineBreakStyle(tlbsCRLF);
  asADL(&sb);
  CheckWrittenADLSize(sb.Data().size());
  return sb.Data();
}

std::string TEHRArchetype::DisplayText(int index) {
  switch (index) {
    case -1: return "Archetype : " + FArchetypeID;
    case 0: return "Archetype";
    case 1: return FArchetypeID;
    default: return {};
  }
}

// Items 0 and 1 belong to FTreeItems, and their pointers last until the concept is replaced; the
// others are the live sections. Item 4 is null when there is no definition.
ITreeDisplay* TEHRArchetype::GetTreeItems(int index) {
  if (FTreeItems.empty()) {
    // Building the items labels the sections below, so description and ontology must exist by the
    // first call. A missing language is created instead.
    if (!FDescription || !FOntology) ADLAssertionFailed();
    FTreeItems.push_back(
        std::make_unique<TTreeItem>(this, "Specialise", "", "Specialise Section", 1));
    FTreeItems.push_back(std::make_unique<TTreeItem>(
        this, "Concept", FConceptID ? FConceptID->asString() : std::string(), "Concept Section",
        1));
    FDescription->SetADL_Section("Description");
    Language()->SetADL_Section("Language");
    FOntology->SetADL_Section("Ontology");
  }
  switch (index) {
    case 0:
    case 1: return FTreeItems[static_cast<std::size_t>(index)].get();
    case 2: return FDescription.get();
    case 3: return Language();
    case 4: return FDefinition.get();
    case 5: return FOntology.get();
    // Reached for a negative index as well as for one above 5.
    default: throw Exception(kUnknownTreeItem);
  }
}

}  // namespace halyard::adl
