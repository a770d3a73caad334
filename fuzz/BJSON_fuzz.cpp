// Fuzz target: BJSON read from untrusted bytes. Validation at full verbosity, then a walk over
// every cursor (bounded), text output and queries; only the program's exceptions may come out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/Streams.h"
#include "json/BJSONCursor.h"
#include "json/RegisterJSON.h"

using namespace halyard;
using halyard::fuzz::Guarded;

namespace {

// Feeds one input through the binary JSON reader: validation first, then a depth-first walk from
// the root cursor that also gathers up to eight member names, which the queries at the end search
// with. Validation, text output and the queries run in separate Guarded calls, so an exception in
// one leaves the later ones to run.
constexpr int kMaxCursors = 2000;

void Walk(const TRef<IJSONCursor>& root, std::vector<std::string>& names) {
  std::vector<TRef<IJSONCursor>> pending{root};
  int visited = 0;
  while (!pending.empty() && visited++ < kMaxCursors) {
    TRef<IJSONCursor> cursor = pending.back();
    pending.pop_back();
    // Guarded per cursor: one that raises loses its remaining items, while those already pending
    // are still visited.
    Guarded([&] {
      const TJSONType type = cursor->GetJSONType();
      cursor->GetasString();
      cursor->GetasNumber();
      cursor->GetasBoolean();
      cursor->isInteger();
      if (type != jt_object && type != jt_array) return;
      const int count = cursor->GetCount();
      // The count comes from the input and may be huge, so at most 64 items of a container are
      // read.
      for (int index = 0; index < count && index < 64; ++index) {
        if (type == jt_object) {
          const std::string name = cursor->GetName(index);
          if (names.size() < 8) names.push_back(name);
          cursor->GetbyName(name);
        }
        if (TRef<IJSONCursor> item = cursor->GetV(index)) pending.push_back(item);
      }
      // One past the last index, to reach the out-of-range path.
      cursor->GetV(count);
    });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RegisterJSON();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Guarded([&] {
    TRef<TJSONBinaryContext> context(MakeRef<TJSONBytesContext>(bytes));
    Guarded([&] { context->Validate([](const std::string&) {}, 2); });
    TRef<TBJSONCursor> root = MakeRef<TBJSONCursor>(context, 0);
    std::vector<std::string> names;
    Walk(TRef<IJSONCursor>(root), names);
    Guarded([&] {
      TStringStream text;
      root->WriteToText(text);
    });
    // Keeps front() and back() valid when the walk met no names; both are then the empty string.
    names.push_back("");
    Guarded([&] {
      TRef<IJSONCursor> found = root->Query({names.front()}, true);
      Walk(found, names);
      Guarded([&] { found->Query({names.back()}, false); });
    });
    Guarded([&] { root->Query({names.front(), names.back()}, false); });
    Guarded([&] { root->QueryWhere({}, {names.front()}, "1"); });
    Guarded([&] { root->QueryWhere({names.front()}, {names.back()}, ""); });
    Guarded([&] { GenericQueryWhere(*root, {}, {names.front()}, "1"); });
  });
  return 0;
}
