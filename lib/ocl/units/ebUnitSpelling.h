// Unit names as laboratories and other senders write them, read as products of the units the
// vocabulary defines: "mmol/l" is mmol per litre, "10*9/L" and "x10^9/L" a billion per litre,
// "mm3" a cubic millimetre, "µmol/L" and "umol/L" one unit, "MG/DL" mg/dL.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ocl/units/ebGelloMeasure.h"

namespace halyard {

// The units a name of the vocabulary's own definitions stands for. `caseless`: the one name
// that equals it with the case of ASCII letters ignored, none when no name or more than one
// does.
using TUnitAtomLookup =
    std::function<TRef<IGelloMeasureUnits>(const std::string& name, bool caseless)>;

// Names longer than this are not read: no sender writes one, and rule data could.
inline constexpr std::size_t kMaxUnitSpelling = 64;

// The units `name` spells, none when it spells none it can be sure of. The name is read as
// UCUM's case-sensitive form: terms joined by "." (times) and "/" (per), a leading "/" for
// "one per"; a term is a defined name, or one with an SI prefix (k, d, c, m, u, n, p, f), or an
// integer factor (10, 10*9, 10^9, with "x" before the first), each may end in an exponent (m2,
// s-1, m^2); "l" is the litre as "L" is; "µ" (micro sign or Greek mu) is "u"; annotations in
// braces are no part of the unit. A name written in one case only that does not read so is read
// with the case ignored (UCUM's case-insensitive form: MG/DL, MMOL/L, MIU/L). Names that stay
// unread: mixed case read no other way ("Mmol/L": a megamole in UCUM, a millimole to its
// writer), a "." after a "/" (mg/kg.d: per day to its writer, times a day in UCUM), brackets
// around terms, a ":" (substances are the definitions' own), and names past kMaxUnitSpelling.
TRef<IGelloMeasureUnits> ReadUnitSpelling(const std::string& name, const TUnitAtomLookup& atom);

}  // namespace halyard
