// The decorator's run: inner decorators first, the translator's selection restored on every exit.
#include "modifiers/DecoratorModifier.h"

#include <typeinfo>

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StringList.h"
#include "core/ebLogIntf.h"
#include "hl7/model/HL7MsgTran.h"
#include "wlt/wltHL7.h"

namespace halyard {

namespace {

// The message index and individual-messages mode of a translator, given back when the scope ends
// however it ends.
class TTranslatorSelectionGuard {
 public:
  explicit TTranslatorSelectionGuard(THL7MsgTranslator& translator)
      : FTranslator(translator),
        FIndividualMessages(translator.IndividualMessages()),
        FMessageIndex(translator.MessageIndex()) {}
  ~TTranslatorSelectionGuard() {
    try {
      // The mode goes back first; the index matters only if individual mode was on at entry.
      FTranslator.SetIndividualMessages(FIndividualMessages);
      if (FIndividualMessages) FTranslator.SetMessageIndex(FMessageIndex);
    } catch (...) {
      // The index was valid on entry; a decorator that shrank the message below it leaves the
      // translator at its first message rather than letting a destructor throw.
    }
  }
  TTranslatorSelectionGuard(const TTranslatorSelectionGuard&) = delete;
  TTranslatorSelectionGuard& operator=(const TTranslatorSelectionGuard&) = delete;

 private:
  THL7MsgTranslator& FTranslator;
  bool FIndividualMessages;
  std::int32_t FMessageIndex;
};

}  // namespace

TDecoratorModifier::TDecoratorModifier(std::unique_ptr<TDecoratorModifier> decorated)
    : FDecorated(std::move(decorated)) {}

TDecoratorModifier::~TDecoratorModifier() = default;

std::string TDecoratorModifier::InstanceClassName() const {
  // typeid of *this gives the most derived class, so a decorator made without CreateDecorator
  // still has a name.
  return FClassName.empty() ? ClassNameOf(typeid(*this)) : FClassName;
}

void TDecoratorModifier::ProcessMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) {
  HALYARD_ASSERT(translator, "ProcessMessage needs a translator");
  const TRef<IebLog> log = FrameworkLog();
  TRef<IInterface> trace;
  if (log)
    trace = log->EnterMethodAutoExit(nullptr, "ProcessMessage - %s", {InstanceDisplayName()});
  // Bound to the translator passed in: if a decorator repoints the reference, the original still
  // gets its selection back.
  TTranslatorSelectionGuard selection(*translator);

  // Stays null until this run succeeds, so after an exception ModifiedMessage raises rather than
  // answering with a part-changed message.
  FTranslator = nullptr;
  FSingleMessage = singleMessageOnly;
  // The inner run may repoint the translator and restores the selection as it leaves, so mode and
  // index are set again below.
  if (FDecorated) FDecorated->ProcessMessage(translator, singleMessageOnly);
  if (singleMessageOnly) {
    translator->SetIndividualMessages(true);
    translator->SetMessageIndex(0);
  } else {
    translator->SetIndividualMessages(false);
  }
  // The returned string is dropped; a change counts only if made in the translator or by
  // repointing it.
  ModifyMessage(translator, singleMessageOnly);
  FTranslator = translator;
  // Must follow the assignment above, since ModifiedMessage raises while FTranslator is null.
  if (HL7LogFlag() && log)
    log->SendString(4, "Modified Message %s.ProcessMessage - %s",
                    {InstanceClassName(), InstanceDisplayName()}, ModifiedMessage());
}

bool TDecoratorModifier::ChainWritesSettings() const {
  // Searches from this decorator inwards; one that writes settings is enough.
  for (const TDecoratorModifier* decorator = this; decorator; decorator = decorator->Decorated())
    if (decorator->InstanceWritesSettings()) return true;
  return false;
}

// Reads the translator afresh on each call, so it must still be alive and later changes to it
// show. After a single-message run only message 0 is extracted, under a guard that puts the
// selection back.
std::string TDecoratorModifier::ModifiedMessage() {
  if (!FTranslator) throw EAssertionFailed(kDecoratorAssertionFailure);
  if (!FSingleMessage) return FTranslator->GetHL7Message()->GetHL7MessageString();
  TTranslatorSelectionGuard selection(*FTranslator);
  FTranslator->SetIndividualMessages(true);
  FTranslator->SetMessageIndex(0);
  return FTranslator->ExtractCurrentMessage();
}

void TDecoratorModifier::DisplayActions(TStringList& list) const {
  // Inner first, matching the run: A around B lists B, then A.
  if (FDecorated) FDecorated->DisplayActions(list);
  list.Add(InstanceDisplayName());
}

void TDecoratorModifier::ClassnameActions(TStringList& list) const {
  if (FDecorated) FDecorated->ClassnameActions(list);
  list.Add(InstanceClassName());
}

// Changes nothing, yet ProcessMessage still records the translator, so ModifiedMessage can answer.
std::string TNullDecorator::ModifyMessage(THL7MsgTranslator*&, bool) {
  return {};
}

}  // namespace halyard
