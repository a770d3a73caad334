// Fuzzed bytes read as the content of an archetype's definition element. The tree read (also the
// part read before an error) is walked: every item's paths, its sub-ID and a path made from its
// names looked up again, every element dereferenced. Then it is written as XML and read again,
// which must give the same text, and through JSON. Every failure must be one of the model's own:
// an EQDException (the XML and JSON libraries' errors among them), an assertion, a path that
// cannot be followed, a number that is none, or the plain errors of positions.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <typeinfo>

#include "ArchetypeFuzzSupport.h"
#include "FuzzSupport.h"
#include "archetype/Archetype.h"
#include "archetype/ArchetypeCollection.h"
#include "archetype/ArchetypeGroups.h"
#include "json/JSONText.h"
#include "util/UtilExceptions.h"

using namespace halyard;

namespace {

const char kTreeHead[] =
    "<qda:qdArchetypes><archetype><concept><identifier>fuzz.v1</identifier></concept><definition>";
const char kTreeTail[] = "</definition></archetype></qda:qdArchetypes>";

// Runs `call`; an exception outside the model's own kinds is a finding.
template <class F>
void Expected(const char* what, F&& call) {
  try {
    call();
  } catch (const Exception& e) {
    if (dynamic_cast<const EQDException*>(&e) || dynamic_cast<const EAssertionFailed*>(&e) ||
        dynamic_cast<const EHL7FailedMethod*>(&e) || dynamic_cast<const EConvertError*>(&e) ||
        typeid(e) == typeid(Exception))
      return;
    std::fprintf(stderr, "%s: unexpected %s \"%s\"\n", what, e.ClassName().c_str(), e.Message().c_str());
    std::abort();
  }
}

// At most this many items are walked, so a wide tree does not turn into a slow input.
constexpr int kWalkBudget = 200;

void Walk(TArchetype& archetype, TDataItem& item, const std::string& namePath, int& budget) {
  if (--budget < 0) return;
  item.MyPath();
  const std::string subID = item.SubID();
  Expected("NodeFromSubID", [&] { archetype.NodeFromSubID(subID); });
  if (!namePath.empty()) Expected("NodeFromPath", [&] { archetype.NodeFromPath(namePath); });
  item.DisplayString();
  if (auto* element = dynamic_cast<TDataElement*>(&item)) {
    Expected("DeReference", [&] {
      if (TDataItem* standIn = element->DeReference()) standIn->SubID();
    });
    return;
  }
  auto& group = static_cast<TDataGroup&>(item);
  for (int i = 0; i < group.Count(); ++i) {
    TDataItem& child = *group.DataItem(i);
    const std::string step = child.LocalCode().empty() ? child.TDataItem::OpenEHRName()
                                                       : "[" + child.LocalCode() + "]";
    Walk(archetype, child, namePath.empty() ? step : namePath + "/" + step, budget);
  }
}

std::string WriteJSON(IArchetypeCollection& doc) {
  TRef<IJSONText> json = TJSONText::Create();
  doc.SaveToJSON(json, TArchetypeJSONFormat::json_archetype);
  return json->GetasText();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartArchetypeFuzzFramework();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = kTreeHead + std::string(reinterpret_cast<const char*>(data), size) + kTreeTail;
  TRef<IArchetypeCollection> doc = TArchetypeCollection::Create();
  Expected("read", [&] { doc->LoadFromString(text, ""); });
  if (doc->count() == 0) return 0;
  TArchetype& archetype = *doc->GetArchetype(0);
  int budget = kWalkBudget;
  if (TDataGroup* root = archetype.Definition().RootNode()) Walk(archetype, *root, "", budget);

  const std::string first = doc->SaveToString();
  TRef<IArchetypeCollection> again = TArchetypeCollection::Create();
  try {
    again->LoadFromString(first, "");
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n%s\n", e.Message().c_str(), first.c_str());
    std::abort();  // what was written must read back
  }
  const std::string second = again->SaveToString();
  if (second != first) {
    std::fprintf(stderr, "--- first\n%s\n--- second\n%s\n", first.c_str(), second.c_str());
    std::abort();
  }
  // JSON: a root with two children of one kind cannot be written; what is written reads back to
  // the same XML.
  std::string json;
  Expected("JSON", [&] { json = WriteJSON(*again); });
  // The JSON definition holds the root's group alone: only a root of at most one group comes back
  // whole.
  TDataGroup* root = again->GetArchetype(0)->Definition().RootNode();
  if (json.empty() || root->Count() > 1 || (root->Count() == 1 && root->DataItem(0)->isLeaf())) return 0;
  TRef<IArchetypeCollection> fromJSON = TArchetypeCollection::Create();
  try {
    fromJSON->LoadFromJSON(TJSONText::CreateFromString(json), TArchetypeJSONFormat::json_archetype, "");
  } catch (const Exception& e) {
    std::fprintf(stderr, "JSON: %s\n%s\n", e.Message().c_str(), json.c_str());
    std::abort();
  }
  if (fromJSON->SaveToString() != second) {
    std::fprintf(stderr, "--- XML\n%s\n--- through JSON\n%s\n", second.c_str(), fromJSON->SaveToString().c_str());
    std::abort();
  }
  return 0;
}
