/*
 * Builds the texts of socket errors with the code at the end, and keeps both error numbers on the
 * exception.
 */
#include "wlt/WltExceptions.h"

#include "core/VarRec.h"

namespace halyard {

namespace {

constexpr const char* kSocketError = "Socket error in %s: %d";
constexpr const char* kSocketErrorPrefix = "Socket error in ";

}  // namespace

EwltSocketError::EwltSocketError(std::string_view context, int errNo, int sysErrno)
    : EwltException(kSocketError, {std::string(context), errNo}),
      FErrNo(errNo),
      FSysErrno(sysErrno) {}

// The context is a format with arguments of its own, joined ahead of errNo: "bind %s" with "x" and
// 5 gives "Socket error in bind x: 5".
EwltSocketError::EwltSocketError(std::string_view contextFmt, const TArgs& contextArgs,
                                 int errNo, int sysErrno)
    : EwltException(std::string(kSocketErrorPrefix) + std::string(contextFmt) + ": %d",
                    ConcatArgs(contextArgs, {errNo})),
      FErrNo(errNo),
      FSysErrno(sysErrno) {}

}  // namespace halyard
