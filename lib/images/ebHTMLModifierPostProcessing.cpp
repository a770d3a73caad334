// The display modifiers of a set run in their own order.
#include "images/ebHTMLModifierPostProcessing.h"

#include "config/ConfigObjects.h"
#include "config/ServerParameters.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "hl7server/HL7MessageModifier.h"
#include "images/HL7ViewBuilder.h"

namespace halyard {

// Runs display modifiers over a translator, in the fixed order of kDisplayModifierOrder. Both
// post-processing calls differ only in where the set name comes from, the server parameters or the
// given configuration, and meet in RunDisplayModifiers, which looks the set up in the factory and
// creates and runs one modifier at a time. Init passes through to the factory and has to come
// before them.
THTMLModifierPostProcessing::THTMLModifierPostProcessing()
    : FConfig(FrameworkConfig()->ServerParameters()),
      FMessageModifierfactory(MessageModifierFactory()) {}

THTMLModifierPostProcessing::~THTMLModifierPostProcessing() = default;

void THTMLModifierPostProcessing::Init() { FMessageModifierfactory->Init(); }

void THTMLModifierPostProcessing::PostProcessHTMLDisplayAgainstModifiers(
    THL7MsgTranslator& translator, bool) {
  RunDisplayModifiers(translator, FConfig->GetTolvaneModifier());
}

void THTMLModifierPostProcessing::PostProcessHTMLDisplayAgainstModifiers(
    THL7MsgTranslator& translator, const TRef<IBrannockProcessConfig>& config, bool) {
  HALYARD_ASSERT(config, "Assertion failure");
  RunDisplayModifiers(translator, config->DisplayModifierSet());
}

void THTMLModifierPostProcessing::RunDisplayModifiers(THL7MsgTranslator& translator,
                                                      const std::string& setName) {
  const std::vector<std::string>* names =
      FMessageModifierfactory->DecoratorListForName(setName, false);
  // Thrown before FDecoratorList is cleared, so after an unknown set DecoratorList still shows the
  // previous one.
  if (!names) throw EQDException(kDisplayModifierSetNotFound, {setName});
  FDecoratorList.Clear();
  for (const std::string& name : *names) FDecoratorList.Add(name);
  // The outer loop walks the fixed order, not the set, so a name the set lists twice still runs
  // once, and a name outside the order is kept in FDecoratorList but not run. The list behind
  // names is read again after each modifier, so it has to stay unchanged until the loop ends.
  for (const char* modifierClass : kDisplayModifierOrder) {
    bool listed = false;
    for (const std::string& name : *names) listed = listed || SameText(name, modifierClass);
    if (!listed) continue;
    // Every modifier sees the message as the ones before it left it, first message only.
    FMessageModifierfactory->CreateNamedDecorator(translator, modifierClass)->HL7Response(true);
  }
}

}  // namespace halyard
