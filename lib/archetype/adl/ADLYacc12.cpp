/*
 * Drives the ADL parse by turning grammar reductions into calls on the archetype factory. Run
 * starts the table-driven parser, which hands each reduction to Reduce, and that checks the clock
 * and passes the production number to Act. Results travel two ways: text rides on the stack
 * elements from a symbol to the production that uses it, while numbers, lists, comparators,
 * namespaces and open objects wait in the factory. Since reductions run from the innermost symbol
 * outwards, a case may rely on factory state that the cases of its own right-hand symbols have
 * just set. Errors leave as exceptions, from the lexer's syntax error, the time budget or a
 * refusal in Act.
 */
#include "archetype/adl/ADLYacc12.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "archetype/adl/ADLText.h"
#include "archetype/adl/ADLUtils.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "parsers/SSException.h"

namespace halyard::adl {

namespace {

// A symbol's element: the text a reduction gave it.
class TADLElement : public SSYaccStackElement {
 public:
  std::string Value;
  bool Recyclable() const override { return true; }
  // Empties the text before the element serves another symbol. Many cases of Act set no value, so
  // text left from an earlier symbol would show through, and a string that Take has moved from has
  // no defined content until it is cleared.
  void Clear() override {
    SSYaccStackElement::Clear();
    Value.clear();
  }
};

// Loads the table on the first call and shares it among the parsers. call_once makes this hold
// across threads, and if loading throws, the flag stays unset so that the next call tries again.
// The lexer is registered before the table is created.
SSYaccTable& ADL12Table() {
  static std::unique_ptr<SSYaccTable> table;
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterADLLexer();
    table = SSYaccTable::CreateResource("ADL12YACC");
  });
  return *table;
}

// Drops one leading plus sign, which std::from_chars does not accept; a minus sign it reads
// itself. So "+5" becomes "5" and "-5" stays as it is.
std::string_view Digits(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return text;
}

// Stands for an upper bound left open, as in "0..*"; it is the largest 32-bit signed integer, so
// the range still has an ordinary high value.
constexpr std::int32_t kMany = 2147483647;

// The date and time patterns in the order of their productions, with the match each makes alone
// and the kind of value (the bit of FInstantKinds) an interval narrowing it holds.
struct TInstantPattern {
  TcADLMatchType Type;
  const char* Name;
  int Kind;
  const char* KindName;
};
// Act finds an entry by production number less 232, so an entry added, dropped or moved must go
// with the same change in the grammar's numbering. "YYYY" stands here twice, as a date and as a
// date-time, and only the position tells them apart.
constexpr TInstantPattern kInstantPatterns[] = {
    {mtDate, "YYYYMMDD", 1, "dates"},
    {mtDate, "YYYYMM", 1, "dates"},
    {mtDate, "YYYYMMXX", 1, "dates"},
    {mtDate, "YYYY", 1, "dates"},
    {mtDateTime, "HHMMSS", 2, "times"},
    {mtDateTime, "HHMMXX", 2, "times"},
    {mtDateTime, "HH", 2, "times"},
    {mtDateTime, "YYYYMMDDHHMMSS", 4, "date-times"},
    {mtDateTime, "YYYYMMDDHHMM", 4, "date-times"},
    {mtDateTime, "YYYYMMDDHHMMXX", 4, "date-times"},
    {mtDateTime, "YYYYMMDDHH", 4, "date-times"},
    {mtDateTime, "YYYY", 4, "date-times"},
};

// A section kept as text: its lines after the keyword's own line, without the blank lines and
// blanks that end it. Written after its keyword on a line of its own, it reads back the same.
std::string SectionLines(std::string_view text) {
  // The first line is dropped only when it holds nothing but blanks. For " \n  a\n\n" the line end
  // is at 1 and so is the first character that is no blank, which leaves "  a\n\n", and the end
  // trim gives "  a" with its indent kept.
  const std::size_t firstLineEnd = text.find_first_of("\r\n");
  if (firstLineEnd != std::string_view::npos && text.find_first_not_of(" \t") == firstLineEnd) {
    text.remove_prefix(firstLineEnd);
    // A CR LF pair is one line end. Taking off the CR alone would leave the LF behind as an empty
    // first line.
    if (text.starts_with("\r\n"))
      text.remove_prefix(2);
    else
      text.remove_prefix(1);
  }
  // Text of blanks and line ends alone has no last character to keep and gives an empty string.
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return std::string(last == std::string_view::npos ? std::string_view()
                                                    : text.substr(0, last + 1));
}

}  // namespace

// Calling this early only moves the cost of loading the table forward, since the public
// constructor asks for the same table.
void RegisterADL12Parser() { ADL12Table(); }

TADL12Parser::TADL12Parser(TADLLexer& lexer, TADLFactory& factory)
    : TADL12Parser(lexer, factory, ADL12Table()) {}

TADL12Parser::TADL12Parser(TADLLexer& lexer, TADLFactory& factory, SSYaccTable& table)
    : SSYacc(&lexer.ParserLex(), table), FLexer(lexer), FFactory(factory) {
  SetMaxStackDepth(kADLMaxStackDepth);
  SetTimeBudget(kADLReadTimeBudget);
  // The flag is read when an error occurs, not here, so SetDescribeSyntaxErrors still takes effect
  // after construction. The handler always throws, so control does not go back into the parser
  // after a bad token. It holds a pointer to this parser, which must therefore stay where it was
  // made.
  OnError = [this](const SSLexLexeme& lexeme) {
    throw Exception(FDescribeSyntaxErrors ? FLexer.DescribedSyntaxError(lexeme)
                                          : FLexer.SyntaxError(lexeme));
  };
}

TADL12Parser::~TADL12Parser() = default;

void TADL12Parser::Run() {
  try {
    // A true result from Parse means failure. This message has no position, unlike the one the
    // error handler raises.
    if (Parse()) throw Exception("syntax error");
  } catch (const SSException& e) {
    // Only the depth limit set in the constructor gets its own message; any other parser exception
    // goes on with its type unchanged.
    if (e.Kind() == TSSErrorKind::ssStackOverflow) throw Exception(kStackOverflow);
    throw;
  }
}

// Gives the parser its stack elements as TADLElement. Text, Raw, Take and ValueOf cast to that
// type without a check, so an override must return the same type or one derived from it.
TRef<SSYaccStackElement> TADL12Parser::StackElement() {
  return TRef<SSYaccStackElement>(new TADLElement());
}

// A token is decoded by its kind on each call, while a reduced symbol hands back the text stored
// on its element. Decoding may change the spelling, so use Raw where the archetype's own writing
// has to survive: for "+5" this gives "5" and Raw gives "+5".
std::string TADL12Parser::Text(int index) const {
  const SSYaccStackElement* element = ElementFromProduction(index);
  const SSLexLexeme* lexeme = element->Lexeme();
  if (!lexeme) return static_cast<const TADLElement*>(element)->Value;
  const std::string_view text = lexeme->Text();
  switch (lexeme->Token()) {
    case tkSTRING:
      // The three dots come under the string token too, but carry no quotes, so they are passed on
      // without unquoting.
      return text == "..." ? std::string("...") : ADLUnquote(text);
    case tkCHARS:
      return ADLUnquote(text);
    case tkNAMESPACE:
      // Cuts the two closing characters from the token, so "local::" gives "local".
      return std::string(text.substr(0, text.size() - 2));
    case tkTERM_BINDING:
      return ADLTermBinding(text);
    case tkINVARIANT_TEXT:
      return std::string(text.substr(0, text.size() - 1));
    case tkINTEGER:
      return std::to_string(Integer(index));
    case tkREAL:
      // Kept a real: "2.0" read as "2" would be written back as an integer.
      return ADLRealToStr(Real(index));
    case tkDATE: {
      TDateTime date = 0;
      // Fields are read by position: characters 0 to 3, 5 and 6, then 8 and 9, as in "2004-05-17",
      // with the separators at 4 and 7 stepped over. The pointers are not checked against the
      // length, so the token must hold at least ten characters.
      auto part = [&](std::size_t at, std::size_t count) {
        int value = 0;
        std::from_chars(text.data() + at, text.data() + at + count, value);
        return value;
      };
      TryEncodeDate(part(0, 4), part(5, 2), part(8, 2), date);
      // The leaf reads its value back in the process's date-time format.
      return DateTimeToStr(date);
    }
    default:
      return std::string(text);
  }
}

// The symbol must be a token: a reduced symbol has no lexeme, and the pointer is used without a
// test. Real has the same precondition.
int TADL12Parser::Integer(int index) const {
  const std::string_view text = Digits(ElementFromProduction(index)->Lexeme()->Text());
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

double TADL12Parser::Real(int index) const {
  const SSLexLexeme* lexeme = ElementFromProduction(index)->Lexeme();
  const std::string_view text = Digits(lexeme->Text());
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  // A whole number may stand where a real is read, which lets cases 114 and 115 share one action
  // for both kinds of token.
  if (lexeme->Token() == tkINTEGER) return static_cast<double>(Integer(index));
  return value;
}

int TADL12Parser::OpenLowBound(TADLFactory& factory, int index) const {
  // "|>1..5|" leaves out its low bound, "|>=1..5|" keeps it; no other comparator opens a range.
  if (factory.Yacc_Comparator() == compGT) return 1;
  // The comparator is the one that cases 170 to 174 last left in the factory, so this must be
  // called while the range's own comparator is still the latest. Callers for real ranges and
  // durations ignore the result and want only the refusal below, which stops a range such as
  // "|<1..5|".
  if (factory.Yacc_Comparator() == compGE) return 0;
  throw Exception(FLexer.SyntaxError(*ElementFromProduction(index)->Lexeme()));
}

std::string TADL12Parser::Raw(int index) const {
  const SSYaccStackElement* element = ElementFromProduction(index);
  const SSLexLexeme* lexeme = element->Lexeme();
  if (!lexeme) return static_cast<const TADLElement*>(element)->Value;
  return std::string(lexeme->Text());
}

void TADL12Parser::Refuse(int index, std::string_view what) const {
  const SSLexLexeme* lexeme = ElementFromProduction(index)->Lexeme();
  throw Exception("Line " + std::to_string(lexeme ? lexeme->Line() : FLexer.LastLine()) + ": " +
                  std::string(what));
}

std::string TADL12Parser::Take(int index) {
  SSYaccStackElement* element = ElementFromProduction(index);
  // The first part of a list or path may be a token, which has no stored text to move, so its
  // value is worked out as Text does it.
  if (element->Lexeme()) return Text(index);
  // The symbol's element goes back to the pool after this reduction: its text moves on to the
  // new symbol instead of being copied, so a list or path grows by its new part alone.
  return std::move(static_cast<TADLElement*>(element)->Value);
}

std::string& TADL12Parser::ValueOf(SSYaccStackElement& element) {
  return static_cast<TADLElement&>(element).Value;
}

TRef<SSYaccStackElement> TADL12Parser::Reduce(int production, int size) {
  (void)size;
  // The clock comes before the action, so a parse that has run out of time stops without touching
  // the factory again. A class that overrides Reduce replaces this check as well, and has to call
  // CheckClock itself.
  CheckClock();
  return Act(production);
}

void TADL12Parser::CheckClock() {
  // Every reduction costs about the same, so a look at the clock every so many keeps its cost
  // out of the figures; the first reduction looks too, so a spent budget is seen at once.
  if (FReductions++ % 1024 != 0) return;
  // The steady clock does not jump when the system time is set, so a change of clock neither ends
  // a parse early nor prolongs it.
  if (std::chrono::steady_clock::now() < FDeadline) return;
  char message[160];
  // The figure shown is the budget allowed, not the time that was really spent.
  std::snprintf(message, sizeof message, kADLReadTooLong,
                static_cast<long long>(FBudget.count()));
  throw Exception(message);
}

// The deadline counts from this call, so a later call starts the time afresh. With a budget of 0
// the deadline is already reached at the first reduction, and the parse stops there.
void TADL12Parser::SetTimeBudget(std::chrono::milliseconds budget) {
  FBudget = budget;
  FDeadline = std::chrono::steady_clock::now() + budget;
}

// Case numbers and symbol indexes are those of the 1.2 grammar; a parser of another table must
// translate its number first and have its symbols in the same places. The first switch does the
// work, the second stores the written text of intervals and patterns. A case that sets no value
// gives its symbol empty text.
TRef<SSYaccStackElement> TADL12Parser::Act(int production) {
  TRef<SSYaccStackElement> result = RecycledElement();
  std::string& value = ValueOf(*result);
  TADLFactory& f = FFactory;
  // New_dADLLeaf takes no arguments, so the data and its type have to be in the factory before the
  // call.
  auto leaf = [&](std::string data, TdADLDataType type) {
    f.SetYacc_Data_String(data);
    f.SetYacc_ADLDataType(type);
    f.New_dADLLeaf();
  };
  auto match = [&](TcADLMatchType type, std::string_view text) { f.New_cADLMatchType(type, text); };
  // The bounds go through the factory and the match itself gets no text, so both must be set
  // first. Low and high are inclusive here: callers move an open end inward beforehand.
  auto intRange = [&](std::int32_t low, std::int32_t high) {
    f.SetYacc_Data_Integer_low(low);
    f.SetYacc_Data_Integer_High(high);
    match(mtIntegerRange, "");
  };
  auto realRange = [&](double low, double high) {
    f.SetYacc_Data_Extended_Low(low);
    f.SetYacc_Data_Extended_High(high);
    match(mtExtendedrange, "");
  };
  // Opens a constraint object in a fixed order: the object, its name, then a fresh reference list
  // for the codes that follow. Case 73 does the same for an object without a name.
  auto head = [&](std::string_view name, TcADLNodeType type) {
    f.New_cADLParseObject();
    f.New_cADLNodeName(name, type);
    f.New_ReferenceList();
  };
  // Clears the list type, so that "ordered" or "unique" from an earlier cardinality does not carry
  // over to one that names none, and tells the factory which kind of interval comes next.
  auto occurrencesHead = [&](TcADLExpectedOccurences expected) {
    f.SetYacc_ListType(0);
    f.SetcADLOccurencesExpected(expected);
  };
  switch (production) {
    case 1:  // archetype_file
      f.CurrentArchetype()->SetOntology(f.Retrieve_dADLObject());
      break;
    case 2:
      f.NewArchetype(Text(2));
      // The fields were gathered by case 4 and could not be stored until NewArchetype had run. A
      // moved-from vector has no defined content, so it is cleared to be surely empty.
      f.CurrentArchetype()->SetHeaderFields(std::move(FHeaderFields));
      FHeaderFields.clear();
      break;
    case 4: {  // "(adl_version=1.4; uid=…; controlled)"
      std::string version;
      ReadADLHeaderFields(Text(0), version, FHeaderFields);
      // A header without a version leaves the factory's version as it was.
      if (!version.empty()) f.SetADL_Version(version);
      break;
    }
    case 6:
      f.CurrentArchetype()->SetParent_Archetype_ID(Text(1));
      // The keyword's spelling is kept apart from letter case, so "SPECIALIZE" is stored as
      // "specialize" and not turned into the form with an "s".
      f.CurrentArchetype()->SetSpecialiseKeyword(LowerCase(Raw(0)));
      break;
    case 7:
      f.CurrentArchetype()->SetConceptID(f.RetrieveReferenceList());
      break;
    case 8:
      f.New_ReferenceList();
      break;
    case 10:
      f.CurrentArchetype()->SetDescription(f.Retrieve_dADLObject());
      break;
    case 13:
    case 14:
    case 19:  // an ontology section, even an empty one, is an object
      f.New_dADLObject();
      break;
    case 11:
      f.CurrentArchetype()->SetLanguage(f.Retrieve_dADLObject());
      break;
    case 15:
      f.CurrentArchetype()->SetDefinition(f.Retrieve_cADLObject());
      break;
    case 16:
      f.New_cADLObject();
      break;
    case 20:  // code_ref: its text is its last code
    case 177:  // the first bracket of a reference-list value
      // For "[local::at0001]" case 23 has put "local" in the factory and case 25 has added the
      // code, so the list gets its namespace only now and the symbol's text is "at0001".
      f.CurrentReferenceList()->SetNameSpace(f.Yacc_Namespace());
      value = Text(2);
      break;
    case 21:
      // A bracket without a namespace must clear the last one, or it would inherit the namespace
      // of an earlier bracket.
      f.SetYacc_Namespace("");
      break;
    case 23:
      f.SetYacc_Namespace(Text(0));
      value = Text(0);
      break;
    case 25:
      f.CurrentReferenceList()->Add(Text(0));
      value = Text(0);
      break;
    case 26:
      // In ADL 1.4 a ";" in a code list starts the code the constraint assumes; ADL 1.2 also
      // parts codes with it.
      if (Text(1) == ";" && f.CurrentArchetype()->Version() == "1.4")
        f.CurrentReferenceList()->SetAssumedCode(Text(2));
      else
        f.CurrentReferenceList()->Add(Text(2));
      value = Text(2);
      break;
    case 27:
      // Case 26 compares this text to tell which separator stood between two codes.
      value = ",";
      break;
    case 28:
      value = ";";
      break;
    case 29:
    case 30:
      f.Retrieve_dADLStatement();
      break;
    case 33:
    case 36:
      leaf(Text(3), production == 33 ? adlString : adlTermBinding);
      break;
    case 34:
      leaf(Text(3), adlInteger);
      break;
    case 35:
      leaf(Text(3), adlExtended);
      break;
    case 37:
      // An object value makes no leaf; only its data type is noted.
      f.SetYacc_ADLDataType(adlObject);
      break;
    case 38:
      leaf(Text(3), adlDateTime);
      break;
    case 39:
      leaf("", adlString);
      break;
    case 40:
      leaf(Text(3), adlStringList);
      break;
    case 41:
      leaf(Text(0), adlQuery);
      break;
    case 42:
      leaf(Text(4), adlMatch);
      break;
    case 43:
      value = Text(0) + ".." + Text(2);
      break;
    case 44: case 45: case 46: case 47: case 48:
      value = Text(0) + Text(1);
      break;
    case 53:
    case 54:
    case 52:
      value = Text(0);
      break;
    case 49:
      // The "<" is a symbol of its own at index 2, which moves the high bound to index 3. In case
      // 51 the leading ">" moves it once more, to 4, so ">1..<5" is put together from indexes 1
      // and 4.
      value = Text(0) + "..<" + Text(3);
      break;
    case 50:
      value = ">" + Text(1) + ".." + Text(3);
      break;
    case 51:
      value = ">" + Text(1) + "..<" + Text(4);
      break;
    case 55:
    case 57:
      f.New_dADLNodeName(Text(0), Text(2), production == 55 ? dNodeStringList : dNodeIntegerList);
      value = Text(0);
      break;
    case 56:
      f.New_dADLNodeName(Text(0), Text(2), dNodeExtended);
      value = Text(0);
      break;
    case 58:
      f.New_dADLNodeName(Text(0), Text(2), dNodeIdentifier);
      value = Text(0);
      break;
    case 59:
      f.New_dADLNodeName(Text(0), "", dNodePlain);
      value = Text(0);
      break;
    case 60:
      // A keyed entry takes its attribute from the statement around it.
      if (!f.Inside_dADLStatement())
        throw Exception(FLexer.SyntaxError(*ElementFromProduction(0)->Lexeme()));
      // The key as written, quotes and all: the node name unquotes it once, so a key with
      // outer spaces or quotes inside reads back as it was written.
      f.New_dADLNodeNameIndexed(ElementFromProduction(1)->Lexeme()->Text(), dNodePlain);
      // A name's text is its attribute, as for "name(key)": a keyed name alone holds it.
      value = f.Current_dADLAttribute();
      break;
    case 61:
      value = Text(0);
      // The list is kept twice, as text for the enclosing production and as numbers in the
      // factory. "1, 2" gives the text "1,2", without the blank.
      f.Yacc_Add_Integer_To_List(Integer(0));
      break;
    case 62:
      value = Take(0);
      value += ",";
      value += Text(2);
      f.Yacc_Add_Integer_To_List(Integer(2));
      break;
    case 63:
      value = Text(0);
      f.Yacc_Add_String_To_List(Text(0));
      break;
    case 64:
      value = Take(0);
      value += ",";
      value += Text(2);
      f.Yacc_Add_String_To_List(Text(2));
      break;
    case 65:
    case 66:
      f.Retrieve_cADLStatement();
      break;
    case 68:
    case 221:
      // The path must be in the factory before the match and the node are made, and ClearVariables
      // comes last because it would otherwise wipe what they need.
      f.SetNodeReferencePath(Text(3));
      f.New_cADLMatchType(mtUseNode, "");
      f.New_cADLNodeName(Text(1), cADLUse_Node);
      f.ClearVariables();
      break;
    case 72:
      // Resetting this keeps a later assertion without a keyword from joining an include or
      // exclude that stood before this statement.
      FLastAssertion = cADLDefined;
      head(Text(0), cADLDefined);
      break;
    case 73:
      FLastAssertion = cADLDefined;
      f.New_cADLParseObject();
      f.New_ReferenceList();
      break;
    case 74:
      FLastAssertion = cADLDefined;
      head(Text(1), cADLUse_ARchetype);
      break;
    case 75:
    case 76:
    case 77:
      FLastAssertion = production == 75   ? cADLDefined
                       : production == 76 ? cADLInclude_Archetype
                                          : cADLExclude_Archetype;
      head(Text(1), production == 75   ? cADLAllow_Archetype
                    : production == 76 ? cADLInclude_Archetype
                                       : cADLExclude_Archetype);
      f.ClearVariables();
      break;
    case 82:
      f.ClearVariables();
      break;
    case 78:
    case 79:
      FLastAssertion = production == 78 ? cADLInclude_Archetype : cADLExclude_Archetype;
      head(Text(1), FLastAssertion);
      f.ClearVariables();
      break;
    case 218:  // a further assertion of the include or exclude before it
      // Both tests are needed. FLastAssertion outlives the slot it was set in, so InsideSlot has
      // to confirm that the slot is still open, while the first test catches a slot in which no
      // include or exclude has come yet.
      if (FLastAssertion == cADLDefined || !f.InsideSlot())
        Refuse(0, "the slot assertion \"" + Text(0) +
                      "\" stands after no include or exclude of its own");
      head(Text(0), FLastAssertion);
      f.MarkSharedKeyword();
      f.ClearVariables();
      break;
    case 80:
    case 81:
      value = Take(0);
      value += "/";
      value += Text(2);
      break;
    // A path's text as written, each node followed by "/".
    case 85:
    case 222:
      f.New_cADLNodeReference(Text(0), Text(2));
      value = Text(0) + "[" + Text(2) + "]/";
      break;
    case 86:
    case 223:
      // An absolute path has no written root node, so the root is added as "/" with the code
      // "at0000" before the first step. "/items[at0001]" thus gives two nodes, but the text
      // "/items[at0001]/".
      f.New_cADLNodeReference("/", "at0000");
      f.Add_cADLNodeReferenceItem(Text(1), Text(3));
      value = "/" + Text(1) + "[" + Text(3) + "]/";
      break;
    case 87:
    case 224:
      f.Add_cADLNodeReferenceItem(Text(1), Text(3));
      // The text so far already ends in "/", so a step is appended without a separator:
      // "/a[at0001]/" and "b[at0002]" make "/a[at0001]/b[at0002]/".
      value = Take(0);
      value += Text(1) + "[" + Text(3) + "]/";
      break;
    case 88:
      value = Text(0);
      break;
    case 89:
      value = "/";
      break;
    case 91:
      f.SetOccurrencesReadAs(false, "occurrences", Text(2));
      break;
    case 94:
      f.SetOccurrencesReadAs(true, "cardinality", Text(2));
      break;
    case 180:
      f.SetOccurrencesReadAs(false, "existence", Text(2));
      break;
    case 92:
      occurrencesHead(cADLOccurences);
      break;
    case 95:
      occurrencesHead(cADLCardinality);
      break;
    // Occurrences keep their text as written, list types included.
    case 96:
      f.New_cADLOccurrences(otFixed, Integer(0), 0);
      value = Raw(0);
      break;
    case 97:
      // The integer is added here because no list production has run for it; the list of case 98
      // already had its integers added by cases 166 and 167.
      f.Yacc_Add_Integer_To_List(Integer(0));
      f.New_cADLOccurrences(otList, 0, 0);
      value = Raw(0) + Text(1);
      break;
    case 98:
      f.New_cADLOccurrences(otList, 0, 0);
      value = Take(0);
      value += Text(1);
      break;
    case 99:
      f.New_cADLOccurrences(otRange, Integer(0), Integer(2));
      value = Raw(0) + ".." + Raw(2) + Text(3);
      break;
    case 100:
      f.New_cADLOccurrences(otRange, Integer(0), kMany);
      value = Raw(0) + "..*" + Text(3);
      break;
    case 101:
      f.New_cADLOccurrences(otRange, 0, kMany);
      value = "*" + Text(1);
      break;
    case 103:
      value = Text(0);
      break;
    case 104:
      // Cases 104 to 108 are reduced before the occurrences they belong to, so the type is set
      // when New_cADLOccurrences runs. The text opens with "; " so that it can be appended
      // directly: case 100 with case 108 gives "0..*; ordered; unique".
      f.SetYacc_ListType(ltUnordered);
      value = "; unordered";
      break;
    case 105:
      f.SetYacc_ListType(ltUnique);
      value = "; unique";
      break;
    case 106:
      f.SetYacc_ListType(ltUnordered | ltUnique);
      value = "; unordered; unique";
      break;
    case 107:
      f.SetYacc_ListType(ltOrdered);
      value = "; ordered";
      break;
    case 108:
      f.SetYacc_ListType(ltUnique | ltOrdered);
      value = "; ordered; unique";
      break;
    case 110:
      f.New_cADLInvariant(Text(1));
      break;
    case 113:
      match(mtOrdinalChoice, "TBA");
      break;
    case 114:
    case 115:
      // The single bound travels as the low value whatever the comparator, which case 170 to 174
      // has already stored: "|<=5|" sets a low of 5 with compLE.
      f.SetYacc_Data_Extended_Low(Real(2));
      match(mtNumericalComparator, "");
      break;
    case 116:
      match(mtQuantity, "");
      break;
    case 117:
      // A single number is a range whose ends are equal, so 5 is stored as 5 to 5.
      intRange(Integer(0), Integer(0));
      break;
    case 118:
      intRange(Integer(1), Integer(1));
      break;
    case 119:
      match(mtIntegerList, "");
      break;
    case 120:
      intRange(Integer(0), Integer(2));
      break;
    case 121:
      intRange(Integer(0), kMany);
      break;
    case 122:
      intRange(Integer(1), Integer(3));
      break;
    case 123:
      intRange(Integer(1), kMany);
      break;
    case 124:
      match(mtStringlist, Text(0));
      break;
    case 126:
      realRange(Real(0), Real(0));
      break;
    case 127:
      match(mtExtendedList, "");
      break;
    case 128:
      realRange(Real(1), Real(3));
      break;
    case 129:
      match(mtAny, "*");
      break;
    case 130:
      match(mtRegex, Text(0));
      break;
    case 131:
      match(mtBoolean, "TRUE");
      break;
    case 132:
      match(mtBoolean, "FALSE");
      break;
    case 133:
      match(mtBoolean, "TRUE, FALSE");
      break;
    case 134:
      match(mtCharacter, Text(0));
      break;
    // These twelve cases follow the order of kInstantPatterns. They are the patterns standing
    // alone; case 231 makes the same matches when an interval narrows the pattern.
    case 135: match(mtDate, "YYYYMMDD"); break;
    case 136: match(mtDate, "YYYYMM"); break;
    case 137: match(mtDate, "YYYYMMXX"); break;
    case 138: match(mtDate, "YYYY"); break;
    case 139: match(mtDateTime, "HHMMSS"); break;
    case 140: match(mtDateTime, "HHMMXX"); break;
    case 141: match(mtDateTime, "HH"); break;
    case 142: match(mtDateTime, "YYYYMMDDHHMMSS"); break;
    case 143: match(mtDateTime, "YYYYMMDDHHMM"); break;
    case 144: match(mtDateTime, "YYYYMMDDHHMMXX"); break;
    case 145: match(mtDateTime, "YYYYMMDDHH"); break;
    case 146: match(mtDateTime, "YYYY"); break;
    case 147:
      match(mtDuration, Text(1));
      break;
    case 148:
      match(mtDuration, Text(0));
      break;
    case 149:
      match(mtReferenceSection, Text(1));
      break;
    case 160:
      f.New_ReferenceList();
      break;
    case 163:
      f.New_dADLObject();
      break;
    case 164:
      // The first choice starts the list: objects read before it leave their lists behind.
      f.ClearYacc_Lists();
      f.Yacc_Add_Ordinal_Choice(Integer(0), Text(3), Text(4));
      break;
    case 165:
      // The earlier list and the comma take indexes 0 and 1, so each index is two higher than in
      // case 164. The list is not cleared here, which would lose the choices already read.
      f.Yacc_Add_Ordinal_Choice(Integer(2), Text(5), Text(6));
      break;
    case 166:
      f.Yacc_Add_Integer_To_List(Integer(0));
      f.Yacc_Add_Integer_To_List(Integer(2));
      value = Raw(0) + ", " + Raw(2);
      break;
    case 167:
      f.Yacc_Add_Integer_To_List(Integer(2));
      value = Take(0);
      value += ", ";
      value += Raw(2);
      break;
    case 168:
      f.Yacc_Add_Extended_To_List(Real(0));
      f.Yacc_Add_Extended_To_List(Real(2));
      break;
    case 169:
      f.Yacc_Add_Extended_To_List(Real(2));
      break;
    // The comparator is stored as a value for the range and comparison cases, and as text because
    // the written form is joined from the symbols' texts.
    case 170: f.SetYacc_Comparator(compGE); value = ">="; break;
    case 171: f.SetYacc_Comparator(compGT); value = ">"; break;
    case 172: f.SetYacc_Comparator(compLE); value = "<="; break;
    case 173: f.SetYacc_Comparator(compLT); value = "<"; break;
    case 174: f.SetYacc_Comparator(compNOTEQUAL); value = "<>"; break;
    case 175:  // a reference list, the last code of each bracket
      leaf(Text(3), adlReferenceList);
      break;
    case 178:
      value = Take(0);
      value += ",";
      value += Text(2);
      break;
    case 150:  // a domain type's constraint in dADL form ("C_DV_QUANTITY <…>")
      match(mtQuantity, Text(0));
      break;
    case 151:
      match(mtDuration, "|" + Text(1) + "|");
      break;
    // Integer ranges with an open end hold the nearest whole number inside.
    case 152:
      // "|1..<5|" is stored as 1 to 4.
      intRange(Integer(1), Integer(4) - 1);
      break;
    case 153:
      intRange(Integer(2) + OpenLowBound(f, 2), Integer(4));
      break;
    case 154:
      // Both ends may move: "|>1..<5|" becomes 2 to 4, while "|>=1..<5|" becomes 1 to 4.
      intRange(Integer(2) + OpenLowBound(f, 2), Integer(5) - 1);
      break;
    case 155:
      // A real has no nearest neighbour to step to, so the bounds are stored as they stand, and
      // the written form saved at the end of Act is what shows that an end is open.
      realRange(Real(1), Real(4));
      break;
    case 156:
      OpenLowBound(f, 2);
      realRange(Real(2), Real(4));
      break;
    case 157:
      OpenLowBound(f, 2);
      realRange(Real(2), Real(5));
      break;
    case 158:
    case 159:
      realRange(Real(1), Real(3));
      break;
    case 176:  // a URI value: kept as written, like a term binding
      leaf(Text(3), adlTermBinding);
      break;
    case 179:  // the first bracket opens the value's one reference list
      f.New_ReferenceList();
      f.SetYacc_Namespace("");
      break;
    case 181:
      // Existence is read with the same expected kind as occurrences; the word that case 180
      // passes tells them apart.
      occurrencesHead(cADLOccurences);
      break;
    case 182:
      realRange(Real(1), Real(1));
      break;
    case 185:  // the revision history's dADL, kept as written
      f.CurrentArchetype()->SetRevisionHistory(
          SectionLines(ElementFromProduction(1)->Lexeme()->Text()));
      break;
    // A duration as written: a pattern with a range, comparison bounds, an open upper bound.
    case 186:
      match(mtDuration, Raw(0) + "/|" + Raw(3) + "|");
      break;
    case 187:
      match(mtDuration, Raw(0) + "/|" + Text(3) + "|");
      break;
    case 188:
      match(mtDuration, "|" + Text(1) + "|");
      break;
    case 189:
    case 191:
      // Only case 191 opens a range, so only there must the comparator be ">" or ">="; case 189
      // takes the others too.
      if (production == 191) OpenLowBound(f, 1);
      value = Text(0) + Raw(1);
      break;
    case 190:
      value = Raw(0) + "..<" + Raw(3);
      break;
    case 192:
      OpenLowBound(f, 1);
      value = Text(0) + Raw(1) + "..<" + Raw(4);
      break;
    // Dates, times and date-times between bars, kept as written; the kinds must agree.
    case 193: {
      // Takes the bits gathered by the interval's bounds and resets them for the next interval.
      // Exactly one bit may be set: a date bound gives 1 and a time bound 2, so a mixture of the
      // two gives 3 and is refused.
      const int kinds = std::exchange(FInstantKinds, 0);
      if (kinds != 1 && kinds != 2 && kinds != 4)
        Refuse(0, "an interval of |" + Text(1) + "| mixes dates, times and date-times");
      f.SetYacc_Pattern("|" + Text(1) + "|");
      if (kinds == 1)
        match(mtDate, "YYYYMMDD");
      else
        match(mtDateTime, kinds == 2 ? "HHMMSS" : "YYYYMMDDHHMMSS");
      break;
    }
    case 194:
      value = Text(0) + ".." + Text(2);
      break;
    case 195:
      value = Text(0) + Text(1);
      break;
    case 196:
      value = Text(0) + "..<" + Text(3);
      break;
    case 197:
      OpenLowBound(f, 2);
      value = Text(0) + Text(1) + ".." + Text(3);
      break;
    case 198:
      OpenLowBound(f, 2);
      value = Text(0) + Text(1) + "..<" + Text(4);
      break;
    case 199:
      value = Text(0);
      break;
    case 200:
    case 201:
    case 202:
      // Case 200 sets bit value 1, case 201 sets 2 and case 202 sets 4, the same values that Kind
      // has in kInstantPatterns. Two bounds of one kind leave a single bit.
      FInstantKinds |= 1 << (production - 200);
      value = Raw(0);
      break;
    // An assumed value, as written.
    case 203:
      if (!f.SetMatchAssumedValue(Text(4)))
        Refuse(3, "the assumed value " + Text(4) +
                      " follows no primitive or ordinal constraint; it stands after one only");
      break;
    case 204: case 205: case 206: case 209: case 210: case 211:
      value = Raw(0);
      break;
    case 207:
      value = "|" + Raw(1) + "|";
      break;
    case 208:
      value = "[" + f.RetrieveReferenceList()->asString() + "]";
      break;
    case 212:
      // Drops the bits set so far, so that the next interval is judged by its own bounds alone.
      FInstantKinds = 0;
      value = Text(0);
      break;
    // An ordinal list after the objects of its attribute, a quantity block beside them.
    case 216:
      match(mtOrdinalChoice, "TBA");
      f.MoveMatchToUnnamedObject();
      break;
    case 227:  // an object among the alternatives, placed as every statement is
      f.Retrieve_cADLStatement();
      break;
    case 226:
      if (!f.InsideSlot())
        Refuse(1, "empty braces stand after a slot only; any other constraint says what it "
                  "allows, \"{*}\" for anything");
      match(mtAny, "*");
      // Open as "{*}", written back with its braces empty.
      f.SetMatchWrittenForm(" ");
      break;
    case 231: {
      // The pattern's case, 232 to 243, ran first, noting its index and clearing the bits; the
      // bounds then set them. Comparing with the pattern's single bit refuses another kind as well
      // as a mixture: a date pattern wants 1, so 2 and 3 both fail.
      const int kinds = std::exchange(FInstantKinds, 0);
      const TInstantPattern& pattern = kInstantPatterns[FInstantPattern];
      if (kinds != pattern.Kind)
        Refuse(1, "the pattern " + Raw(0) + " is narrowed by |" + Text(3) + "|, which holds " +
                      "other than " + pattern.KindName);
      f.SetYacc_Pattern(Raw(0) + "/|" + Text(3) + "|");
      match(pattern.Type, pattern.Name);
      break;
    }
    case 232: case 233: case 234: case 235: case 236: case 237: case 238: case 239: case 240:
    case 241: case 242: case 243:
      FInstantPattern = production - 232;
      FInstantKinds = 0;
      value = Raw(0);
      break;
    case 244:
      value = Raw(0) + "..";
      break;
    case 217:
      match(mtQuantity, Text(0));
      f.MoveMatchToUnnamedObject();
      break;
    case 219:
    case 220:
      // The index shift of two is that of cases 164 and 165: production 220 has an earlier list
      // and a comma in front. Refuse always throws, so control never reaches the default below.
      Refuse(production == 219 ? 0 : 2,
             "the ordinal " + Raw(production == 219 ? 0 : 2) + "|[" + Text(production == 219 ? 3 : 5) +
                 "::" + Text(production == 219 ? 4 : 6) +
                 "] has a real value; ordinals of ADL 1.4 are whole numbers, a real-valued scale "
                 "is not read");
    default:
      break;
  }
  // The text of an interval or comparison, kept for the archetype's own dialect to write back.
  switch (production) {
    case 114: case 115: case 118: case 120: case 121: case 122: case 123: case 126: case 128:
    case 152: case 153: case 154: case 155: case 156: case 157: case 158: case 159: case 182:
    case 135: case 136: case 137: case 138: case 139: case 140: case 141: case 142: case 143:
    case 144: case 145: case 146: case 131: case 132: case 133: {
      // The size of each production; a date or time pattern is one token.
      static constexpr std::pair<int, int> kSizes[] = {{131, 1}, {132, 1}, {133, 3},
          {135, 1}, {136, 1}, {137, 1}, {138, 1},
          {139, 1}, {140, 1}, {141, 1}, {142, 1}, {143, 1}, {144, 1}, {145, 1}, {146, 1},
          {114, 4}, {115, 4}, {118, 3}, {120, 3}, {121, 3}, {122, 5}, {123, 5}, {126, 1},
          {128, 5}, {152, 6}, {153, 6}, {154, 7}, {155, 6}, {156, 6}, {157, 7}, {158, 5},
          {159, 5}, {182, 3}};
      int size = 0;
      for (const auto& [number, count] : kSizes)
        if (number == production) size = count;
      std::string text;
      // Joins the symbols as written but without the blanks between them. "|>1 .. <5|" of case 154
      // is saved as "|>1..<5|", though the range itself was stored as 2 to 4. This comes after the
      // first switch because the match must exist before its written form is set.
      for (int i = 0; i < size; ++i) text += Raw(i);
      f.SetMatchWrittenForm(text);
      break;
    }
    default:
      break;
  }
  return result;
}

}  // namespace halyard::adl
