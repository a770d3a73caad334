#include "archetype/adl/ADLYacc11.h"

#include <iterator>
#include <memory>
#include <mutex>

#include "parsers/SSTables.h"

namespace halyard {
void RegisterADL11Grammar();
}

namespace halyard::adl {

namespace {

SSYaccTable& ADL11Table() {
  static std::unique_ptr<SSYaccTable> table;
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterADLLexer();
    RegisterADL11Grammar();
    table = SSYaccTable::CreateResource("ADL11YACC");
  });
  return *table;
}

// For each 1.1 production, the 1.2 production with the same symbols in the same places and the
// same actions; 0 where the 1.1 production acts on its own.
constexpr int kSame12[] = {
    0,                                                     // 0: the start, never reduced
    1,   2,   3,   4,   5,   6,   7,   8,   9,   0,         // 1-10
    13,  15,  0,   17,  18,  19,  20,  21,  22,  23,       // 11-20
    24,  25,  26,  29,  30,  31,  32,  33,  34,  35,       // 21-30
    36,  37,  38,  39,  40,  41,  175, 177, 178, 179,      // 31-40
    55,  56,  57,  58,  59,  61,  62,  63,  64,  65,       // 41-50
    66,  67,  0,   69,  72,  73,  74,  82,  83,  84,       // 51-60
    85,  87,  90,  91,  92,  93,  94,  95,  96,  97,       // 61-70
    98,  99,  100,  101,  102,  103,  104,  105, 106, 107,      // 71-80
    108, 109, 110, 111, 112, 113, 114, 115, 117, 119,      // 81-90
    120, 121, 122, 123, 124, 125, 126, 127, 128, 129,      // 91-100
    130, 131, 132, 133, 134, 0,   0,   0,   0,   0,        // 101-110
    0,   0,   0,   0,   0,   0,   0,   147, 148, 149,      // 111-120
    160, 164, 165, 166, 167, 168, 169, 170, 171, 172,      // 121-130
    173, 174,                                              // 131-132
};

// The 1.1 names of the date and time patterns, productions 106 to 117 in the lexer's order.
// Some names stand for two patterns, so the match keeps the pattern for writing ADL.
struct TPatternMatch {
  TcADLMatchType Type;
  const char* Name;
  const char* Pattern;
};
constexpr TPatternMatch kPatterns[] = {
    {mtDate, "FULL", "yyyy-mm-dd"},
    {mtDate, "MONTH", "yyyy-mm-??"},
    {mtDate, "NODAY", "yyyy-?\?-xx"},
    {mtDate, "YEAR", "yyyy-?\?-??"},
    {mtDateTime, "TIME", "hh:mm:ss"},
    {mtDateTime, "NOSEC", "hh:mm:xx"},
    {mtDateTime, "HOUR", "hh:??:??"},
    {mtDateTime, "FULL", "yyyy-mm-dd hh:mm:ss"},
    {mtDateTime, "MIN", "yyyy-mm-dd hh:mm:??"},
    {mtDateTime, "NOSEC", "yyyy-mm-dd hh:mm:xx"},
    {mtDateTime, "HOUR", "yyyy-mm-dd hh:??:xx"},
    {mtDateTime, "YEAR", "yyyy-?\?-?? ??:??:??"},
};
constexpr int kFirstPattern = 106;

}  // namespace

void RegisterADL11Parser() { ADL11Table(); }

TADL11Parser::TADL11Parser(TADLLexer& lexer, TADLFactory& factory)
    : TADL12Parser(lexer, factory, ADL11Table()) {}

TRef<SSYaccStackElement> TADL11Parser::Reduce(int production, int size) {
  (void)size;
  CheckClock();
  if (production > 0 && production < static_cast<int>(std::size(kSame12)) && kSame12[production])
    return Act(kSame12[production]);
  TADLFactory& f = Factory();
  TRef<SSYaccStackElement> result = RecycledElement();
  switch (production) {
    case 13:  // definition: the description read so far (an empty one without) is the archetype's
      f.Current_dADLObject();
      f.CurrentArchetype()->SetDescription(f.Retrieve_dADLObject());
      f.New_cADLObject();
      break;
    case 53:  // use_node path: a 1.1 path names no type
      f.New_cADLMatchType(mtUseNode, "");
      f.New_cADLNodeName("USE_NODE", cADLUse_Node);
      f.ClearVariables();
      break;
    default:
      if (production >= kFirstPattern &&
          production < kFirstPattern + static_cast<int>(std::size(kPatterns))) {
        const TPatternMatch& pattern = kPatterns[production - kFirstPattern];
        f.SetYacc_Pattern(pattern.Pattern);
        f.New_cADLMatchType(pattern.Type, pattern.Name);
      }
      // 10: the description stays the object under construction until the definition.
      break;
  }
  return result;
}

}  // namespace halyard::adl
