// The semantic actions of the terminology query grammar.
#include "terminology/TermYacc.h"

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "parsers/SSLexLexeme.h"
#include "parsers/SSRegistry.h"
#include "parsers/SSYaccStackElement.h"
#include "terminology/ebTerminologyParser.h"

namespace halyard {

void RegisterTermQueryGrammar();  // generated from grammars/termquery.grammar

namespace {

// Numbers must match the productions of the generated grammar. Those without a name here, such as
// 17 to 21 and 23, fall to the default case of Reduce and have no action.
enum : int {
  prQuery = 1,
  prList = 2,
  prFirstItem = 3,
  prNextItem = 4,
  prSynonymOf = 5,
  prTerminologyID = 6,
  prWithTarget = 7,
  prChildOf = 8,
  prParentOf = 9,
  prHasAncestor = 10,
  prHasDescendant = 11,
  prTopLevelConcept = 12,
  prInSubset = 13,
  prInExtension = 14,
  prSearchPhrase = 15,
  prStructured = 16,
  prNot = 22,
  prIdent = 24,
};

// Gives an empty string for a null element as well as for one without a lexeme.
std::string LexemeText(SSYaccStackElement* element) {
  const SSLexLexeme* lexeme = element ? element->Lexeme() : nullptr;
  return lexeme ? std::string(lexeme->Text()) : std::string();
}

}  // namespace

void RegisterTermQueryParser() {
  RegisterTermQueryGrammar();
  RegisterYaccClassOf<TTermQueryYacc>(kTermQueryYaccClass);
}

// Throwing ends the parse at once, so no recovery is tried and whatever the item state has
// gathered by then is left as it is.
void TTermQueryYacc::Error() {
  const SSLexLexeme& lexeme = Lookahead();
  throw Exception(Format(kTermSyntaxError, {lexeme.Line(), lexeme.Offset(),
                                            std::string(lexeme.Text())}));
}

// The actions write to Stack instead of building values in the elements, so the order of
// reductions is the order in which the item state is filled. The caller must set Stack before
// parsing; otherwise the first reduction fails the assertion.
TRef<SSYaccStackElement> TTermQueryYacc::Reduce(int production, int) {
  HALYARD_ASSERT(Stack, "Terminology query parsed without its item state");
  const auto type = [this](TExpressionType value) { Stack->SetExpressionType(value); };
  switch (production) {
    case prQuery:
      QDLogger().SendMsg("Terminology query read");
      break;
    case prFirstItem:
    case prNextItem:
      // An item is reduced after its parts, so its type, concepts and negation have already been
      // set on Stack when it is added.
      Stack->AddQueryItem();
      break;
    case prSynonymOf:
      type(TExpressionType::etSynonym);
      break;
    case prTerminologyID:
      // ElementFromProduction counts from 0, so index 2 is the third symbol of the production.
      Stack->SetTerminologyID(LexemeText(ElementFromProduction(2)));
      break;
    case prWithTarget:
      type(TExpressionType::etWithTarget);
      break;
    case prChildOf:
      type(TExpressionType::etChildOf);
      break;
    case prParentOf:
      type(TExpressionType::etParentOf);
      break;
    case prHasAncestor:
      type(TExpressionType::etHasAncestor);
      break;
    case prHasDescendant:
      type(TExpressionType::etHasDescendant);
      break;
    case prTopLevelConcept:
      type(TExpressionType::etTopLevelConcept);
      break;
    case prInSubset:
      type(TExpressionType::etInSubSet);
      break;
    case prInExtension:
      type(TExpressionType::etInExtension);
      break;
    case prSearchPhrase: {
      const std::string text = LexemeText(ElementFromProduction(2));
      // Drops the first and last character, the delimiters around the phrase. A lexeme of 7
      // characters gives substr(1, 5), the 5 in the middle; one of 2 gives an empty phrase. The
      // size test keeps size() - 2 from wrapping round on a shorter lexeme.
      Stack->SetSearchString(text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string());
      type(TExpressionType::etSearchPhrase);
      break;
    }
    case prStructured:
      type(TExpressionType::etStructured);
      break;
    case prNot:
      Stack->SetNegateEntry(true);
      break;
    case prIdent:
      // Adds and does not replace, so several identifiers in one item are handed over in the order
      // they are reduced.
      Stack->AddConceptID(LexemeText(ElementFromProduction(0)));
      break;
    default:
      break;
  }
  // The new element carries no value; the parser just needs one to put on its stack for the
  // reduced symbol.
  return StackElement();
}

}  // namespace halyard
