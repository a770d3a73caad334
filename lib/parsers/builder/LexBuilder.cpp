// Patterns are parsed to a small tree, turned into one nondeterministic automaton, split into
// byte classes, determinised per lexical state and minimised as one table.
#include "parsers/builder/LexBuilder.h"

#include <algorithm>
#include <bitset>
#include <set>
#include <unordered_map>

namespace halyard::grammar {

namespace {

// End of input is treated as one more input symbol, numbered just past the byte values 0 to 255,
// so sets need 257 bits. Only '$' puts it into a set; '.' and negated classes leave it out.
constexpr int kEoiSymbol = 256;
using TByteSet = std::bitset<257>;

// Set is the only leaf and consumes one symbol from `set`. Cat and Alt take any number of kids,
// the other kinds use kids[0], and min and max count only for Rep. A Cat without kids matches the
// empty text, which is what an empty branch such as the right side of "a|" parses to.
struct TNode {
  enum TKind { Set, Cat, Alt, Star, Plus, Opt, Rep } kind = Cat;
  TByteSet set;
  std::vector<TNode> kids;
  int min = 0;
  int max = 0;  // -1: unbounded
};

// Tells whether the node can match the empty text. BuildLexTables refuses a token whose head can,
// because such a token would match without consuming a byte.
bool Nullable(const TNode& node) {
  switch (node.kind) {
    case TNode::Set: return false;
    case TNode::Cat:
      for (const auto& kid : node.kids)
        if (!Nullable(kid)) return false;
      return true;
    case TNode::Alt:
      for (const auto& kid : node.kids)
        if (Nullable(kid)) return true;
      return node.kids.empty();
    case TNode::Star:
    case TNode::Opt: return true;
    case TNode::Plus: return Nullable(node.kids[0]);
    // x{0,3} is nullable whatever x is, while x{2,3} is nullable only if x itself is.
    case TNode::Rep: return node.min == 0 || Nullable(node.kids[0]);
  }
  return false;
}

// Looks at every set in the tree, so the answer is about a line feed anywhere in the match, not
// just at its start. It may say true for a set that a real match seldom uses, but false means no
// match can contain one.
bool HeadMayHoldLf(const TNode& node) {
  if (node.kind == TNode::Set) return node.set.test('\n');
  for (const auto& kid : node.kids)
    if (HeadMayHoldLf(kid)) return true;
  return false;
}

// Builds the tree that matches the same texts read backwards: "abc" becomes "cba". Only Cat has an
// order to turn round; the other kinds just need their kids reversed.
TNode Reversed(const TNode& node) {
  TNode out = node;
  if (node.kind == TNode::Cat) std::reverse(out.kids.begin(), out.kids.end());
  for (auto& kid : out.kids) kid = Reversed(kid);
  return out;
}

bool ContainsEoi(const TNode& node) {
  if (node.kind == TNode::Set) return node.set.test(kEoiSymbol);
  for (const auto& kid : node.kids)
    if (ContainsEoi(kid)) return true;
  return false;
}

// Adds the other case of each ASCII letter in the set; 32 is the distance from 'A' (65) to 'a'
// (97). Bytes outside A-Z and a-z are left alone.
void FoldCase(TByteSet& set) {
  for (int c = 'A'; c <= 'Z'; ++c) {
    if (set.test(c) || set.test(c + 32)) {
      set.set(c);
      set.set(c + 32);
    }
  }
}

class TPatternParser {
 public:
  TPatternParser(const TGrammarSpec& spec, int line, bool nocase)
      : FSpec(spec), FLine(line), FNocase(nocase) {}

  // Parses a whole token pattern; `tail` receives the trailing context, if any.
  TNode ParseToken(const std::string& pattern, bool& hasTail, TNode& tail) {
    // The parse position and '$' permission are reset here, so one parser could take several
    // patterns in turn. ParseCat stops at an unescaped '/', which is how the head ends where the
    // trailing context begins.
    FText = pattern;
    FPos = 0;
    FAllowEoi = false;
    TNode head = ParseAlt();
    hasTail = false;
    if (FPos < FText.size() && FText[FPos] == '/') {
      ++FPos;
      // '$' becomes legal only once the '/' has been passed, so a head can never hold the
      // end-of-input symbol.
      FAllowEoi = true;
      tail = ParseAlt();
      hasTail = true;
    }
    // ParseAlt stops without complaint at a character it can't take, so leftovers are caught here:
    // a stray ')' or a second '/'.
    if (FPos < FText.size()) Fail(std::string("unexpected '") + FText[FPos] + "'");
    return head;
  }

 private:
  [[noreturn]] void Fail(const std::string& message) {
    throw TGrammarError(FSpec.file, FLine, "pattern '" + FText + "': " + message);
  }

  bool AtEnd() const { return FPos >= FText.size(); }
  char Peek() const { return FText[FPos]; }

  // Alternation binds loosest, then concatenation in ParseCat, then the postfix operators in
  // ParseRepeat: "ab|c*" reads as (ab)|(c*). A single branch is returned bare, so an Alt node made
  // here has at least two kids.
  TNode ParseAlt() {
    TNode alt;
    alt.kind = TNode::Alt;
    alt.kids.push_back(ParseCat());
    while (!AtEnd() && Peek() == '|') {
      ++FPos;
      alt.kids.push_back(ParseCat());
    }
    if (alt.kids.size() == 1) return std::move(alt.kids[0]);
    return alt;
  }

  TNode ParseCat() {
    TNode cat;
    cat.kind = TNode::Cat;
    while (!AtEnd() && Peek() != '|' && Peek() != ')' && Peek() != '/') cat.kids.push_back(ParseRepeat());
    if (cat.kids.size() == 1) return std::move(cat.kids[0]);
    return cat;
  }

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  int ReadInt() {
    if (AtEnd() || !IsDigit(Peek())) Fail("expected a number in {m,n}");
    int value = 0;
    while (!AtEnd() && IsDigit(Peek())) {
      value = value * 10 + (Peek() - '0');
      // Testing after each digit keeps the value below 2560 at its highest, so a long run of
      // digits can't overflow the int. The limit also bounds how many copies TNfa::Build makes for
      // one repetition.
      if (value > 255) Fail("repetition count above 255");
      ++FPos;
    }
    return value;
  }

  // Postfix operators stack from the inside out: "a+?" becomes Opt(Plus(a)). A '{' counts as a
  // repetition only if a digit follows it; otherwise the loop ends and the next ParseAtom reads it
  // as a definition, so "a{name}" is a concatenation.
  TNode ParseRepeat() {
    TNode atom = ParseAtom();
    while (!AtEnd()) {
      char c = Peek();
      TNode wrap;
      if (c == '*' || c == '+' || c == '?') {
        ++FPos;
        wrap.kind = c == '*' ? TNode::Star : c == '+' ? TNode::Plus : TNode::Opt;
      } else if (c == '{' && FPos + 1 < FText.size() && IsDigit(FText[FPos + 1])) {
        ++FPos;
        wrap.kind = TNode::Rep;
        wrap.min = ReadInt();
        wrap.max = wrap.min;
        if (!AtEnd() && Peek() == ',') {
          ++FPos;
          // "{2,}" gives min 2 and max -1, "{2,4}" gives 2 and 4, and "{2}" keeps the max of 2 set
          // above.
          wrap.max = (!AtEnd() && Peek() == '}') ? -1 : ReadInt();
        }
        if (AtEnd() || Peek() != '}') Fail("expected '}'");
        ++FPos;
        if (wrap.max >= 0 && wrap.max < wrap.min) Fail("{m,n} with n below m");
        if (wrap.max == 0) Fail("{0} matches nothing");
      } else {
        break;
      }
      wrap.kids.push_back(std::move(atom));
      atom = std::move(wrap);
    }
    return atom;
  }

  // Literal bytes pass through here, so case folding applies inside quoted strings and to escaped
  // bytes as well.
  TNode SetNode(TByteSet set) {
    if (FNocase) FoldCase(set);
    TNode node;
    node.kind = TNode::Set;
    node.set = set;
    return node;
  }

  TNode ByteNode(unsigned char byte) {
    TByteSet set;
    set.set(byte);
    return SetNode(set);
  }

  static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // After a backslash.
  unsigned char ReadEscape() {
    // The caller has already consumed the backslash. "\x41" gives 4 * 16 + 1 = 65, and "\0" takes
    // no further digits, so "\012" is a zero byte followed by '1' and '2'. Any character without a
    // case of its own stands for itself, which is how "\/" or "\." becomes a literal.
    if (AtEnd()) Fail("'\\' at the end");
    char c = FText[FPos++];
    switch (c) {
      case 'n': return '\n';
      case 'r': return '\r';
      case 't': return '\t';
      case 'f': return '\f';
      case 'v': return '\v';
      case 'b': return '\b';
      case 'a': return '\a';
      case '0': return 0;
      case 'x': {
        int high = FPos < FText.size() ? HexValue(FText[FPos]) : -1;
        int low = FPos + 1 < FText.size() ? HexValue(FText[FPos + 1]) : -1;
        if (high < 0 || low < 0) Fail("\\x needs two hexadecimal digits");
        FPos += 2;
        return static_cast<unsigned char>(high * 16 + low);
      }
      default: return static_cast<unsigned char>(c);
    }
  }

  TNode ParseAtom() {
    if (AtEnd()) Fail("pattern ends early");
    char c = FText[FPos++];
    switch (c) {
      case '(': {
        if (!AtEnd() && Peek() == ')') Fail("empty group");
        TNode inner = ParseAlt();
        if (AtEnd() || Peek() != ')') Fail("missing ')'");
        ++FPos;
        return inner;
      }
      // Fail never returns, so these cases don't run on into the ones below them.
      case ')': Fail("unbalanced ')'");
      case '*':
      case '+':
      case '?': Fail(std::string("nothing to repeat before '") + c + "'");
      case '.': {
        TByteSet set;
        for (int b = 0; b < 256; ++b) set.set(b);
        // '.' matches any byte except a line feed. Folding is skipped because the set already
        // holds both cases of every letter.
        set.reset('\n');
        TNode node;
        node.kind = TNode::Set;
        node.set = set;
        return node;
      }
      case '$': {
        if (!FAllowEoi) Fail("'$' outside trailing context");
        TNode node;
        node.kind = TNode::Set;
        node.set.set(kEoiSymbol);
        return node;
      }
      case '\\': return ByteNode(ReadEscape());
      case '"': {
        TNode cat;
        cat.kind = TNode::Cat;
        while (!AtEnd() && Peek() != '"') {
          unsigned char byte = static_cast<unsigned char>(FText[FPos++]);
          if (byte == '\\') byte = ReadEscape();
          cat.kids.push_back(ByteNode(byte));
        }
        if (AtEnd()) Fail("unterminated string");
        ++FPos;
        if (cat.kids.empty()) Fail("empty string");
        if (cat.kids.size() == 1) return std::move(cat.kids[0]);
        return cat;
      }
      case '[': return ParseClass();
      case '{': {
        std::size_t close = FText.find('}', FPos);
        if (close == std::string::npos) Fail("missing '}'");
        std::string name = FText.substr(FPos, close - FPos);
        auto found = FSpec.defines.find(name);
        if (found == FSpec.defines.end()) Fail("unknown definition {" + name + "}");
        // FExpanding holds the definitions that are open at this moment, so a cycle such as a -> b
        // -> a is reported instead of recursing without end.
        if (FExpanding.count(name)) Fail("definition {" + name + "} refers to itself");
        FPos = close + 1;
        return Expand(name, found->second);
      }
      default: return ByteNode(static_cast<unsigned char>(c));
    }
  }

  // Parses the definition as a pattern of its own and returns one subtree, so it acts as if
  // bracketed: with d = "a|b", "{d}c" means (a|b)c. While it runs, FText is the definition's text,
  // and errors quote that text. Neither '/' nor '$' is accepted inside a definition, even when it
  // is used in trailing context.
  TNode Expand(const std::string& name, const std::string& pattern) {
    std::string savedText = FText;
    std::size_t savedPos = FPos;
    bool savedEoi = FAllowEoi;
    FExpanding.insert(name);
    FText = pattern;
    FPos = 0;
    FAllowEoi = false;
    TNode inner = ParseAlt();
    if (FPos < FText.size()) Fail(std::string("unexpected '") + FText[FPos] + "'");
    // Releasing the name lets the same definition appear again later in the pattern, as in
    // "{d}{d}"; only nesting within itself is refused.
    FExpanding.erase(name);
    FText = savedText;
    FPos = savedPos;
    FAllowEoi = savedEoi;
    return inner;
  }

  TNode ParseClass() {
    bool negate = false;
    if (!AtEnd() && Peek() == '^') {
      negate = true;
      ++FPos;
    }
    TByteSet set;
    bool first = true;
    while (true) {
      if (AtEnd()) Fail("unterminated byte class");
      char c = Peek();
      // A ']' in first place, also right after '^', is an ordinary member, so "[]a]" holds ']' and
      // 'a', and "[]" is unterminated.
      if (c == ']' && !first) {
        ++FPos;
        break;
      }
      first = false;
      ++FPos;
      unsigned char low = static_cast<unsigned char>(c);
      if (c == '\\') low = ReadEscape();
      unsigned char high = low;
      // A '-' makes a range only when something other than the closing ']' follows it, so the '-'
      // in "[a-]" is a literal member.
      if (FPos + 1 < FText.size() && Peek() == '-' && FText[FPos + 1] != ']') {
        ++FPos;
        char h = FText[FPos++];
        high = static_cast<unsigned char>(h);
        if (h == '\\') high = ReadEscape();
        if (high < low) Fail("byte range out of order");
      }
      // The counter is an int because an unsigned char would wrap from 255 to 0 and never end a
      // range whose top is 255.
      for (int b = low; b <= high; ++b) set.set(b);
    }
    // Folding has to come before negation: without case, "[^a]" must exclude both 'a' and 'A'.
    // Folding the flipped set instead would find 'A' in it and put 'a' back.
    if (FNocase) FoldCase(set);
    if (negate) {
      set.flip();
      // The flip also turns on the end-of-input bit, which a negated class must not match. A line
      // feed does stay in unless the class names it.
      set.reset(kEoiSymbol);
    }
    TNode node;
    node.kind = TNode::Set;
    node.set = set;
    return node;
  }

  const TGrammarSpec& FSpec;
  int FLine;
  bool FNocase;
  std::string FText;
  std::size_t FPos = 0;
  bool FAllowEoi = false;
  std::set<std::string> FExpanding;
};

// ------------------------------------------------------------------------------------------------
// Nondeterministic automaton
struct TNfa {
  // States refer to each other by index into `states`, since the vector grows while the automaton
  // is being built and pointers or references into it would not survive.
  struct TState {
    std::vector<int> eps;
    std::vector<std::pair<int, int>> edges;  // set index, target
    int accept = -1;                         // label; lower wins
  };
  std::vector<TState> states;
  std::vector<TByteSet> sets;

  int Add() {
    states.emplace_back();
    return static_cast<int>(states.size()) - 1;
  }

  // Equal sets share one index, which keeps the byte-class signatures in BuildLexTables short.
  int SetIndex(const TByteSet& set) {
    for (std::size_t i = 0; i < sets.size(); ++i)
      if (sets[i] == set) return static_cast<int>(i);
    sets.push_back(set);
    return static_cast<int>(sets.size()) - 1;
  }

  // Returns {start, end}.
  std::pair<int, int> Build(const TNode& node) {
    // Each call adds fresh states, so building the same node twice gives two independent
    // fragments. The end state has no outgoing moves yet when it is returned; the caller links it
    // on or gives it an accept label.
    switch (node.kind) {
      case TNode::Set: {
        int s = Add(), e = Add();
        int index = SetIndex(node.set);
        states[s].edges.push_back({index, e});
        return {s, e};
      }
      case TNode::Cat: {
        int s = Add();
        // With no kids the start is also the end, so the fragment matches the empty text.
        int cur = s;
        for (const auto& kid : node.kids) {
          auto [ks, ke] = Build(kid);
          states[cur].eps.push_back(ks);
          cur = ke;
        }
        return {s, cur};
      }
      case TNode::Alt: {
        int s = Add(), e = Add();
        for (const auto& kid : node.kids) {
          auto [ks, ke] = Build(kid);
          states[s].eps.push_back(ks);
          states[ke].eps.push_back(e);
        }
        return {s, e};
      }
      case TNode::Star:
      case TNode::Plus:
      case TNode::Opt: {
        int s = Add(), e = Add();
        auto [ks, ke] = Build(node.kids[0]);
        states[s].eps.push_back(ks);
        states[ke].eps.push_back(e);
        // The edge from s to e allows zero passes and is left out for Plus; the edge from ke back
        // to ks allows another pass and is left out for Opt. Star gets both.
        if (node.kind != TNode::Plus) states[s].eps.push_back(e);
        if (node.kind != TNode::Opt) states[ke].eps.push_back(ks);
        return {s, e};
      }
      // Repetition is unrolled into copies: x{2,4} becomes x x x? x?, and x{2,} becomes x x x*.
      // Nested counts multiply, so (x{100}){100} builds 10000 copies of x.
      case TNode::Rep: {
        TNode cat;
        cat.kind = TNode::Cat;
        for (int i = 0; i < node.min; ++i) cat.kids.push_back(node.kids[0]);
        if (node.max < 0) {
          TNode star;
          star.kind = TNode::Star;
          star.kids.push_back(node.kids[0]);
          cat.kids.push_back(star);
        } else {
          for (int i = node.min; i < node.max; ++i) {
            TNode opt;
            opt.kind = TNode::Opt;
            opt.kids.push_back(node.kids[0]);
            cat.kids.push_back(opt);
          }
        }
        return Build(cat);
      }
    }
    return {0, 0};
  }
};

// ------------------------------------------------------------------------------------------------
// Deterministic automaton over byte classes; state 0 is dead.
class TDfaBuilder {
 public:
  TDfaBuilder(const TNfa& nfa, const std::vector<int>& classRep, std::uint32_t classCount)
      : FNfa(nfa), FClassRep(classRep), FClassCount(classCount) {
    // Row 0 of the table and accept value 0 belong to the dead state, which goes back to itself on
    // every class. FNext holds one row of FClassCount entries for each entry of FAccept, and both
    // must grow together.
    FNext.assign(classCount, 0);
    FAccept.push_back(0);
  }

  // Subset construction from the given roots, returning the id of the start state. Calls append to
  // the same table but each has its own `ids`, so states that are equal across calls are
  // duplicated here and left for Minimise to merge. Empty roots give the dead state.
  std::uint32_t Build(const std::vector<int>& roots) {
    std::vector<int> start = Closure(roots);
    std::map<std::vector<int>, std::uint32_t> ids;
    std::vector<std::vector<int>> work;
    auto idOf = [&](std::vector<int> set) -> std::uint32_t {
      if (set.empty()) return 0;
      auto found = ids.find(set);
      if (found != ids.end()) return found->second;
      std::uint32_t id = static_cast<std::uint32_t>(FAccept.size());
      int best = -1;
      for (int s : set) {
        int label = FNfa.states[s].accept;
        if (label >= 0 && (best < 0 || label < best)) best = label;
      }
      // Accept values are stored one higher than the label, so 0 can mean "accepts nothing": rule
      // 0 becomes 1. Where several rules end in the same subset the lowest label is kept, so the
      // earlier token line wins a tie.
      FAccept.push_back(best + 1);
      FNext.resize(FNext.size() + FClassCount, 0);
      ids.emplace(set, id);
      work.push_back(std::move(set));
      return id;
    };
    std::uint32_t startId = idOf(start);
    while (!work.empty()) {
      std::vector<int> set = std::move(work.back());
      work.pop_back();
      std::uint32_t from = ids[set];
      for (std::uint32_t cls = 0; cls < FClassCount; ++cls) {
        int symbol = FClassRep[cls];
        // Padding classes have no representative symbol; their entries keep the 0 that the resize
        // wrote and so lead to the dead state.
        if (symbol < 0) continue;
        std::vector<int> moved;
        for (int s : set)
          for (const auto& [setIndex, target] : FNfa.states[s].edges)
            if (FNfa.sets[setIndex].test(symbol)) moved.push_back(target);
        if (moved.empty()) continue;
        // The target id is taken before the table is indexed, because idOf may enlarge FNext and
        // move its storage.
        std::uint32_t to = idOf(Closure(moved));
        FNext[from * FClassCount + cls] = to;
      }
    }
    return startId;
  }

  std::vector<std::uint32_t>& Next() { return FNext; }
  std::vector<std::int32_t>& Accept() { return FAccept; }

 private:
  std::vector<int> Closure(const std::vector<int>& roots) {
    std::vector<char> seen(FNfa.states.size(), 0);
    std::vector<int> stack(roots.begin(), roots.end());
    std::vector<int> out;
    while (!stack.empty()) {
      int s = stack.back();
      stack.pop_back();
      if (seen[s]) continue;
      seen[s] = 1;
      out.push_back(s);
      for (int t : FNfa.states[s].eps) stack.push_back(t);
    }
    // The subset serves as a map key, so it needs one canonical order.
    std::sort(out.begin(), out.end());
    // Keep only states that matter: those with edges or an accept label.
    std::vector<int> kept;
    // States with only empty moves do nothing once their closure has been taken. Dropping them
    // lets subsets that differ only in such states share one id.
    for (int s : out)
      if (!FNfa.states[s].edges.empty() || FNfa.states[s].accept >= 0) kept.push_back(s);
    return kept;
  }

  const TNfa& FNfa;
  const std::vector<int>& FClassRep;
  std::uint32_t FClassCount;
  std::vector<std::uint32_t> FNext;
  std::vector<std::int32_t> FAccept;
};

// Moore's partition refinement over the whole table; state 0 (dead) stays 0.
void Minimise(std::vector<std::uint32_t>& next, std::vector<std::int32_t>& accept, std::uint32_t classCount,
              std::vector<std::uint32_t>& starts) {
  const std::size_t n = accept.size();
  std::vector<std::uint32_t> block(n);
  {
    std::map<std::int32_t, std::uint32_t> byAccept;
    // State 0 has accept value 0 and is visited first below, so block 0 stays the dead one in
    // every round. States from which nothing can be accepted end up in it as well.
    byAccept[0] = 0;  // the dead state's block is numbered first
    for (std::size_t s = 0; s < n; ++s) {
      // Starting from one block per accept value means states that accept different rules can
      // never be merged.
      auto found = byAccept.find(accept[s]);
      if (found == byAccept.end()) found = byAccept.emplace(accept[s], static_cast<std::uint32_t>(byAccept.size())).first;
      block[s] = found->second;
    }
  }
  std::size_t blockCount = 0;
  for (;;) {
    std::map<std::vector<std::uint32_t>, std::uint32_t> signatures;
    std::vector<std::uint32_t> newBlock(n);
    std::vector<std::uint32_t> signature(classCount + 1);
    // State 0 first so that its block keeps number 0.
    for (std::size_t s = 0; s < n; ++s) {
      // Two states stay together only if they were together before and, class by class, lead to
      // the same blocks. As the old block is part of the signature, a round can only split blocks,
      // so an unchanged count means that nothing was split and the partition is final.
      signature[0] = block[s];
      for (std::uint32_t c = 0; c < classCount; ++c) signature[c + 1] = block[next[s * classCount + c]];
      auto found = signatures.find(signature);
      if (found == signatures.end())
        found = signatures.emplace(signature, static_cast<std::uint32_t>(signatures.size())).first;
      newBlock[s] = found->second;
    }
    block.swap(newBlock);
    if (signatures.size() == blockCount) break;
    blockCount = signatures.size();
  }
  std::vector<std::uint32_t> newNext(blockCount * classCount, 0);
  std::vector<std::int32_t> newAccept(blockCount, 0);
  for (std::size_t s = 0; s < n; ++s) {
    std::uint32_t b = block[s];
    // All states of a block agree on the accept value and on their target blocks, so it makes no
    // difference which of them writes the row last.
    newAccept[b] = accept[s];
    for (std::uint32_t c = 0; c < classCount; ++c) newNext[b * classCount + c] = block[next[s * classCount + c]];
  }
  for (auto& start : starts) start = block[start];
  next.swap(newNext);
  accept.swap(newAccept);
}

}  // namespace

// Gathers the tokens from the declarations and from every lexical state into one map of names to
// numbers. Repeating a token with the same name and number is fine, but a name with two numbers or
// a number with two names throws with the line of the later use.
std::map<std::string, int> CollectTokens(const TGrammarSpec& spec) {
  std::map<std::string, int> byName;
  std::map<int, std::string> byNumber;
  auto add = [&](int number, const std::string& name, int line) {
    if (number > 16383) throw TGrammarError(spec.file, line, "token number " + std::to_string(number) + " above 16383");
    auto named = byName.find(name);
    if (named != byName.end() && named->second != number)
      throw TGrammarError(spec.file, line,
                          "token '" + name + "' has numbers " + std::to_string(named->second) + " and " +
                              std::to_string(number));
    auto numbered = byNumber.find(number);
    if (numbered != byNumber.end() && numbered->second != name)
      throw TGrammarError(spec.file, line,
                          "token number " + std::to_string(number) + " names '" + numbered->second + "' and '" +
                              name + "'");
    if (name == "eof" || name == "%error") throw TGrammarError(spec.file, line, "'" + name + "' is reserved");
    byName[name] = number;
    byNumber[number] = name;
  };
  for (const auto& token : spec.declaredTokens) add(token.number, token.name, token.line);
  for (const auto& state : spec.states)
    for (const auto& token : state.tokens) add(token.number, token.name, token.line);
  return byName;
}

TLexTables BuildLexTables(const TGrammarSpec& spec) {
  TLexTables tables;
  tables.grammar = spec.name;
  std::map<std::string, int> tokens = CollectTokens(spec);

  std::map<std::string, int> stateIndex;
  for (std::size_t i = 0; i < spec.states.size(); ++i) stateIndex[spec.states[i].name] = static_cast<int>(i);

  // Token names for TokenToString: a token is ignored when every line of it is.
  std::map<int, bool> ignoredByNumber;
  for (const auto& state : spec.states)
    for (const auto& token : state.tokens) {
      auto found = ignoredByNumber.find(token.number);
      // The flags are combined with "and", so one line that keeps the token makes it count as not
      // ignored. Tokens that are only declared have no entry and come out as 0 below.
      ignoredByNumber[token.number] = (found == ignoredByNumber.end() ? true : found->second) && token.ignore;
    }
  for (const auto& [name, number] : tokens) {
    tables.tokenNumbers.push_back(number);
    tables.tokenNames.push_back(name);
    auto found = ignoredByNumber.find(number);
    tables.tokenIgnored.push_back(found != ignoredByNumber.end() && found->second ? 1 : 0);
  }

  TNfa nfa;
  struct TStateRoots {
    std::vector<int> roots;
  };
  std::vector<TStateRoots> stateRoots(spec.states.size());
  struct TTrailRoots {
    int head;
    int tailReverse;
  };
  std::vector<TTrailRoots> trailRoots;

  for (std::size_t si = 0; si < spec.states.size(); ++si) {
    const auto& state = spec.states[si];
    for (const auto& token : state.tokens) {
      TPatternParser parser(spec, token.line, spec.nocase || token.nocase);
      bool hasTail = false;
      TNode tail;
      TNode head = parser.ParseToken(token.pattern, hasTail, tail);
      if (Nullable(head)) throw TGrammarError(spec.file, token.line, "pattern '" + token.pattern + "' matches the empty text");
      if (hasTail && ContainsEoi(tail)) {
        // '$' must be the last thing matched: nothing may follow it.
        TNode probe = Reversed(tail);
        // In the reversed tail, an end of input may only be the first symbol read.
        TNfa check;
        int cs = check.Build(probe).first;
        // Walks the reversed tail, noting whether a symbol has been consumed yet. For "a/b$" the
        // '$' is read first and passes; for "a/$b" the 'b' comes first, so '$' is met with
        // `consumed` true and is refused. A state can be reached both ways, so visits are recorded
        // per state and flag.
        std::vector<std::pair<int, bool>> stack{{cs, false}};
        std::set<std::pair<int, bool>> visited;
        while (!stack.empty()) {
          auto [s, consumed] = stack.back();
          stack.pop_back();
          if (!visited.insert({s, consumed}).second) continue;
          for (int t : check.states[s].eps) stack.push_back({t, consumed});
          for (const auto& [setIndex, target] : check.states[s].edges) {
            if (check.sets[setIndex].test(kEoiSymbol) && consumed)
              throw TGrammarError(spec.file, token.line, "pattern '" + token.pattern + "': '$' must end the trailing context");
            stack.push_back({target, true});
          }
        }
      }
      TLexRuleView rule{};
      rule.token = token.number;
      rule.flags = 0;
      rule.target = -1;
      rule.trail = -1;
      if (token.ignore) rule.flags |= kRuleIgnore;
      if (token.action != TStateAction::None) {
        if (token.action == TStateAction::Pop) {
          rule.flags |= kRulePop;
        } else {
          auto found = stateIndex.find(token.target);
          if (found == stateIndex.end())
            throw TGrammarError(spec.file, token.line, "unknown state '" + token.target + "'");
          rule.flags |= token.action == TStateAction::Push ? kRulePush : kRuleGoto;
          rule.target = found->second;
        }
      }
      if (HeadMayHoldLf(head)) rule.flags |= kRuleMayHoldLf;
      // Rules are numbered across all lexical states in the order of their lines. The number is
      // the accept label set below, so the order decides ties between matches of equal length.
      int ruleIndex = static_cast<int>(tables.rules.size());
      TNode whole;
      if (hasTail) {
        // A rule with trailing context is built three times: head and tail joined, which is what
        // the lexical state matches, then the head alone and the reversed tail alone as separate
        // automata. Those two need only accept or not, so their label is simply 0.
        whole.kind = TNode::Cat;
        whole.kids.push_back(head);
        whole.kids.push_back(tail);
        rule.trail = static_cast<int>(trailRoots.size());
        auto [hs, he] = nfa.Build(head);
        nfa.states[he].accept = 0;
        auto [ts, te] = nfa.Build(Reversed(tail));
        nfa.states[te].accept = 0;
        trailRoots.push_back({hs, ts});
      } else {
        whole = head;
      }
      auto [ws, we] = nfa.Build(whole);
      nfa.states[we].accept = ruleIndex;
      stateRoots[si].roots.push_back(ws);
      tables.rules.push_back(rule);
    }
  }

  // Byte classes: bytes that every set treats alike share a class; the end of input is last.
  std::map<std::vector<bool>, std::uint8_t> classBySignature;
  tables.byteClass.assign(256, 0);
  std::vector<int> classRep;
  // The sets must be complete here, so this follows the loop that builds every rule. With just the
  // sets [a-z] and [x], the bytes fall into three classes: those in neither, a to w with y and z,
  // and x alone. A class's number is also its index in classRep, whose entry is the lowest byte of
  // the class.
  for (int b = 0; b < 256; ++b) {
    std::vector<bool> signature(nfa.sets.size());
    for (std::size_t i = 0; i < nfa.sets.size(); ++i) signature[i] = nfa.sets[i].test(b);
    auto found = classBySignature.find(signature);
    if (found == classBySignature.end()) {
      found = classBySignature.emplace(signature, static_cast<std::uint8_t>(classBySignature.size())).first;
      classRep.push_back(b);
    }
    tables.byteClass[b] = found->second;
  }
  // A power of two, so that the run time finds a state's id by a shift; the padding classes
  // lead nowhere and the end of input takes the last.
  std::size_t classCount = 1;
  while (classCount < classRep.size() + 1) classCount *= 2;
  // With 5 byte classes, 6 are needed and classCount is 8: classes 5 and 6 are padding marked -1,
  // and class 7 is the end of input.
  classRep.resize(classCount - 1, -1);
  classRep.push_back(kEoiSymbol);
  tables.classCount = static_cast<std::uint32_t>(classRep.size());

  TDfaBuilder dfa(nfa, classRep, tables.classCount);
  std::vector<std::uint32_t> starts;
  // `starts` holds one entry per lexical state in order, followed by a pair for each trail, head
  // then reversed tail. The code that reads it back below relies on this layout.
  for (const auto& roots : stateRoots) starts.push_back(dfa.Build(roots.roots));
  for (const auto& trail : trailRoots) {
    starts.push_back(dfa.Build({trail.head}));
    starts.push_back(dfa.Build({trail.tailReverse}));
  }
  // Minimise renumbers the states and rewrites `starts` to match, so it has to run before anything
  // is copied out of `starts`.
  Minimise(dfa.Next(), dfa.Accept(), tables.classCount, starts);
  tables.next = std::move(dfa.Next());
  tables.accept = std::move(dfa.Accept());
  // The run time's form: targets premultiplied by the class count, with the rule they accept.
  if (static_cast<std::uint64_t>(tables.accept.size()) * tables.classCount > kLexOffsetMask + 1)
    throw TGrammarError(spec.file, 0, "the lexer automaton is too large");
  if (tables.rules.size() > kLexMaxRules) throw TGrammarError(spec.file, 0, "too many token lines");
  // Each entry combines the target's row offset in the low bits with the target's accept value,
  // which is the rule plus one, above kLexRuleShift. With 8 classes, target 3 accepting rule 4
  // gives offset 24 with 5 in the upper bits. The two size checks come first because either part
  // could otherwise spill over its bits.
  for (auto& entry : tables.next)
    entry = entry * tables.classCount | static_cast<std::uint32_t>(tables.accept[entry]) << kLexRuleShift;
  // Start values are plain row offsets and carry no accept bits.
  for (auto& start : starts) start *= tables.classCount;
  for (std::size_t si = 0; si < spec.states.size(); ++si) {
    tables.stateNames.push_back(spec.states[si].name);
    tables.stateStarts.push_back(starts[si]);
  }
  for (std::size_t ti = 0; ti < trailRoots.size(); ++ti) {
    // With 2 lexical states, trail 1 has its head at starts[4] and its reversed tail at starts[5].
    std::size_t base = spec.states.size() + ti * 2;
    tables.trails.push_back({starts[base], starts[base + 1]});
  }
  return tables;
}

// The view owns nothing: its pointers lead into this object's vectors and strings, so it is valid
// only while the tables live unchanged. FStates and FTokens are refilled on each call, so a new
// call can invalidate the arrays of an earlier view. They are filled completely before data() is
// taken, since growth could move them.
TLexTableView TLexTables::View() {
  FStates.clear();
  for (std::size_t i = 0; i < stateNames.size(); ++i) FStates.push_back({stateNames[i].c_str(), stateStarts[i]});
  FTokens.clear();
  for (std::size_t i = 0; i < tokenNames.size(); ++i)
    FTokens.push_back({tokenNumbers[i], tokenNames[i].c_str(), tokenIgnored[i]});
  TLexTableView view{};
  view.grammar = grammar.c_str();
  view.byteClass = byteClass.data();
  view.classCount = classCount;
  view.dfaStateCount = static_cast<std::uint32_t>(accept.size());
  view.next = next.data();
  view.accept = accept.data();
  view.states = FStates.data();
  view.stateCount = static_cast<std::uint32_t>(FStates.size());
  view.rules = rules.data();
  view.ruleCount = static_cast<std::uint32_t>(rules.size());
  view.trails = trails.data();
  view.trailCount = static_cast<std::uint32_t>(trails.size());
  view.tokens = FTokens.data();
  view.tokenCount = static_cast<std::uint32_t>(FTokens.size());
  return view;
}

}  // namespace halyard::grammar
