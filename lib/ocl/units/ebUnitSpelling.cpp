// Unit names as senders write them, read over the vocabulary's own definitions.
#include "ocl/units/ebUnitSpelling.h"

#include <array>
#include <cmath>
#include <vector>

#include "ocl/OCLExceptions.h"

namespace halyard {

namespace {

struct TPrefix {
  char Letter;
  int Exponent;
};

// The SI prefixes laboratories put on clinical units. The large ones (M, G, T ...) are left out
// on purpose: in the case-sensitive form "M" is mega, and a capitalised "Mmol" or "Mg" is far
// more often a millimole or a milligram to its writer, so such a name stays unread.
constexpr std::array<TPrefix, 8> kPrefixes = {{{'k', 3},
                                               {'d', -1},
                                               {'c', -2},
                                               {'m', -3},
                                               {'u', -6},
                                               {'n', -9},
                                               {'p', -12},
                                               {'f', -15}}};

// The atoms that take a prefix: UCUM's metric units among the definitions.
constexpr std::array<const char*, 33> kMetricAtoms = {
    "m",  "g",   "s",  "A",  "K",  "mol", "cd", "rad", "sr", "Hz",   "N",    "Pa",
    "J",  "W",   "V",  "C",  "F",  "ohm", "S",  "Wb",  "T",  "H",    "lm",   "lx",
    "Bq", "Gy",  "Sv", "kat", "L", "U",   "IU", "[IU]", "[iU]"};

bool IsMetric(const std::string& name) {
  for (const char* atom : kMetricAtoms)
    if (name == atom) return true;
  return false;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
char Upper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

TRef<IGelloMeasureUnits> PowerOfTen(int exponent) {
  TRef<IGelloMeasureUnits> units = NewGelloMeasureUnits();
  return units->Multiply(std::pow(10.0, exponent));
}

// The decimal number of `text` when it is one to nine digits, else -1.
long Digits(const std::string& text) {
  if (text.empty() || text.size() > 9) return -1;
  long value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

class TSpellingReader {
 public:
  TSpellingReader(const TUnitAtomLookup& atom, bool caseless) : FAtom(atom), FCaseless(caseless) {}

  // The units of one term, none when it spells none.
  TRef<IGelloMeasureUnits> Term(std::string term, bool first) {
    if (first && term.size() > 1 && (term[0] == 'x' || term[0] == 'X') && IsDigit(term[1]))
      term.erase(0, 1);
    if (term.empty()) return nullptr;
    // An integer factor, or a power of ten as 10*9 or 10^9.
    if (const long value = Digits(term); value > 0) return NewGelloMeasureUnits()->Multiply(double(value));
    if (term.size() > 3 && term.compare(0, 2, "10") == 0 && (term[2] == '*' || term[2] == '^')) {
      std::string power = term.substr(3);
      bool negative = false;
      if (!power.empty() && (power[0] == '-' || power[0] == '+')) {
        negative = power[0] == '-';
        power.erase(0, 1);
      }
      const long exponent = power.size() <= 2 ? Digits(power) : -1;
      if (exponent < 0) return nullptr;
      return PowerOfTen(negative ? -int(exponent) : int(exponent));
    }
    if (TRef<IGelloMeasureUnits> units = Atom(term)) return units;
    // An atom raised to a power: m2, mm3, s-1, m^2.
    std::size_t at = term.size();
    while (at > 0 && IsDigit(term[at - 1])) --at;
    if (at == term.size() || term.size() - at > 1) return nullptr;
    const int exponentDigits = term[at] - '0';
    bool negative = false;
    if (at > 0 && (term[at - 1] == '-' || term[at - 1] == '+')) negative = term[--at] == '-';
    if (at > 0 && term[at - 1] == '^') --at;
    if (at == 0 || exponentDigits == 0 || IsDigit(term[at - 1])) return nullptr;
    TRef<IGelloMeasureUnits> base = Atom(term.substr(0, at));
    if (!base) return nullptr;
    return base->Power(negative ? -exponentDigits : exponentDigits);
  }

 private:
  // A defined name, the litre as "l", or a metric one with a prefix.
  TRef<IGelloMeasureUnits> Atom(const std::string& name) {
    if (TRef<IGelloMeasureUnits> units = Plain(name)) return units;
    if (name.size() < 2) return nullptr;
    for (const TPrefix& prefix : kPrefixes) {
      if ((FCaseless ? Upper(name[0]) != Upper(prefix.Letter) : name[0] != prefix.Letter)) continue;
      TRef<IGelloMeasureUnits> units = Plain(name.substr(1));
      if (units && IsMetric(units->Name())) return units->Multiply(std::pow(10.0, prefix.Exponent));
    }
    return nullptr;
  }
  TRef<IGelloMeasureUnits> Plain(const std::string& name) {
    if (TRef<IGelloMeasureUnits> units = FAtom(name, FCaseless)) return units;
    // UCUM reads "l" as it reads "L": both are the litre.
    if (!FCaseless && name == "l") return FAtom("L", false);
    return nullptr;
  }

  const TUnitAtomLookup& FAtom;
  bool FCaseless;
};

// One term of a name and the operator before it ('.', '/', or 0 for the first).
struct TTerm {
  char Operator;
  std::string Text;
  bool Annotated;
};

// The name cut into terms, annotations taken out; false when it cannot be cut so.
bool Terms(const std::string& name, std::vector<TTerm>& terms) {
  terms.push_back({0, std::string(), false});
  int square = 0;
  bool divided = false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '{') {
      const std::size_t end = name.find('}', i);
      if (end == std::string::npos) return false;
      terms.back().Annotated = true;
      i = end;
      continue;
    }
    if (c == '[') ++square;
    if (c == ']' && --square < 0) return false;
    if (c == '(' || c == ')' || c == ':' || c == '}' || c == ' ' ||
        static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E)
      return false;
    if (square == 0 && (c == '.' || c == '/')) {
      if (c == '.' && divided) return false;
      if (c == '/') divided = true;
      terms.push_back({c, std::string(), false});
      continue;
    }
    terms.back().Text += c;
  }
  return square == 0;
}

TRef<IGelloMeasureUnits> Read(const std::string& name, const TUnitAtomLookup& atom, bool caseless) {
  std::vector<TTerm> terms;
  if (!Terms(name, terms)) return nullptr;
  TSpellingReader reader(atom, caseless);
  TRef<IGelloMeasureUnits> result = NewGelloMeasureUnits();
  for (std::size_t i = 0; i < terms.size(); ++i) {
    const TTerm& term = terms[i];
    TRef<IGelloMeasureUnits> units;
    if (term.Text.empty()) {
      // "/uL" is one per microlitre; an annotation alone is the number 1.
      const bool leadingPer = i == 0 && terms.size() > 1 && terms[1].Operator == '/';
      if (!term.Annotated && !leadingPer) return nullptr;
      units = NewGelloMeasureUnits();
    } else {
      units = reader.Term(term.Text, i == 0);
    }
    if (!units) return nullptr;
    result = term.Operator == '/' ? result->Divide(units.get()) : result->Multiply(units.get());
  }
  return result;
}

}  // namespace

TRef<IGelloMeasureUnits> ReadUnitSpelling(const std::string& name, const TUnitAtomLookup& atom) {
  if (name.empty() || name.size() > kMaxUnitSpelling) return nullptr;
  // The micro sign and the Greek mu are the "u" of UCUM's plain-letter form.
  std::string text;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    const auto next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
    if ((byte == 0xC2 && next == 0xB5) || (byte == 0xCE && next == 0xBC)) {
      text += 'u';
      ++i;
    } else {
      text += name[i];
    }
  }
  try {
    if (TRef<IGelloMeasureUnits> units = Read(text, atom, false)) return units;
    bool lower = false, upper = false;
    for (char c : text) {
      lower = lower || IsLower(c);
      upper = upper || IsUpper(c);
    }
    if (lower && upper) return nullptr;
    return Read(text, atom, true);
  } catch (const EGelloMeasureException&) {
    return nullptr;  // an exponent out of range spells nothing
  }
}

}  // namespace halyard
