// Reading of grammar files: line-oriented header and token lines, free-form productions.
#include "parsers/builder/GrammarText.h"

#include <cstdlib>

namespace halyard::grammar {

// The prefix is built once for what(), while file, line and message are also kept apart so that a
// caller can read them without parsing the text.
TGrammarError::TGrammarError(const std::string& file, int line, const std::string& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + message),
      FFile(file),
      FLine(line),
      FMessage(message) {}

namespace {

bool IsIdentStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
// Dots and dashes may follow the first character, so "expr.list-1" is one name. Callers that need
// a stricter form, such as %name, test for these two themselves.
bool IsIdentChar(char c) {
  return IsIdentStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool IsIdentifier(std::string_view text) {
  if (text.empty() || !IsIdentStart(text[0])) return false;
  for (char c : text)
    if (!IsIdentChar(c)) return false;
  return true;
}

// Takes plain digits with no sign. Nine digits at most keep the largest value, 999999999, inside a
// 32-bit int, so the loop needs no overflow test. After a false return value may hold a partial
// result, e.g. 12 for "12x".
bool ParseNumber(std::string_view text, int& value) {
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// Splits one line into fields: a field ends at a blank that is outside "..." and [...]; an
// unescaped '#' outside them starts a comment.
class TLineFields {
 public:
  // Both the line and the file name are held by reference, so they must outlive this object.
  TLineFields(std::string_view line, const std::string& file, int lineNo)
      : FLine(line), FFile(file), FLineNo(lineNo) {}

  // False at the end of the line or at a comment.
  bool Next(std::string& field) {
    while (FPos < FLine.size() && IsBlank(FLine[FPos])) ++FPos;
    // The test sees an unescaped '#' at the start of a field. FPos stays on it, so further calls
    // keep returning false.
    if (FPos >= FLine.size() || FLine[FPos] == '#') return false;
    std::size_t start = FPos;
    bool inQuote = false;
    bool inClass = false;
    while (FPos < FLine.size()) {
      char c = FLine[FPos];
      // Skipping the escaped character here, before the quote and class tests, is what keeps \"
      // from ending a string, \] from ending a class, and an escaped blank or '#' from ending the
      // field.
      if (c == '\\') {
        FPos += 2;
        continue;
      }
      if (inQuote) {
        if (c == '"') inQuote = false;
      } else if (inClass) {
        // A ']' standing first in a class is a member, not the end. In "[]a]" FClassStart is 1, so
        // the ']' at 1 is passed over and the one at 3 closes the class.
        if (c == ']' && FPos > FClassStart) inClass = false;
      } else {
        // Blanks and '#' count as ends here alone, so "a b" in quotes or [ #] stays within one
        // field. In abc#def the field is abc and the next call stops at the '#'.
        if (IsBlank(c) || c == '#') break;
        if (c == '"') inQuote = true;
        if (c == '[') {
          inClass = true;
          FClassStart = FPos + 1;
          // A leading '^' moves the protected position on by one, so in "[^]a]" the ']' at 2 is
          // still a member.
          if (FClassStart < FLine.size() && FLine[FClassStart] == '^') ++FClassStart;
        }
      }
      ++FPos;
    }
    if (inQuote) throw TGrammarError(FFile, FLineNo, "unterminated string");
    if (inClass) throw TGrammarError(FFile, FLineNo, "unterminated byte class");
    // A backslash as the last character of the line pushes FPos one past the end; this pulls it
    // back.
    if (FPos > FLine.size()) FPos = FLine.size();
    field.assign(FLine.substr(start, FPos - start));
    return true;
  }

 private:
  std::string_view FLine;
  const std::string& FFile;
  int FLineNo;
  std::size_t FPos = 0;
  std::size_t FClassStart = 0;
};

// A name field: an identifier, or a quoted string whose escapes are taken literally except \" and
// \\.
std::string ReadName(const std::string& field, const std::string& file, int line) {
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
    std::string name;
    for (std::size_t i = 1; i + 1 < field.size(); ++i) {
      // The backslash is dropped and the next character kept, whichever it is: "a\"b" gives a"b.
      // The bound keeps the closing quote out of the name.
      if (field[i] == '\\' && i + 2 < field.size()) ++i;
      name += field[i];
    }
    if (name.empty()) throw TGrammarError(file, line, "empty name");
    return name;
  }
  if (!IsIdentifier(field)) throw TGrammarError(file, line, "expected a name, found '" + field + "'");
  return field;
}

// Reads a grammar in two modes. Header lines are handled one at a time by HeaderLine and Directive
// until %rules sets hasRules; the rest of the text then goes through Tokenize and Rules as one
// stream in which line ends only count lines. Everything found is collected in FSpec, and the
// first fault ends the reading with a TGrammarError.
class TReader {
 public:
  // The file name goes into FSpec before any reading, because Fail and TLineFields take it from
  // there.
  TReader(std::string_view text, const std::string& file) : FText(text) { FSpec.file = file; }

  TGrammarSpec Read() {
    std::size_t pos = 0;
    int lineNo = 0;
    while (pos <= FText.size() && !FSpec.hasRules) {
      std::size_t end = FText.find('\n', pos);
      if (end == std::string_view::npos) end = FText.size();
      ++lineNo;
      HeaderLine(FText.substr(pos, end - pos), lineNo);
      pos = end + 1;
      if (end == FText.size()) break;
    }
    // When %rules is the last line and has no newline, pos is one past the size, and substr would
    // throw std::out_of_range. The empty view gives no productions instead.
    if (FSpec.hasRules) Rules(pos < FText.size() ? FText.substr(pos) : std::string_view(), lineNo);
    if (FSpec.name.empty()) Fail(1, "missing %name");
    // Moving empties the reader's own spec, so a reader serves for one Read.
    return std::move(FSpec);
  }

 private:
  [[noreturn]] void Fail(int line, const std::string& message) {
    throw TGrammarError(FSpec.file, line, message);
  }

  // The text in what completes the message, as in "missing pattern".
  std::string Need(TLineFields& fields, int line, const char* what) {
    std::string field;
    if (!fields.Next(field)) Fail(line, std::string("missing ") + what);
    return field;
  }

  // A trailing comment passes, since Next reports it as the end of the line.
  void NoMore(TLineFields& fields, int line) {
    std::string field;
    if (fields.Next(field)) Fail(line, "unexpected '" + field + "'");
  }

  int NeedNumber(TLineFields& fields, int line, const char* what) {
    std::string field = Need(fields, line, what);
    int value = 0;
    if (!ParseNumber(field, value)) Fail(line, std::string("expected ") + what + ", found '" + field + "'");
    return value;
  }

  // A header line is blank, a directive, or a token line of the form number, name, pattern, flags.
  // Fields are taken strictly from left to right, so the order of the Need calls is the grammar of
  // the line.
  void HeaderLine(std::string_view text, int line) {
    TLineFields fields(text, FSpec.file, line);
    std::string first;
    if (!fields.Next(first)) return;
    // A field that Next returns has at least one character, so first[0] exists.
    if (first[0] == '%') {
      Directive(first, fields, line);
      return;
    }
    int number = 0;
    if (!ParseNumber(first, number)) Fail(line, "expected a directive or a token line, found '" + first + "'");
    // A token line before any %state opens the state "main" by itself. A later "%state main" is
    // then a duplicate, while a file that begins with %state gets no implicit "main".
    if (FSpec.states.empty()) FSpec.states.push_back({line, "main", {}});
    TTokenLine token;
    token.line = line;
    token.number = number;
    token.name = ReadName(Need(fields, line, "token name"), FSpec.file, line);
    token.pattern = Need(fields, line, "pattern");
    std::string flag;
    while (fields.Next(flag)) {
      if (flag == "%ignore") {
        token.ignore = true;
      } else if (flag == "%nocase") {
        token.nocase = true;
      } else if (flag == "%push" || flag == "%goto" || flag == "%pop") {
        // One token changes the state in one way at most, so "%push a %pop" is refused. Repeating
        // %ignore or %nocase has no further effect.
        if (token.action != TStateAction::None) Fail(line, "more than one of %push, %pop, %goto");
        if (flag == "%pop") {
          token.action = TStateAction::Pop;
        } else {
          token.action = flag == "%push" ? TStateAction::Push : TStateAction::Goto;
          token.target = Need(fields, line, "state name");
        }
      } else {
        Fail(line, "unknown token flag '" + flag + "'");
      }
    }
    // Tokens belong to the latest state declared, which makes the position of a %state line
    // significant.
    FSpec.states.back().tokens.push_back(std::move(token));
  }

  // Each branch takes its own fields and NoMore at the end rejects leftovers, so a new directive
  // needs no check of its own for extra fields. Directives that hold a single value, such as %name
  // or %start, replace an earlier one.
  void Directive(const std::string& name, TLineFields& fields, int line) {
    if (name == "%name") {
      FSpec.name = Need(fields, line, "grammar name");
      // IsIdentifier lets '.' and '-' through, and neither may stand in a C++ name.
      if (!IsIdentifier(FSpec.name) || FSpec.name.find_first_of(".-") != std::string::npos)
        Fail(line, "the grammar name must be a C++ identifier");
    } else if (name == "%lexer") {
      FSpec.lexResource = Need(fields, line, "resource name");
      std::string cls;
      // The class name is optional; without it lexClass keeps the value it had.
      if (fields.Next(cls)) FSpec.lexClass = cls;
    } else if (name == "%parser") {
      FSpec.yaccResource = Need(fields, line, "resource name");
    } else if (name == "%nocase") {
      FSpec.nocase = true;
    } else if (name == "%define") {
      std::string key = Need(fields, line, "name");
      if (!IsIdentifier(key)) Fail(line, "bad %define name '" + key + "'");
      if (FSpec.defines.count(key)) Fail(line, "'" + key + "' defined twice");
      FSpec.defines[key] = Need(fields, line, "pattern");
    } else if (name == "%token") {
      TDeclaredToken token;
      token.line = line;
      token.number = NeedNumber(fields, line, "token number");
      token.name = ReadName(Need(fields, line, "token name"), FSpec.file, line);
      FSpec.declaredTokens.push_back(token);
    } else if (name == "%left" || name == "%right" || name == "%nonassoc") {
      TPrecedenceLine level;
      level.line = line;
      level.assoc = name == "%left" ? TAssoc::Left : name == "%right" ? TAssoc::Right : TAssoc::Nonassoc;
      std::string field;
      while (fields.Next(field)) level.names.push_back(ReadName(field, FSpec.file, line));
      if (level.names.empty()) Fail(line, name + " names no token");
      // The index in precedence becomes the level, and LalrBuilder treats a higher level as
      // binding tighter. "%left +" followed by "%left *" gives levels 0 and 1, so reordering these
      // lines changes the parser.
      FSpec.precedence.push_back(std::move(level));
    } else if (name == "%expect") {
      FSpec.expect = NeedNumber(fields, line, "count");
    } else if (name == "%start") {
      FSpec.start = Need(fields, line, "nonterminal");
      FSpec.startLine = line;
    } else if (name == "%state") {
      std::string stateName = Need(fields, line, "state name");
      if (!IsIdentifier(stateName)) Fail(line, "bad state name '" + stateName + "'");
      for (const auto& state : FSpec.states)
        if (state.name == stateName) Fail(line, "state '" + stateName + "' declared twice");
      FSpec.states.push_back({line, stateName, {}});
    } else if (name == "%rules") {
      // This flag ends the loop in Read, so the next line is already read as productions.
      FSpec.hasRules = true;
      FSpec.rulesLine = line;
    } else {
      Fail(line, "unknown directive '" + name + "'");
      return;
    }
    NoMore(fields, line);
  }

  // ---------------------------------------------------------------------------------------------
  // Productions
  enum class TKind { Name, Quoted, Colon, Bar, Semi, Number, Prec, Empty, Error, End };
  struct TTok {
    TKind kind;
    std::string text;
    int line;
  };

  // Turns the productions into tokens that carry their line for later messages. Strings and
  // {number} cannot span a newline, so counting the newlines met in the main loop is enough to
  // keep line right.
  std::vector<TTok> Tokenize(std::string_view text, int line) {
    std::vector<TTok> out;
    std::size_t i = 0;
    while (i < text.size()) {
      char c = text[i];
      if (c == '\n') {
        ++line;
        ++i;
      } else if (IsBlank(c)) {
        ++i;
      } else if (c == '#') {
        while (i < text.size() && text[i] != '\n') ++i;
      } else if (c == ':' || c == '|' || c == ';') {
        out.push_back({c == ':' ? TKind::Colon : c == '|' ? TKind::Bar : TKind::Semi, std::string(1, c), line});
        ++i;
      } else if (c == '{') {
        std::size_t close = text.find('}', i);
        int number = 0;
        // ParseNumber takes digits alone, so { 12 } with blanks inside is refused as well as an
        // unclosed brace.
        if (close == std::string_view::npos || !ParseNumber(text.substr(i + 1, close - i - 1), number))
          Fail(line, "expected {number}");
        out.push_back({TKind::Number, std::string(text.substr(i + 1, close - i - 1)), line});
        i = close + 1;
      } else if (c == '"') {
        std::string name;
        ++i;
        while (i < text.size() && text[i] != '"' && text[i] != '\n') {
          // Escapes are undone as in ReadName, so a quoted name here matches the same name on a
          // token line. The escape does not reach over a newline, which leaves the string to be
          // reported as unterminated.
          if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] != '\n') ++i;
          name += text[i++];
        }
        if (i >= text.size() || text[i] != '"') Fail(line, "unterminated string");
        ++i;
        if (name.empty()) Fail(line, "empty name");
        out.push_back({TKind::Quoted, name, line});
      } else if (c == '%') {
        std::size_t start = i++;
        while (i < text.size() && IsIdentChar(text[i])) ++i;
        std::string word(text.substr(start, i - start));
        if (word == "%prec") out.push_back({TKind::Prec, word, line});
        else if (word == "%empty") out.push_back({TKind::Empty, word, line});
        else if (word == "%error") out.push_back({TKind::Error, word, line});
        else Fail(line, "unexpected '" + word + "' in the rules");
      } else if (IsIdentStart(c)) {
        std::size_t start = i;
        while (i < text.size() && IsIdentChar(text[i])) ++i;
        out.push_back({TKind::Name, std::string(text.substr(start, i - start)), line});
      } else {
        Fail(line, std::string("unexpected '") + c + "' in the rules");
      }
    }
    // The End token lets Rules look at toks[i] after each step without a bounds test, because
    // Rules never steps past it.
    out.push_back({TKind::End, "", line});
    return out;
  }

  // Parses name ':' alternatives ';' with one production for each alternative. From "e : e "+" e |
  // ID ;" come two productions, both with e as left-hand side. The text starts on the line after
  // %rules, hence the + 1.
  void Rules(std::string_view text, int rulesLine) {
    std::vector<TTok> toks = Tokenize(text, rulesLine + 1);
    std::size_t i = 0;
    while (toks[i].kind != TKind::End) {
      if (toks[i].kind != TKind::Name) Fail(toks[i].line, "expected a nonterminal, found '" + toks[i].text + "'");
      std::string lhs = toks[i].text;
      ++i;
      if (toks[i].kind != TKind::Colon) Fail(toks[i].line, "expected ':' after '" + lhs + "'");
      ++i;
      for (;;) {
        TProductionSpec production;
        production.lhs = lhs;
        // An alternative without any token takes the line of the '|' or ';' that ends it. It is
        // stored with an empty rhs, just as %empty is.
        production.line = toks[i].line;
        bool sawEmpty = false;
        bool sawLine = false;
        for (;;) {
          const TTok& tok = toks[i];
          if (tok.kind == TKind::Name || tok.kind == TKind::Quoted || tok.kind == TKind::Error) {
            if (sawEmpty) Fail(tok.line, "%empty with symbols");
            // %prec and {number} close an alternative, so a symbol after either most likely means
            // a forgotten '|' and is refused.
            if (!production.prec.empty() || production.statedNumber >= 0)
              Fail(tok.line, "symbol after %prec or {number}");
            if (!sawLine) production.line = tok.line;
            sawLine = true;
            production.rhs.push_back(tok.kind == TKind::Error ? "%error" : tok.text);
            ++i;
          } else if (tok.kind == TKind::Empty) {
            if (!production.rhs.empty()) Fail(tok.line, "%empty with symbols");
            if (!sawLine) production.line = tok.line;
            sawLine = true;
            sawEmpty = true;
            ++i;
          } else if (tok.kind == TKind::Prec) {
            ++i;
            if (toks[i].kind != TKind::Name && toks[i].kind != TKind::Quoted)
              Fail(toks[i].line, "expected a token after %prec");
            production.prec = toks[i].text;
            ++i;
          } else if (tok.kind == TKind::Number) {
            int number = 0;
            // The result needs no test, since Tokenize let just valid numbers through. The number
            // is compared with the real position later, in TLalr::Productions.
            ParseNumber(tok.text, number);
            production.statedNumber = number;
            ++i;
          } else {
            break;
          }
        }
        // The order of this vector numbers the productions, which is what {number} is checked
        // against.
        FSpec.productions.push_back(std::move(production));
        if (toks[i].kind == TKind::Bar) {
          ++i;
          continue;
        }
        if (toks[i].kind == TKind::Semi) {
          ++i;
          break;
        }
        Fail(toks[i].line, "expected '|' or ';', found '" + toks[i].text + "'");
      }
    }
  }

  std::string_view FText;
  TGrammarSpec FSpec;
};

}  // namespace

// The text is viewed, not copied, during the call; the spec returned owns its strings. Faults are
// thrown as TGrammarError.
TGrammarSpec ParseGrammarText(std::string_view text, const std::string& fileName) {
  return TReader(text, fileName).Read();
}

}  // namespace halyard::grammar
