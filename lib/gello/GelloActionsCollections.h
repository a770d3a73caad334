// The texts of the GELLO compiler's collection operations: the "->" arrow, the operation's
// bodies with implicit, named and typed iterators, iterate with its accumulator, and join.
#pragma once

namespace halyard {

inline constexpr const char* kGelloIteratorScope = "_iterator_vars_";
inline constexpr const char* kGelloMissingParameterList = "Missing Parameter list to method call";
inline constexpr const char* kGelloOperandNotCollection = "operand must be collection.";
inline constexpr const char* kGelloIncompatibleTypes = "incompatible types";
inline constexpr const char* kGelloCollectionOpNotDefined = "collection operator not defined - ";
inline constexpr const char* kGelloCollectionOpNoMatch =
    "collection operator does not match this parameter list - ";
inline constexpr const char* kGelloNotCollectionOp = " is not a collection operator. use \".\" instead";
inline constexpr const char* kGelloJoinNotSupported = "join is not supported";

}  // namespace halyard
