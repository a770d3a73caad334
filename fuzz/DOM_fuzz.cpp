// Any bytes as a page loaded into a lightweight DOM and a sequence of DOM operations on the
// wrappers it hands out: tree edits and moves, replaced documents and children, released owners,
// character-data edits and attributes. Failures are exceptions, never a crash, a leak or a use
// of freed memory; an edit of valid UTF-8 text leaves valid UTF-8 text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "XML/RegisterXML.h"
#include "XML/XMLLite.h"
#include "XML/ebDOMObjects.h"
#include "core/Utf8.h"

namespace {

using halyard::IebCharacterData;
using halyard::IebDocument;
using halyard::IebDOM;
using halyard::IebElement;
using halyard::IebNode;
using halyard::Supports;
using halyard::TRef;

// Treats the input as a script: its first text is loaded as the page, then each step draws an
// operation number and its arguments from the remaining bytes. Nodes that operations return go
// into a pool of at most 32 references, and later steps draw receivers and arguments from it, so
// nodes outlive moves, removals and document reloads. The same bytes replay the same steps.
constexpr std::size_t kMaxWrappers = 32;
constexpr int kMaxSteps = 64;

class TDOMScript {
 public:
  explicit TDOMScript(FuzzedDataProvider& input) : FInput(input) {}

  void Run() {
    // A page that fails to load does not end the run; the steps then work on whatever document
    // FDOM holds.
    halyard::fuzz::Guarded([&] { FDOM->SetasString(Text()); });
    FNodes.push_back(Doc());
    // Guarded per step, so a refused operation is followed by the next one on the same tree and
    // pool.
    for (int step = 0; step < kMaxSteps && FInput.remaining_bytes() > 0; ++step)
      halyard::fuzz::Guarded([&] { Step(); });
    halyard::fuzz::Guarded([&] { FDOM->GetasString(); });
  }

 private:
  // Asked for afresh on each use, because a step may have loaded another page.
  TRef<IebDocument> Doc() { return FDOM->GetDocument(); }
  std::string Text() { return halyard::fuzz::TakeText(FInput, 64); }
  std::string Name() {
    static const char* const kNames[] = {"a", "b", "p", "x:a", "r", "#text", ""};
    // The upper bound is the last index of kNames and must change with it.
    return kNames[FInput.ConsumeIntegralInRange<std::size_t>(0, 6)];
  }
  // Reaches below zero and, for short texts and lists, past the end.
  int Offset() { return FInput.ConsumeIntegralInRange<int>(-2, 12); }

  // A node of the pool (null now and then).
  TRef<IebNode> Pick() {
    // One draw in sixteen gives null, as does an empty pool, which the release step can leave
    // behind.
    if (FNodes.empty() || FInput.ConsumeIntegralInRange<int>(0, 15) == 0) return nullptr;
    return FNodes[FInput.ConsumeIntegralInRange<std::size_t>(0, FNodes.size() - 1)];
  }
  // For receivers, which must not be null: falls back to the current document.
  TRef<IebNode> PickNode() {
    TRef<IebNode> node = Pick();
    return node ? node : TRef<IebNode>(Doc());
  }
  // Ignores null, so results can be passed in unchecked. A full pool overwrites a drawn slot,
  // which also releases the reference held there.
  void Keep(const TRef<IebNode>& node) {
    if (!node) return;
    if (FNodes.size() >= kMaxWrappers)
      FNodes[FInput.ConsumeIntegralInRange<std::size_t>(0, FNodes.size() - 1)] = node;
    else
      FNodes.push_back(node);
  }

  void EditText(IebCharacterData& text) {
    // Validity is noted before the edit because input bytes may be invalid already; only valid
    // text that turns invalid is a failure.
    const bool wasValid = halyard::Utf8IsValid(text.Getdata());
    // The first choice is one character of two bytes, so a byte offset of 1 into it would fall
    // mid-character.
    const std::string arg = FInput.ConsumeBool() ? "\xC3\xA9" : "z";
    switch (FInput.ConsumeIntegralInRange<int>(0, 4)) {
      case 0:
        text.insertData(Offset(), arg);
        break;
      case 1:
        text.deleteData(Offset(), Offset());
        break;
      case 2:
        text.replaceData(Offset(), Offset(), arg);
        break;
      case 3:
        // Here the returned piece is checked; the text itself is unchanged, hence the early
        // return.
        if (wasValid && !halyard::Utf8IsValid(text.substringData(Offset(), Offset())))
          __builtin_trap();
        return;
      default:
        text.appendData(arg);
        break;
    }
    if (wasValid && !halyard::Utf8IsValid(text.Getdata())) __builtin_trap();
  }

  void Step() {
    // Cases 0 to 23 are listed, so only 24 reaches the default; a new case needs a higher bound.
    switch (FInput.ConsumeIntegralInRange<int>(0, 24)) {
      case 0:
        Keep(PickNode()->GetfirstChild());
        break;
      case 1:
        Keep(PickNode()->GetlastChild());
        break;
      case 2:
        Keep(PickNode()->GetnextSibling());
        break;
      case 3:
        Keep(PickNode()->GetpreviousSibling());
        break;
      case 4:
        Keep(PickNode()->GetparentNode());
        break;
      case 5:
        if (TRef<halyard::IebNodeList> children =
                PickNode()->GetchildNodes())  // none on attributes
          Keep(children->Getitem(Offset()));
        break;
      case 6:
        Keep(Doc()->createElement(Name()));
        break;
      case 7:
        Keep(Doc()->createTextNode(Text()));
        break;
      case 8:
        Keep(Doc()->createComment(Text()));
        break;
      case 9:
        // The drawn child may be null, the receiver itself, one of its ancestors or a node that
        // already has a parent.
        PickNode()->appendChild(Pick());
        break;
      case 10:
        PickNode()->insertBefore(Pick(), Pick());
        break;
      case 11:
        PickNode()->removeChild(Pick());
        break;
      case 12:
        PickNode()->replaceChild(Pick(), Pick());
        break;
      case 13:
        Keep(PickNode()->cloneNode(FInput.ConsumeBool()));
        break;
      case 14:
        // Without this check size() - 1 would wrap around on an empty pool. Erasing drops only the
        // pool's reference, so the node may live on in a tree.
        if (!FNodes.empty())
          FNodes.erase(FNodes.begin() +
                       FInput.ConsumeIntegralInRange<std::ptrdiff_t>(0, FNodes.size() - 1));
        break;
      case 15:
        // Pool nodes from the previous page stay held and usable by later steps.
        FDOM->SetasString(Text());
        break;
      case 16:
        if (TRef<IebElement> element = Supports<IebElement>(PickNode()))
          element->SetinnerHTML(Text());
        break;
      case 17:
        if (TRef<IebCharacterData> text = Supports<IebCharacterData>(PickNode())) EditText(*text);
        break;
      case 18:
        if (TRef<IebElement> element = Supports<IebElement>(PickNode())) {
          element->setAttribute(Name(), Text());
          // The name is drawn again, so it may differ from the one just set.
          Keep(element->getAttributeNode(Name()));
        }
        break;
      case 19:
        Doc()->GetDOMImplementation()->createDocument(Text(), Name(), nullptr);
        break;
      case 20:
        Keep(Doc()->getElementsByTagName(Name())->Getitem(Offset()));
        break;
      case 21:
        PickNode()->SetOwnNode(FInput.ConsumeBool());
        break;
      case 22:
        PickNode()->Setprefix(Name());
        break;
      case 23:
        Keep(PickNode()->Getattributes()->removeNamedItem(Pick()));
        break;
      default:
        Keep(Doc()->GetdocumentElement());
        break;
    }
  }

  FuzzedDataProvider& FInput;
  TRef<IebDOM> FDOM = halyard::NewDOM();
  // Declared after FDOM and so destroyed before it: the pool's references go first.
  std::vector<TRef<IebNode>> FNodes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The static initialiser registers the XML classes once per process, though this function runs
  // for every input.
  static bool registered = (halyard::RegisterXML(), true);
  (void)registered;
  FuzzedDataProvider input(data, size);
  // The temporary dies at the end of this statement, releasing the DOM and pool before the next
  // input.
  TDOMScript(input).Run();
  return 0;
}
