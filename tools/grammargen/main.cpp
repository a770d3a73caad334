// grammargen: compiles a grammar file into a C++ source of constant tables and a registration
// function. Usage: grammargen --out <file.cpp> <file.grammar>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "parsers/builder/GrammarBuilder.h"

using namespace halyard::grammar;

namespace {

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 || c >= 127 || c == '?') {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\%03o", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

template <class T>
void Array(std::ostream& out, const char* type, const std::string& name, const std::vector<T>& values) {
  out << "constexpr " << type << " " << name << "[] = {";
  if (values.empty()) out << "0";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i % 20 == 0) out << "\n    ";
    out << static_cast<long long>(values[i]) << ",";
  }
  out << "};\n";
}

void EmitLexer(std::ostream& out, TGrammarTables& tables) {
  const TLexTables& lex = tables.lex;
  Array(out, "std::uint8_t", "kByteClass", lex.byteClass);
  Array(out, "std::uint32_t", "kNext", lex.next);
  Array(out, "std::int32_t", "kAccept", lex.accept);
  out << "constexpr grammar::TLexStateView kStates[] = {\n";
  for (std::size_t i = 0; i < lex.stateNames.size(); ++i)
    out << "    {" << Quote(lex.stateNames[i]) << ", " << lex.stateStarts[i] << "},\n";
  out << "};\nconstexpr grammar::TLexRuleView kRules[] = {\n";
  for (const auto& rule : lex.rules)
    out << "    {" << rule.token << ", " << int(rule.flags) << ", " << rule.target << ", " << rule.trail << "},\n";
  out << "};\nconstexpr grammar::TLexTrailView kTrails[] = {\n";
  for (const auto& trail : lex.trails) out << "    {" << trail.headStart << ", " << trail.tailReverseStart << "},\n";
  if (lex.trails.empty()) out << "    {0, 0},\n";
  out << "};\nconstexpr grammar::TTokenNameView kTokens[] = {\n";
  for (std::size_t i = 0; i < lex.tokenNames.size(); ++i)
    out << "    {" << lex.tokenNumbers[i] << ", " << Quote(lex.tokenNames[i]) << ", " << int(lex.tokenIgnored[i]) << "},\n";
  if (lex.tokenNames.empty()) out << "    {0, \"\", 1},\n";
  out << "};\n";
  out << "constexpr grammar::TLexTableView kLexTable = {\n"
      << "    " << Quote(tables.spec.name) << ", kByteClass, " << lex.classCount << ", " << lex.accept.size()
      << ", kNext, kAccept,\n"
      << "    kStates, " << lex.stateNames.size() << ", kRules, " << lex.rules.size() << ", kTrails, "
      << lex.trails.size() << ", kTokens, " << lex.tokenNames.size() << "};\n\n";
}

void EmitParser(std::ostream& out, TGrammarTables& tables) {
  const TYaccTables& yacc = tables.yacc;
  Array(out, "std::int32_t", "kTerminalToken", yacc.terminalToken);
  out << "constexpr const char* kTerminalNames[] = {";
  for (const auto& name : yacc.terminalNames) out << "\n    " << Quote(name) << ",";
  out << "};\nconstexpr const char* kNonterminalNames[] = {";
  for (const auto& name : yacc.nonterminalNames) out << "\n    " << Quote(name) << ",";
  out << "};\n";
  Array(out, "std::int32_t", "kTokenToTerminal", yacc.tokenToTerminal);
  Array(out, "std::int32_t", "kAction", yacc.action);
  Array(out, "std::int32_t", "kGoto", yacc.gotoNext);
  out << "constexpr grammar::TYaccProductionView kProductions[] = {\n";
  for (const auto& production : yacc.productions)
    out << "    {" << production.lhs << ", " << production.size << ", " << production.line << "},\n";
  out << "};\n";
  out << "constexpr grammar::TYaccTableView kYaccTable = {\n"
      << "    " << Quote(tables.spec.name) << ", " << yacc.terminalToken.size() << ", " << yacc.nonterminalNames.size()
      << ", " << yacc.stateCount << ", " << yacc.productions.size() << ",\n"
      << "    kTerminalToken, kTerminalNames, kNonterminalNames, kTokenToTerminal, " << yacc.tokenToTerminal.size()
      << ",\n    kAction, kGoto, kProductions};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::string outFile;
  std::string inFile;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) outFile = argv[++i];
    else inFile = arg;
  }
  if (outFile.empty() || inFile.empty()) {
    std::cerr << "usage: grammargen --out <file.cpp> <file.grammar>\n";
    return 2;
  }
  TGrammarTables tables;
  try {
    tables = BuildGrammarFile(inFile);
  } catch (const TGrammarError& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  const TGrammarSpec& spec = tables.spec;
  if (tables.hasLexer && spec.lexResource.empty()) {
    std::cerr << inFile << ":1: a grammar with tokens needs %lexer\n";
    return 1;
  }
  if (tables.hasParser && spec.yaccResource.empty()) {
    std::cerr << inFile << ":1: a grammar with rules needs %parser\n";
    return 1;
  }
  std::ostringstream out;
  out << "// Generated by grammargen from " << inFile.substr(inFile.find_last_of('/') + 1)
      << ". Do not edit.\n"
      << "#include <cstdint>\n\n#include \"parsers/SSRegistry.h\"\n\nnamespace halyard {\nnamespace {\n\n";
  if (tables.hasLexer) EmitLexer(out, tables);
  if (tables.hasParser) EmitParser(out, tables);
  out << "}  // namespace\n\nvoid Register" << spec.name << "Grammar() {\n";
  if (tables.hasLexer) {
    out << "  RegisterLexTable(" << Quote(spec.lexResource) << ", &kLexTable);\n";
    if (!spec.lexClass.empty()) out << "  RegisterTableLexClass(" << Quote(spec.lexClass) << ");\n";
  }
  if (tables.hasParser) out << "  RegisterYaccTable(" << Quote(spec.yaccResource) << ", &kYaccTable);\n";
  out << "}\n\n}  // namespace halyard\n";

  std::string text = out.str();
  std::ofstream file(outFile, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) {
    std::cerr << "cannot write " << outFile << "\n";
    return 1;
  }
  return 0;
}
