// Self-check of reference release at the end of a scope.
#include "core/CheckCompilerInterfaceRefCountSemantics.h"

namespace halyard {

TAutoObj::TAutoObj(std::vector<std::string>& trace) : FTrace(trace) {
  FTrace.push_back("0");
}
TAutoObj::~TAutoObj() {
  FTrace.push_back("2");
}

TRef<IInterface> TAutoObj::EnterAutoExit(std::vector<std::string>& trace) {
  return MakeRef<TAutoObj>(trace);
}

namespace {
void HoldGuardInScope(std::vector<std::string>& trace) {
  TRef<IInterface> guard = TAutoObj::EnterAutoExit(trace);
  trace.push_back("1");
}
}  // namespace

void CheckCompilerInterfaceRefCountSemantics(TGuardedScope scope) {
  std::vector<std::string> trace;
  (scope ? scope : HoldGuardInScope)(trace);
  if (trace != std::vector<std::string>{"0", "1", "2"})
    throw ECompilerInterfaceSemanticsFailure(
        "The compiler does not release temporary interface references at the end of their scope; "
        "method exit logging depends on it. The compiler must be patched or replaced.");
}

}  // namespace halyard
