#include "archetype/adl/ADLLexer.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <mutex>

#include "archetype/adl/ADLUtils.h"
#include "core/Exception.h"
#include "parsers/SSRegistry.h"

namespace halyard {
void RegisterADLGrammar();
}

namespace halyard::adl {

namespace {

const TADLLexTokenAction* ActionOf(int token) {
  for (const TADLLexTokenAction& entry : kADLLexActions)
    if (entry.Token == token) return &entry;
  return nullptr;
}

int Digits(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

}  // namespace

void RegisterADLLexer() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterADLGrammar(); });
}

TADLLexer::TADLLexer(std::string text) : FText(std::move(text)) {
  RegisterADLLexer();
  FConsumer = std::make_unique<SSLexBorrowedConsumer>(FText);
  FTable = SSLexTable::CreateResource("ADLLEX");
  FLex = std::make_unique<SSLex>(FConsumer.get(), *FTable);
}

TADLLexer::~TADLLexer() = default;

int TADLLexer::StartCondition() const { return FLex->LexicalState(); }

std::string TADLLexer::TokenName(int token) const { return FLex->TokenToString(token); }

const SSLexLexeme* TADLLexer::Next() {
  const SSLexLexeme* lexeme = FLex->Next();
  if (!lexeme) return nullptr;
  int token = lexeme->Token();
  if (FInterval && token == tkLT) token = tkINTERVAL_LT;
  if (FInterval && token == tkGT) token = tkINTERVAL_GT;
  FLexeme.SetView(token, lexeme->Line(), lexeme->Offset(), lexeme->Text());
  Act(lexeme->Token());
  MakeValue(FLexeme);
  return &FLexeme;
}

void TADLLexer::Act(int token) {
  const TADLLexTokenAction* entry = ActionOf(token);
  if (!entry) return;
  switch (entry->Action) {
    case TADLLexAction::Section:
      FOldState = entry->Section;
      FInterval = false;
      FLex->GotoLexicalState(entry->Section);
      break;
    case TADLLexAction::Invariant:
      FOldState = scDefinition;
      FLex->GotoLexicalState(scInvariant);
      break;
    case TADLLexAction::Definition:
      FLex->GotoLexicalState(scDefinition);
      break;
    case TADLLexAction::Old:
      FLex->GotoLexicalState(FOldState);
      break;
    case TADLLexAction::Bracket:
      FLex->GotoLexicalState(scBracket);
      break;
    case TADLLexAction::Brace:
      FInterval = false;
      FLex->GotoLexicalState(scBrace);
      break;
    case TADLLexAction::Unbrace:
      FInterval = false;
      FLex->GotoLexicalState(FOldState);
      break;
    case TADLLexAction::Flip:
      FInterval = !FInterval;
      break;
    case TADLLexAction::Flagoff:
      FInterval = false;
      break;
    default:
      break;
  }
}

std::string ADLTermBinding(std::string_view token) {
  std::string value;
  for (char c : token)
    if (c != ' ' && c != '\t') value += c;
  return value;
}

void TADLLexer::MakeValue(const SSLexLexeme& lexeme) {
  FValue = TADLTokenValue();
  const std::string_view text = lexeme.Text();
  switch (lexeme.Token()) {
    case tkTERM_BINDING:
      FValue.String = ADLTermBinding(text);
      break;
    case tkIDENT:
    case tkCODE:
    case tkREGEX:
    case tkDURATION:
      FValue.String = std::string(text);
      break;
    case tkNAMESPACE:
      FValue.String = std::string(text.substr(0, text.size() - 2));
      break;
    case tkINVARIANT_TEXT:
      FValue.String = std::string(text.substr(0, text.size() - 1));
      break;
    case tkSTRING:
      FValue.String = text == "..." ? std::string("...") : ADLUnquote(text);
      break;
    case tkCHARS:
      FValue.String = ADLUnquote(text);
      break;
    case tkINTEGER: {
      std::string_view digits = text;
      if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
      int value = 0;
      const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
      if (error != std::errc() || end != digits.data() + digits.size())
        throw EConvertError(ADLFill(kNotAValidInteger, text) + Place(lexeme));
      FValue.Integer = value;
      break;
    }
    case tkREAL: {
      std::string_view digits = text;
      if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
      double value = 0;
      const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
      if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) {
        FLexeme.SetOwned(tkBAD_REAL, lexeme.Line(), lexeme.Offset(), std::string(text));
      } else {
        FValue.Extended = value;
      }
      break;
    }
    case tkDATE: {
      TDateTime value = 0;
      if (!TryEncodeDate(Digits(text, 0, 4), Digits(text, 5, 2), Digits(text, 8, 2), value))
        throw EConvertError(ADLFill(kNotAValidDate, text) + Place(lexeme));
      FValue.DateTime = value;
      break;
    }
    default:
      break;
  }
}

SSLex& TADLLexer::ParserLex() {
  FLex->OnLexeme = [this](const SSLexLexeme& lexeme) {
    FLexeme.SetView(lexeme.Token(), lexeme.Line(), lexeme.Offset(), lexeme.Text());
    Act(lexeme.Token());
    MakeValue(FLexeme);
    if (FLexeme.Token() == tkBAD_REAL) throw Exception(SyntaxError(FLexeme));
  };
  return *FLex;
}

std::string TADLLexer::SyntaxError(const SSLexLexeme& lexeme) const {
  return "syntax error Line:" + std::to_string(lexeme.Line()) +
         " Col: " + std::to_string(LastColumn(lexeme)) + " Token: " + std::string(lexeme.Text());
}

std::string TADLLexer::SectionWords() const {
  static constexpr const char* kSections[] = {"before the archetype",  "header",
                                              "concept section",       "language section",
                                              "description section",   "definition section",
                                              "ontology section",      "revision history"};
  const int section = FOldState >= 0 && FOldState < static_cast<int>(std::size(kSections))
                          ? FOldState
                          : scDefinition;
  return section == scInitial ? std::string(kSections[section])
                              : std::string("in the ") + kSections[section];
}

std::string TADLLexer::Place(const SSLexLexeme& lexeme) const {
  if (!FDescribeErrors) return {};
  return ": line " + std::to_string(lexeme.Line()) + ", " + SectionWords();
}

std::string TADLLexer::DescribedSyntaxError(const SSLexLexeme& lexeme) const {
  const std::string where = SectionWords();
  const std::string text(lexeme.Text());
  const int line = lexeme.Line();
  std::string what;
  if (text.empty()) {
    return SyntaxError(lexeme) + ": the text ends " + where +
           " before the archetype is complete (a closing brace or bracket is missing, or the "
           "file is cut short)";
  }
  const std::string name = TokenName(lexeme.Token());
  const bool keyword = !name.empty() && name.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") ==
                                            std::string::npos;
  switch (lexeme.Token()) {
    case tkIDENT: what = "the name \"" + text + "\""; break;
    case tkINTEGER:
    case tkREAL: what = "the number " + text; break;
    case tkSTRING:
    case tkCHARS: what = "the string " + text; break;
    case tkDURATION:
    case tkDURATION_RANGE: what = "the duration " + text; break;
    case tkDATE:
    case tkTIME:
    case tkDATE_TIME: what = "the date or time " + text; break;
    default:
      what = keyword ? "the keyword \"" + text + "\"" : "\"" + text + "\"";
      break;
  }
  return SyntaxError(lexeme) + ": line " + std::to_string(line) + ", " + where + ": " + what +
         " cannot stand here";
}

int TADLLexer::LastColumn(const SSLexLexeme& lexeme) const {
  if (FLineStarts.empty()) {
    FLineStarts.push_back(0);
    for (std::size_t i = 0; i < FText.size(); ++i)
      if (FText[i] == '\n') FLineStarts.push_back(i + 1);
  }
  const std::size_t line = static_cast<std::size_t>(lexeme.Line() > 0 ? lexeme.Line() - 1 : 0);
  if (line >= FLineStarts.size()) return 0;
  const std::size_t start = FLineStarts[line] + static_cast<std::size_t>(lexeme.Offset() - 1);
  std::size_t end = start + lexeme.Text().size();
  if (end > FText.size()) end = FText.size();
  if (end == start) return 0;
  // The line of the token's last character, and its start.
  std::size_t last = end - 1;
  std::size_t lineStart = FLineStarts[line];
  for (std::size_t i = start; i < last; ++i)
    if (FText[i] == '\n') lineStart = i + 1;
  int column = 0;
  for (std::size_t i = lineStart; i <= last; ++i) {
    const auto c = static_cast<unsigned char>(FText[i]);
    if (c == '\t')
      column += 8;
    else if (c == '\r' || (c & 0xC0) == 0x80)
      continue;
    else
      ++column;
  }
  return column;
}

}  // namespace halyard::adl
