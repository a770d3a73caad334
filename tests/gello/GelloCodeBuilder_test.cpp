// The GELLO code builder: constants as one literal, let blocks and their names, calls linked by
// back-patching, tail calls only in tail position, the listing with its source positions, and
// the trees it refuses.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "GelloProgramSupport.h"
#include "core/Exception.h"
#include "gello/GelloVMInstructions.h"
#include "ocl/ebOCLString.h"
#include "ocl/ebOCLTuple.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RttiSupport.h"

namespace halyard {
namespace {

using namespace gellotest;

using GelloCodeBuilder = GelloRegistryTest;

// The listing without the source-position lines.
std::vector<std::string> Instructions(IGelloVMExecutable& executable) {
  std::vector<std::string> out;
  for (const std::string& line : Listing(executable))
    if (line.empty() || line[0] != '[') out.push_back(line);
  return out;
}

template <class TInstruction>
std::vector<const TInstruction*> InstructionsOf(IGelloVMExecutable& executable) {
  std::vector<const TInstruction*> out;
  const TVMExecutableCode& code = executable.Getcode();
  for (std::int32_t i = 0; i < executable.Getcode_pc(); ++i)
    if (auto* found = dynamic_cast<const TInstruction*>(code[static_cast<std::size_t>(i)].get()))
      out.push_back(found);
  return out;
}

TEST_F(GelloCodeBuilder, ConstantsBecomeOneLiteral) {
  // A string literal: one LITERAL holding a GELLO string.
  TRef<TGelloVMExecutable> text = BuildExecutable(CompileProgram("'abc'"));
  EXPECT_EQ(Instructions(*text),
            (std::vector<std::string>{"   0 : ENTER 0", "   1 : LITERAL 'abc'", "   2 : EXIT 1"}));
  auto literals = InstructionsOf<T_LITERAL>(*text);
  ASSERT_EQ(literals.size(), 1u);
  EXPECT_TRUE(Supports<IOCLString>(literals[0]->Fval));
  EXPECT_EQ(Describe(literals[0]->Fval), "String abc");

  // A collection literal and a conditional whose parts are all constant.
  EXPECT_EQ(InstructionsOf<T_LITERAL>(*BuildExecutable(CompileProgram("Sequence{1, 2, 3}"))).size(),
            1u);
  EXPECT_EQ(Instructions(*BuildExecutable(CompileProgram("if false then 1 else 2 endif"))),
            (std::vector<std::string>{"   0 : ENTER 0", "   1 : LITERAL 2", "   2 : EXIT 1"}));

  // A tuple whose members are all constant.
  auto tupleClass = MakeRef<TRTTIClass>("Tuple(a,b)", SystemClass(&TOCLSystemClasses::Tuple));
  tupleClass->SetIsTuple(true);
  tupleClass->AddMember(MakeRef<TRTTIProperty>("a", IntegerClass()));
  tupleClass->AddMember(MakeRef<TRTTIProperty>("b", StringClass()));
  TRef<IRTTIProperty> a = Let("a", Int(7));
  TRef<IRTTIProperty> b = Let("b", Str("x"));
  TRef<IRTTIValue> tuple = MakeRef<TRTTITupleValue>(tupleClass, nullptr, ListOf({a, b}));
  TRef<TGelloVMExecutable> tupleCode = BuildExecutable(WithMainBlock(Block({}, tuple)));
  literals = InstructionsOf<T_LITERAL>(*tupleCode);
  ASSERT_EQ(literals.size(), 1u);
  EXPECT_EQ(Instructions(*tupleCode).size(), 3u);
  ASSERT_TRUE(literals[0]->Fval);
  EXPECT_EQ(Describe(TRef<IOCLAny>(Supports<IOCLAny>(literals[0]->Fval->GetPropertyByName("a")))),
            "Integer 7");
  EXPECT_EQ(Describe(TRef<IOCLAny>(Supports<IOCLAny>(literals[0]->Fval->GetPropertyByName("b")))),
            "String x");
}

TEST_F(GelloCodeBuilder, CollectionsAndTuplesThatAreNotConstantAreConstructed) {
  TRef<IRTTIClass> integer = IntegerClass();
  TRef<IRTTIValue> collection = MakeRef<TRTTICollectionValue>(
      SystemClass(&TOCLSystemClasses::SequenceInteger), ListOf({Name("Self", integer), Int(1)}));
  std::vector<std::string> lines =
      Instructions(*BuildExecutable(WithMainBlock(Block({}, collection))));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1].substr(0, 36), "   1 : CONSTRUCTOR Sequence(Integer)");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
            (std::vector<std::string>{"   2 : LDL -2", "   3 : ADD_ELEMENT", "   4 : LITERAL 1",
                                      "   5 : ADD_ELEMENT", "   6 : EXIT 1"}));

  // A tuple: its class's properties set one by one; members the class lacks are left out.
  auto tupleClass = MakeRef<TRTTIClass>("Tuple(a)", SystemClass(&TOCLSystemClasses::Tuple));
  tupleClass->SetIsTuple(true);
  tupleClass->AddMember(MakeRef<TRTTIProperty>("a", integer));
  TRef<IRTTIValue> tuple = MakeRef<TRTTITupleValue>(
      tupleClass, nullptr,
      ListOf({Let("a", Name("Self", integer)), Let("b", Name("Self", integer))}));
  lines = Instructions(*BuildExecutable(WithMainBlock(Block({}, tuple))));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1].substr(0, 27), "   1 : CONSTRUCTOR Tuple(a)");
  EXPECT_EQ(lines[3], "   3 : PROPERTY_SET a");
}

TEST_F(GelloCodeBuilder, NestedLetBlocksNameTheirVariablesByScope) {
  // let x = Self + 1 in (let y = x + 1 in y) + (let z = 2 * x in z): the outer block is the main
  // block (scope 0), the nested ones are compiled as scopes 1 and 2.
  TRef<IRTTIClass> integer = IntegerClass();
  TRef<IRTTIProperty> x = Let("x", Op("+", Name("Self", integer), Int(1)));
  TRef<IRTTIProperty> y = Let("y", Op("+", Name("x", integer), Int(1)));
  TRef<IRTTIProperty> z = Let("z", Op("*", Name("x", integer), Int(2)));
  TRef<IRTTIValue> inner = Op("+", Block({y}, Name("y", integer)), Block({z}, Name("z", integer)));
  TProgram program = WithMainBlock(Block({x}, inner));
  TRef<TGelloVMExecutable> code = BuildExecutable(program);
  std::vector<std::string> names;
  for (const T_LOCALVAR* local : InstructionsOf<T_LOCALVAR>(*code)) names.push_back(local->FName);
  EXPECT_EQ(names, (std::vector<std::string>{"x", "$SCOPE1.y", "$SCOPE2.z"}));
  // Sibling blocks reuse frame slots: x at 1, y and z both at 2.
  std::vector<std::int32_t> slots;
  for (const T_STL* store : InstructionsOf<T_STL>(*code)) slots.push_back(store->FIndex);
  EXPECT_EQ(slots, (std::vector<std::int32_t>{1, 2, 2}));
  EXPECT_EQ(Instructions(*code)[0], "   0 : ENTER 2");
  ASSERT_FALSE(code->Methods().empty());
  EXPECT_EQ(code->Methods()[0]->method->GetName(), "$MAINBLOCK$");
  EXPECT_EQ(code->Methods()[0]->locals.size(), 4u);  // Self, x, y, z

  TRef<IOCLAny> three = TRef<IOCLAny>(MakeRef<TOCLInteger>(3).get());
  EXPECT_EQ(RunProgram(program, three), "Integer 13");  // (4 + 1) + (2 * 4)
}

// f(n) = if n = 0 then 0 else f(n - 1) endif, and g(n) = if n = 0 then 0 else g(n - 1) + 1 endif.
struct TRecursion {
  TRef<IRTTIMethod> f, g;
};
TRecursion RecursiveMethods() {
  TRef<IRTTIClass> integer = IntegerClass();
  TRecursion r{GelloMethod("f", integer, {"n"}, integer),
               GelloMethod("g", integer, {"n"}, integer)};
  for (const TRef<IRTTIMethod>& method : {r.f, r.g}) {
    TRef<IRTTIValue> n = Name("n", integer);
    TRef<IRTTIValue> recurse = Call(method, nullptr, {Op("-", n, Int(1))});
    if (method.get() == r.g.get()) recurse = Op("+", recurse, Int(1));
    method->SetResultValue(MakeRef<TRTTIConditional>(integer, Op("=", n, Int(0)), Int(0), recurse));
  }
  return r;
}

TEST_F(GelloCodeBuilder, TailCallsOnlyInTailPosition) {
  TRecursion r = RecursiveMethods();
  TRef<IRTTIValue> main = Op("+", Call(r.f, nullptr, {Int(3)}), Call(r.g, nullptr, {Int(4)}));
  TRef<TGelloVMExecutable> code = BuildExecutable(WithMainBlock(Block({}, main)));
  const TMethodDetail* f = nullptr;
  const TMethodDetail* g = nullptr;
  for (const auto& detail : code->Methods()) {
    if (detail->method.get() == r.f.get()) f = detail.get();
    if (detail->method.get() == r.g.get()) g = detail.get();
  }
  ASSERT_TRUE(f && g);
  EXPECT_TRUE(f->resolved && g->resolved);
  auto inRange = [&](const TMethodDetail* m, const std::string& word) {
    int count = 0;
    std::vector<std::string> lines = Instructions(*code);
    for (std::int32_t at = m->entry_addr; at < m->exit_addr; ++at)
      if (lines[static_cast<std::size_t>(at)].find(" : " + word + " ") != std::string::npos)
        ++count;
    return count;
  };
  EXPECT_EQ(inRange(f, "CALL_TAIL"), 1);
  EXPECT_EQ(inRange(f, "CALL"), 0);
  EXPECT_EQ(inRange(g, "CALL_TAIL"), 0);  // g(n - 1) + 1 is an operand
  EXPECT_EQ(inRange(g, "CALL"), 1);
  // The frame of a one-parameter method: Self at -3, the parameter at -2.
  ASSERT_EQ(f->locals.size(), 2u);
  EXPECT_EQ(f->locals[0]->GetPropertyAddress(), -3);
  EXPECT_EQ(f->locals[1]->GetName(), "n");
  EXPECT_EQ(f->locals[1]->GetPropertyAddress(), -2);
  EXPECT_EQ(code->find_method(f->entry_addr), f);
  EXPECT_EQ(code->find_method(f->exit_addr - 1), f);
  // Each body calls its own method: the cycle is broken here, or the methods outlive the test.
  for (const TRef<IRTTIMethod>& method : {r.f, r.g}) method->SetResultValue(nullptr);
}

TEST_F(GelloCodeBuilder, EveryCallBeforeTheMethodIsBuiltIsPatched) {
  // Three calls of h from the main block, one from inside k: all wait for h's entry.
  TRef<IRTTIClass> integer = IntegerClass();
  TRef<IRTTIMethod> h = GelloMethod("h", integer, {"v"}, integer);
  h->SetResultValue(Op("*", Name("v", integer), Int(10)));
  TRef<IRTTIMethod> k = GelloMethod("k", integer, {}, integer);
  k->SetResultValue(Op("+", Call(h, nullptr, {Int(5)}), Int(1)));
  TRef<IRTTIValue> main = Op("+", Op("+", Call(h, nullptr, {Int(1)}), Call(h, nullptr, {Int(2)})),
                             Op("+", Call(h, nullptr, {Int(3)}), Call(k, nullptr, {})));
  TProgram program = WithMainBlock(Block({}, main));
  TRef<TGelloVMExecutable> code = BuildExecutable(program);
  std::int32_t hEntry = -1;
  std::int32_t kEntry = -1;
  for (const auto& detail : code->Methods()) {
    if (detail->method.get() == h.get()) hEntry = detail->entry_addr;
    if (detail->method.get() == k.get()) kEntry = detail->entry_addr;
  }
  ASSERT_GT(hEntry, 0);
  ASSERT_GT(kEntry, 0);
  std::vector<std::int32_t> targets;
  for (const T_CALL* call : InstructionsOf<T_CALL>(*code)) targets.push_back(call->offset);
  std::sort(targets.begin(), targets.end());
  std::vector<std::int32_t> expected{hEntry, hEntry, hEntry, hEntry, kEntry};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(targets, expected);
  EXPECT_EQ(RunProgram(program), "Integer 111");  // 10 + 20 + 30 + 51
}

TEST_F(GelloCodeBuilder, BranchesAndDefinednessJumpPastTheAlternative) {
  // Self.oclIfUndefined(7): the code of Self, BRDEFINED past the code of 7.
  TRef<IRTTIClass> integer = IntegerClass();
  TRef<IRTTIMethod> ifUndefined =
      MethodOf(SystemClass(&TOCLSystemClasses::Any), "oclIfUndefined", 1);
  ASSERT_TRUE(ifUndefined);
  TProgram program = WithMainBlock(Block({}, Call(ifUndefined, Name("Self", integer), {Int(7)})));
  TRef<TGelloVMExecutable> code = BuildExecutable(program);
  EXPECT_EQ(Instructions(*code),
            (std::vector<std::string>{"   0 : ENTER 0", "   1 : LDL -2", "   2 : BRDEFINED 4",
                                      "   3 : LITERAL 7", "   4 : EXIT 1"}));
  EXPECT_EQ(RunProgram(program), "Integer 7");
  EXPECT_EQ(RunProgram(program, TRef<IOCLAny>(MakeRef<TOCLInteger>(3).get())), "Integer 3");

  // A conditional that is not constant: BRFL to the else part, both routes after it.
  TRef<IRTTIValue> test = Op("=", Name("Self", integer), Int(1));
  TProgram branch = WithMainBlock(
      Block({}, MakeRef<TRTTIConditional>(StringClass(), test, Str("one"), Str("other"))));
  std::vector<std::string> lines = Instructions(*BuildExecutable(branch));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "   4 : BRFL 7 8"), lines.end()) << lines[4];
  EXPECT_NE(std::find(lines.begin(), lines.end(), "   6 : BRUN 8"), lines.end()) << lines[6];
}

TEST_F(GelloCodeBuilder, IterationBodiesAreThunksSkippedByABranch) {
  // Sequence{1, 2}->select(e | e > 1): the source, a branch over the body, the body ending in
  // EXIT_THUNK, then the operator with the body's address and the iterator's frame slot.
  TRef<IRTTIClass> integer = IntegerClass();
  TRef<IRTTIClass> sequence = SystemClass(&TOCLSystemClasses::SequenceInteger);
  TRef<IRTTIValue> source = MakeRef<TRTTICollectionValue>(sequence, ListOf({Int(1), Int(2)}));
  TRef<IRTTIValue> select = MakeRef<TRTTICollectionMethod>(
      "select", sequence, source, MakeRef<TRTTIProperty>("e", integer), nullptr,
      ListOf({Op(">", Name("e", integer), Int(1))}));
  TRef<TGelloVMExecutable> code = BuildExecutable(WithMainBlock(Block({}, select)));
  std::vector<std::string> lines = Instructions(*code);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "   0 : ENTER 1");
  EXPECT_EQ(lines[2], "   2 : BRUN 7");
  EXPECT_EQ(lines[3], "   3 : LDL 1");
  EXPECT_EQ(lines[6], "   6 : EXIT_THUNK");
  EXPECT_EQ(lines[7].substr(0, 25), "   7 : SELECT_OPTIMIZE 3 ");
  auto selects = InstructionsOf<T_SELECT_OPTIMIZE>(*code);
  ASSERT_EQ(selects.size(), 1u);
  EXPECT_EQ(selects[0]->iterator_offset, 1);
}

TEST_F(GelloCodeBuilder, ListsSourcePositionsBeforeTheirInstructions) {
  // As the development environment compiles: with the parse tree, so that every construct knows
  // its first token.
  TRef<IGellov2Parser> parser = CreateGelloParser();
  parser->GetGelloYacc()->SetBuildParseTree(true);
  parser->CompileGello("(if true then 2 else 0 endif)\n  + 3", nullptr);
  TRef<TGelloVMExecutable> code = BuildExecutable(TProgram{parser});
  std::vector<std::string> lines = Listing(*code);
  EXPECT_EQ(lines, (std::vector<std::string>{"   0 : ENTER 0", "[1/1]", "   1 : LITERAL 2",
                                             "   2 : LITERAL 3", "[2/3]",
                                             "   3 : NATIVE_METHOD_1 + 97", "   4 : EXIT 1"}))
      << [&] {
           std::string all;
           for (const auto& line : lines) all += line + "\n";
           return all;
         }();
}

TEST_F(GelloCodeBuilder, RefusesWhatItCannotCompile) {
  TRef<IRTTIClass> integer = IntegerClass();
  TRef<IRTTIMethod> noBody = GelloMethod("nothing", integer, {}, integer);
  struct {
    const char* what;
    TRef<IRTTIValue> tree;
    std::string message;
  } cases[] = {
      {"unknown method", MakeRef<TRTTIMethodCall>("nosuch", integer, Int(1), NewElementList()),
       "unresolved method - nosuch"},
      {"no body, no slot, no thunk", Call(noBody, Int(1), {}),
       "unimplemented method call (vmt = 0 and no method thunk)"},
      {"global without getter", Name("somewhere", integer), "unimplemented property reference"},
      {"unknown collection operator",
       MakeRef<TRTTICollectionMethod>("shuffle", integer, Op("+", Name("Self", integer), Int(1)),
                                      MakeRef<TRTTIProperty>("e", integer), nullptr,
                                      ListOf({Int(1)})),
       "undefined collection operator shuffle"},
      {"a pragma as a value", MakeRef<TRTTIPragma>(integer, "native"), "undefined value "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TProgram program = WithMainBlock(Block({}, c.tree));
    try {
      BuildExecutable(program);
      ADD_FAILURE() << "built";
    } catch (const EGelloVMBuildException& e) {
      EXPECT_EQ(e.Message().substr(0, c.message.size()), c.message);
    }
  }
  // "Package" without a receiver is null, not a failure.
  TRef<TGelloVMExecutable> package =
      BuildExecutable(WithMainBlock(Block({}, Name("Package", integer))));
  EXPECT_EQ(Instructions(*package)[1], "   1 : NULL");
  // Constants no literal form covers, named in their refusal: a call, and a collection literal
  // of a class that makes no collection.
  const std::pair<TRef<IRTTIValue>, std::string> refused[] = {
      {Op("+", Int(1), Int(2)), "bad literal value: +"},
      {MakeRef<TRTTICollectionValue>(integer, ListOf({Int(1)})), "bad literal value: Integer"},
  };
  for (const auto& [constant, message] : refused) {
    try {
      TGelloVMExecutable::build_literal(constant, integer);
      ADD_FAILURE() << "built";
    } catch (const EGelloVMBuildException& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
  // A missing main block.
  TProgram empty = CompileProgram("0");
  empty.Globals()->Get_Main()->SetMainBlock(nullptr);
  EXPECT_THROW(BuildExecutable(empty), EAssertionFailed);
}

}  // namespace
}  // namespace halyard
