// Fuzzed order texts into the pathology order builder's load, then a build from what was
// loaded: nothing but the program's own exceptions may come out, and an order built from a load
// loads and builds again to the same segments (the clock fields aside).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "EditingFuzzSupport.h"
#include "core/Utf8.h"
#include "FuzzSupport.h"
#include "editing/HL7EditingModel.h"
#include "hl7client/handlers/ORMHandler.h"
#include "orders/PathologyOrderBuilder.h"
#include "repository/ebAUSPathListRequests.h"

using namespace halyard;

namespace {

// The order with MSH-7, MSH-10, ORC-9 and OBX-14 (the build's clock) emptied.
std::string WithoutClock(const std::string& er7) {
  std::string result;
  std::size_t start = 0;
  while (start < er7.size()) {
    std::size_t end = er7.find('\r', start);
    if (end == std::string::npos) end = er7.size();
    const std::string line = er7.substr(start, end - start);
    const std::string name = line.substr(0, 3);
    std::size_t masked[2] = {0, 0};
    if (name == "MSH") {
      masked[0] = 6;
      masked[1] = 9;
    } else if (name == "ORC") {
      masked[0] = 9;
    } else if (name == "OBX") {
      masked[0] = 14;
    }
    std::size_t field = 0;
    for (std::size_t at = 0; at < line.size(); ++at) {
      if (line[at] == '|') ++field;
      if (line[at] != '|' && field != 0 && (field == masked[0] || field == masked[1])) continue;
      result += line[at];
    }
    result += '\n';
    start = end + 1;
  }
  return result;
}

// A model, a list and a builder of their own; the load's or the build's exceptions pass.
struct TOrmReloadForm {
  THL7EditingModel Model;
  TRef<TRequestList> Selected = MakeRef<TRequestList>();
  TOrderPromptValues Prompts;
  TPathologyOrderBuilder Builder{Model, *Selected, Prompts};

  // The built order, or "" when the load or the build refused.
  std::string LoadAndBuild(const std::string& order) {
    try {
      Builder.LoadMessage(order);
      Builder.FieldsAndModelToHL7();
    } catch (const Exception&) {
      return "";
    }
    return Builder.OrderMessage();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = (fuzz::StartEditingFuzzFramework(), RegisterORMAccess(), true);
  (void)started;
  const std::string order(reinterpret_cast<const char*>(data), size);

  auto first = std::make_unique<TOrmReloadForm>();
  const std::string built = first->LoadAndBuild(order);
  // Two rules of the ER7 layer keep some built texts from coming back byte for byte: a NUL byte
  // is written as the hex escape \X00\ and read back as nothing, and a UTF-8 message's invalid
  // sequences are read back as U+FFFD. Those orders still must not crash.
  if (built.empty() || built.find("\\X00\\") != std::string::npos || !Utf8IsValid(built))
    return 0;
  auto second = std::make_unique<TOrmReloadForm>();
  const std::string rebuilt = second->LoadAndBuild(built);
  if (WithoutClock(rebuilt) != WithoutClock(built)) {
    if (std::getenv("ORM_RELOAD_SHOW")) std::fprintf(stderr, "%s\n----\n%s\n",
                                                     WithoutClock(built).c_str(),
                                                     WithoutClock(rebuilt).c_str());
    __builtin_trap();
  }
  return 0;
}
