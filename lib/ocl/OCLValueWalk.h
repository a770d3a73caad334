// Walks over values that nest without bound: a run may wrap a collection in a new one at every
// element, or a tuple in a tuple, a hundred thousand levels deep. Each walk keeps the values it
// has entered on a list of its own, never a native frame per level, so a value's text, literal
// and equality hold on any thread's stack whatever its depth.
#pragma once

#include <string>
#include <vector>

#include "ocl/OCLIntf.h"

namespace halyard {

class TOCLAny;
class TOCLCollection;

// The text forms one walker writes: the display text of a Bag, Sequence or Set ("Sequence{1,2}",
// at most 21 elements a collection), the literal (GetasLiteral: every element and property) and
// the literal with class names where a part's class is not the one its place declares
// (impliedLiteral).
enum class TOCLTextForm { Display, Literal, Implied };

// The levels of collections a display text shows: a collection deeper than this is shown as its
// opening, "..." when it has elements, and "}", as a collection's 22nd element is cut. The
// literal and the implied literal are always whole.
inline constexpr int kOCLShownLevels = 1000;

// `value` in `form`, as its own form method gives it. The parts whose form is the walker's (the
// library's own collections and tuples, of exactly those classes) are entered on the walk's
// list; any other part is asked for its form. A part met again inside itself is "null".
// `explicitType` is the implied literal's declared class (null: none); `opening` the display
// text's kind ("Bag{").
std::string OCLWalkText(TOCLAny& value, TOCLTextForm form, const TRef<IRTTIClass>& explicitType = nullptr,
                        const char* opening = nullptr);

// The equality of a Sequence (`sequence` true) or a Set: `receiver` equals `other` as its kind
// has it, nested Sequences and Sets compared on the walk's list. Raises what element equality
// raises (a failed element or probe).
bool OCLWalkEqual(TOCLCollection& receiver, const TRef<IOCLAny>& other, bool sequence);

// The elements of a collection reference along its iterator, in order (none for what is no
// collection); each visits the rule's budget.
std::vector<TRef<IOCLAny>> OCLElementsOf(IInterface* collection);

}  // namespace halyard
