// GELLO source of any bytes compiled and, when it compiles, built and run over a small fixed
// model (an ISO quantity as the context) with a step budget of 1,000,000, at most 1,000
// frames and ranges of at most 16 integers. Every input ends, nothing crashes, and a run gives a value: a failure inside it is an
// undefined result, never an exception.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gello/GelloExceptions.h"
#include "gello/GelloRange.h"
#include "gello/GelloVM.h"
#include "gello/ebGellov2Parser.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/ebOCLImpl.h"

using namespace halyard;

namespace {

struct TGelloRunFixture {
  TRef<IOCLAny> Context;
  TGelloRunFixture() {
    RegisterISO21090();
    CreateOCLRegistry();
    // A range is one instruction however many integers it holds: with the default limit a
    // loop of ranges would build hundreds of millions of them within the step budget.
    SetGelloRangeLimit(16);
    Context = TRef<IOCLAny>(TPQ::CreateValued(2.5, "mg").get());
  }
};

TGelloRunFixture& RunFixture() {
  static TGelloRunFixture fixture;
  return fixture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TGelloRunFixture& fixture = RunFixture();
  const std::string source(reinterpret_cast<const char*>(data), size);
  TRef<IGellov2Parser> parser = CreateGelloParser();
  try {
    parser->CompileGello(source, fixture.Context->GetInstanceType());
  } catch (const EGelloParser&) {
    return 0;
  }
  TRef<IGelloVM> vm;
  try {
    vm = parser->Build(true);
  } catch (const EGelloVMBuildException&) {
    return 0;  // a tree the builder refuses, with its message
  }
  TGelloVMLimits limits = vm->GetLimits();
  limits.max_cycles = 1000000;
  limits.max_frames = 1000;
  // What a run may build and how long it may take, small enough for the fuzzer's memory and
  // time bounds.
  limits.max_elements = 100000;
  limits.max_string_bytes = 1024 * 1024;
  limits.max_milliseconds = 2000;
  vm->SetLimits(limits);
  for (int run = 0; run < 2; ++run) {
    TRef<IOCLAny> result = vm->Execute(run == 0 ? fixture.Context : nullptr);
    if (result) (void)result->GetasString();
  }
  return 0;
}
