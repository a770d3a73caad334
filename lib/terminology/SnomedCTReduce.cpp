// The token names and the semantic actions of the SNOMED CT expression grammar.
#include "core/Exception.h"
#include "parsers/SSLexLexeme.h"
#include "terminology/SnomedCTParser.h"

namespace halyard {

namespace {

// Reduce receives these values from the parser as plain numbers, so they must stay equal to the
// production numbers in the grammar's tables. Renumbering the grammar means renumbering here.
enum : int {
  prExpression = 1,
  prRefinedExpression = 2,
  prConcept = 3,
  prConceptPlusConcept = 4,
  prConceptID = 5,
  prConceptIDWithTerm = 6,
  prRefinements = 7,
  prGroup = 8,
  prUngrouped = 9,
  prGroupsThenGroup = 10,
  prBracedGroup = 11,
  prAttribute = 12,
  prAttributeSetThenAttribute = 13,
  prAttributeValue = 14,
  prNestedValue = 15,
  prConceptValue = 16,
};

// Lets a list of attributes or groups travel in FSnomedObject, which holds a single interface
// reference.
class TSnomedList : public TebInterfacedObject {
 public:
  TInterfaceList Items;
};

// A null `first` gives an empty list, not a list with a null in it.
TRef<TSnomedList> NewList(const TRef<IInterface>& first) {
  TRef<TSnomedList> list = MakeRef<TSnomedList>();
  if (first) list->Items.push_back(first);
  return list;
}

// The reference stays valid only while the element, or another holder, keeps the list alive.
TSnomedList& ListOf(TSnomedStackElement* element) {
  auto* list = dynamic_cast<TSnomedList*>(element->FSnomedObject.get());
  HALYARD_ASSERT(list, "SNOMED CT reduction without its list");
  return *list;
}

TRef<IebSnomedUtterance> UtteranceOf(TSnomedStackElement* element) {
  TRef<IebSnomedUtterance> utterance = Supports<IebSnomedUtterance>(element->FSnomedObject);
  HALYARD_ASSERT(utterance, "SNOMED CT reduction without its expression");
  return utterance;
}

std::string LexemeText(TSnomedStackElement* element) {
  const SSLexLexeme* lexeme = element->Lexeme();
  return lexeme ? std::string(lexeme->Text()) : std::string();
}

}  // namespace

// Every element must be created here as a TSnomedStackElement, because El and Reduce downcast with
// an unchecked static_cast.
TRef<SSYaccStackElement> SSYaccSM::StackElement() {
  return MakeRef<TSnomedStackElement>();
}

// Positions count from 1 as in the grammar, while ElementFromProduction counts from 0: El(3) reads
// index 2.
TSnomedStackElement* SSYaccSM::El(int index) const {
  return static_cast<TSnomedStackElement*>(ElementFromProduction(index - 1));
}

// Runs bottom-up: the parts of a production were reduced earlier, and their objects wait in the
// elements that El returns. The object stored in `result` is what the enclosing production will
// find in turn. A production without a case yields an element with a null object.
TRef<SSYaccStackElement> SnomedCTYaccClass::Reduce(int production, int) {
  TRef<SSYaccStackElement> made = StackElement();
  auto* result = static_cast<TSnomedStackElement*>(made.get());
  switch (production) {
    case prExpression:
    case prRefinedExpression: {
      TRef<IebSnomedUtterance> utterance = UtteranceOf(El(1));
      // Element 2 is skipped because it is the separator; the refinements are the third symbol.
      // They go in before Sort so that the sort sees the complete expression.
      if (production == prRefinedExpression) utterance->AddRefinements(ListOf(El(3)).Items);
      utterance->Sort();
      // A nested expression is reduced before the one around it, so each assignment replaces an
      // inner result and the last one left is the outermost.
      FParseResult = utterance;
      result->FSnomedObject = utterance;
      break;
    }
    case prConcept:
    case prRefinements:
    case prConceptValue:
      result->FSnomedObject = El(1)->FSnomedObject;
      break;
    case prConceptPlusConcept: {
      TRef<IebSnomedUtterance> group = UtteranceOf(El(1));
      // The left utterance is extended in place and passed on; from the right one only the wrapped
      // concept is taken. For A + B, the utterance made for A ends up holding both concepts.
      group->GetConcepts().push_back(UtteranceOf(El(3))->GetWrappedConcept());
      result->FSnomedObject = group;
      break;
    }
    case prConceptID:
      result->FSnomedObject = TebSnomedUtterance::CreateFromCode(LexemeText(El(1)), "");
      break;
    case prConceptIDWithTerm:
      result->FSnomedObject =
          TebSnomedUtterance::CreateFromCode(LexemeText(El(1)), LexemeText(El(3)));
      break;
    case prGroup:
    case prAttribute:
      result->FSnomedObject = NewList(El(1)->FSnomedObject);
      break;
    case prUngrouped:
      // Copies the attributes into a list of their own. For two ungrouped attributes, prAttribute
      // makes a list of one, prAttributeSetThenAttribute appends the second, and this step passes
      // on a list of two.
      result->FSnomedObject = NewList(nullptr);
      ListOf(result).Items = ListOf(El(1)).Items;
      break;
    case prGroupsThenGroup:
      // The group is element 2 here, as no separator stands between groups, whereas the attribute
      // after a separator in prAttributeSetThenAttribute is element 3.
      ListOf(El(1)).Items.push_back(El(2)->FSnomedObject);
      result->FSnomedObject = El(1)->FSnomedObject;
      break;
    case prBracedGroup: {
      TRef<TebSnomedAttributeGroup> group = MakeRef<TebSnomedAttributeGroup>();
      group->Attributes() = ListOf(El(2)).Items;
      result->FSnomedObject = group;
      break;
    }
    case prAttributeSetThenAttribute:
      ListOf(El(1)).Items.push_back(El(3)->FSnomedObject);
      result->FSnomedObject = El(1)->FSnomedObject;
      break;
    case prAttributeValue:
      // The name side is reduced to its bare concept, while the value side stays a whole
      // utterance, since a value may itself be a nested expression.
      result->FSnomedObject =
          MakeRef<TebSnomedAttribute>(UtteranceOf(El(1))->GetWrappedConcept(), UtteranceOf(El(3)));
      break;
    case prNestedValue:
      result->FSnomedObject = El(2)->FSnomedObject;
      break;
    default:
      break;
  }
  return made;
}

// The numbers are the token codes of the lexer's table and must change together with it.
std::string SnomedCTLexClass::TokenToString(int token) {
  switch (token) {
    case -2:
      return "%error";
    case -1:
      return "eof";
    case 52:
      return "|";
    case 53:
      return "{";
    case 54:
      return "}";
    case 55:
      return "(";
    case 56:
      return ")";
    case 57:
      return "+";
    case 58:
      return "conceptid";
    case 59:
      return ",";
    case 60:
      return "=";
    case 61:
      return ":";
    case 62:
      return "term";
    default:
      return kTokenNotFound;
  }
}

}  // namespace halyard
