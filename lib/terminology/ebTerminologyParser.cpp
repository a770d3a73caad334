/*
 * Parses a terminology query text into an ISMQuery. The reader creates the query and an item
 * state, hands the state to the generated parser, and runs the parse inside the parser guard. The
 * state gathers the parts of one criterion, and AddQueryItem writes them to the query and clears
 * them for the next. The search string and terminology id outlast a parse: each run starts from
 * the values of the last successful one.
 */
#include "terminology/ebTerminologyParser.h"

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/IQRDGen.h"
#include "parsers/ParserBase.h"
#include "parsers/ParserGuard.h"
#include "parsers/SSException.h"
#include "terminology/TermYacc.h"
#include "terminology/TerminologyExceptions.h"
#include "terminology/ebSMQueries.h"
#include "terminology/ebSMTypes.h"

namespace halyard {

namespace {

struct TNamedCode {
  const char* Name;
  TsmTopLevelConcept TopLevel;
  const char* Code;
};

// The macro turns each member's name into text, so a query can use the enum spelling; ConceptAt
// then gets the code from TopLevelConceptCode.
const TNamedCode kTopLevelMembers[] = {
    {"tlNull", TsmTopLevelConcept::tlNull, ""},
#define HALYARD_SM_TOP_LEVEL(Member, Code, Name, RegisteredName, RegisteredCode) \
  {#Member, TsmTopLevelConcept::Member, nullptr},
#include "terminology/ebSMTopLevelConcepts.def"
#undef HALYARD_SM_TOP_LEVEL
};

struct TRelationshipMember {
  const char* Name;
  const char* Code;
};

const TRelationshipMember kRelationshipMembers[] = {
#define HALYARD_SM_RELATIONSHIP(Member, Name, Code) {#Member, Code},
#include "terminology/ebSMRelationships.def"
#undef HALYARD_SM_RELATIONSHIP
};

bool OnlyDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Not an owner: it points to the state of the parse running on this thread and is null outside
// one.
thread_local ITerminologyStack* tCurrentStack = nullptr;

std::mutex gReaderCreationLock;
TRef<ITerminologyReader> gReader;

}  // namespace

// ---------------------------------------------------------------------------------------------
// The item state

void TTerminologyItemState::ClearItem() {
  FConceptList.Clear();
  FNegateEntry = false;
  FExpressionType = TExpressionType::etNone;
  FStructured = false;
}

// An id of digits is returned unchanged and a member name becomes its code. An unknown name gives
// an empty string, where ConceptAt raises.
std::string TTerminologyItemState::RelationshipAt(std::int32_t index) {
  if (index >= FConceptList.Count()) throw ESNOMEDException(kInvalidConceptID);
  const std::string id = FConceptList[index];
  if (OnlyDigits(id)) return id;
  for (const TRelationshipMember& member : kRelationshipMembers)
    if (SameText(id, member.Name)) return member.Code;
  return {};
}

std::string TTerminologyItemState::ConceptAt(std::int32_t index) {
  if (index >= FConceptList.Count()) throw ESNOMEDException(kInvalidConceptID);
  const std::string id = FConceptList[index];
  // Ids holding "-C" pass through like plain numbers and are not looked up by name.
  if (OnlyDigits(id) || id.find("-C") != std::string::npos) return id;
  for (const TNamedCode& member : kTopLevelMembers)
    if (SameText(id, member.Name)) return TopLevelConceptCode(member.TopLevel);
  throw ESNOMEDException(kUnknownTopLevelConcept);
}

void TTerminologyItemState::AddQueryItem() {
  HALYARD_ASSERT(FCurrentQuery, "No terminology query being read");
  switch (FExpressionType) {
    case TExpressionType::etWithTarget:
      HALYARD_ASSERT(FConceptList.Count() == 2, "has relation [] ... needs two concept ids");
      // The flag's sense differs between the calls: a negated entry passes false here but true to
      // AddChildof. For the list "1", "2", the relationship is 1 and the target 2.
      FCurrentQuery->AddQualifierCriteria(!FNegateEntry, RelationshipAt(0), ConceptAt(1));
      break;
    case TExpressionType::etChildOf:
      FCurrentQuery->AddChildof(ConceptAt(0), FNegateEntry);
      break;
    case TExpressionType::etTopLevelConcept:
      FCurrentQuery->SetParentTopLevelConcept(ConceptAt(0));
      break;
    case TExpressionType::etSearchPhrase:
      FCurrentQuery->SetSearchString(FSearchString);
      break;
    case TExpressionType::etStructured:
      FCurrentQuery->SetRetrieveMinimalSet(true);
      break;
    default:
      break;
  }
  // Runs for etNone too, so no part of one item can leak into the next.
  ClearItem();
}

// ---------------------------------------------------------------------------------------------
// The reader

TRef<ISMQuery> TTerminologyReader::ParseTerminologyQuery(const std::string& query) {
  TRef<ISMQuery> result = MakeRef<TsmQuery>();
  TRef<IParserGuard> guard = ParserGuard();
  guard->Enter();
  TRef<TTerminologyItemState> state = MakeRef<TTerminologyItemState>(result);
  {
    std::lock_guard<std::mutex> lock(FLock);
    state->SetSearchString(FSearchString);
    state->SetTerminologyID(FTerminologyID);
  }
  // Declared before the parser and therefore destroyed after it, so the parser is gone before the
  // guard is left.
  struct TLeave {
    IParserGuard& Guard;
    ~TLeave() {
      tCurrentStack = nullptr;
      Guard.Leave();
    }
  } leave{*guard};
  tCurrentStack = state.get();
  TRef<TParserBase> parser = TParserBase::CreateForParser(
      kTermQueryLexResource, kTermQueryYaccResource, kTermQueryLexClass, kTermQueryYaccClass);
  auto* yacc = static_cast<TTermQueryYacc*>(parser->GetParser());
  // Must be set before Parse, as the state is where the query's items are collected.
  yacc->Stack = state.get();
  yacc->SetMaxStackDepth(kTermMaxStackDepth);
  bool accepted = false;
  try {
    accepted = parser->Parse(query);
  } catch (const SSException& e) {
    // Only a stack overflow gets its own message; other parser errors go on unchanged.
    if (e.Kind() == TSSErrorKind::ssStackOverflow) throw Exception(kTermStackOverflow);
    throw;
  }
  // Raising before the copy back means that a rejected query leaves the reader's stored values as
  // they were.
  if (!accepted) throw Exception(Format(kTermSyntaxError, {0, 0, std::string()}));
  std::lock_guard<std::mutex> lock(FLock);
  FSearchString = state->GetSearchString();
  FTerminologyID = state->GetTerminologyID();
  return result;
}

std::string TTerminologyReader::SearchString() {
  std::lock_guard<std::mutex> lock(FLock);
  return FSearchString;
}

std::string TTerminologyReader::TerminologyID() {
  std::lock_guard<std::mutex> lock(FLock);
  return FTerminologyID;
}

// The lock keeps two threads from creating separate readers. Callers share ownership, so a reader
// they hold survives ReleaseTerminologyReader.
TRef<ITerminologyReader> TerminologyReader() {
  std::lock_guard<std::mutex> lock(gReaderCreationLock);
  if (!gReader) gReader = MakeRef<TTerminologyReader>();
  return gReader;
}

void ReleaseTerminologyReader() {
  // Declared before the lock, so the last reference is dropped after the mutex is released.
  TRef<ITerminologyReader> released;
  std::lock_guard<std::mutex> lock(gReaderCreationLock);
  released = std::move(gReader);
  gReader = nullptr;
}

ITerminologyStack* TerminologyStack() { return tCurrentStack; }

}  // namespace halyard
