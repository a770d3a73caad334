// The display of a message adapted, after its HTML display segment is added, to what the
// receiving practice system expects: of the display modifiers the configured modifier set names,
// each runs once, in an order of its own whatever the set's order.
#pragma once

#include <array>
#include <string>

#include "core/StringList.h"
#include "core/ebInterface.h"

namespace halyard {

class IBrannockProcessConfig;
class IMessageModifierFactory;
class IServerParameters;
class THL7MsgTranslator;

inline constexpr const char* kDisplayModifierSetNotFound = "Modifier set \"%s\" not found";

// The display modifiers handled, in the order they run.
inline constexpr std::array<const char*, 10> kDisplayModifierOrder = {
    "TConvertHTMLDisplayEDToFT",
    "TXHTMLStripPatientHeader",
    "TXHTMLReplacePatientHeader",
    "TXHTMLStripResultsHeader",
    "TXHTMLRemoveHTMLParentNodeAttributes",
    "TXHTMLToHTML",
    "TIfHTMLDisplaySegmentIfPresentDontUseREPORTLN_InOBX3",
    "TResequence_HTML_OBX_ToFirst",
    "TRenumberOBXs",
    "THTMLDisplaySegmentDeleteOBR3TextComponent",
};

class IHTMLModifierPostProcessing : public virtual IInterface {
 public:
  // Initialises the modifier factory; once, before the first post-processing.
  virtual void Init() = 0;
  // Runs the display modifiers of the set the server's "TOLVANE_MODIFIER" setting names over the
  // translator, which they change in place, each on the first message only.
  virtual void PostProcessHTMLDisplayAgainstModifiers(THL7MsgTranslator& translator,
                                                      bool singleMessageOnly) = 0;
  // The same with the set the download client's configuration names.
  virtual void PostProcessHTMLDisplayAgainstModifiers(
      THL7MsgTranslator& translator, const TRef<IBrannockProcessConfig>& config,
      bool singleMessageOnly) = 0;
};

// The set is looked up afresh at each call (names without letter case): a set no preset is
// called raises EQDException "Modifier set "<name>" not found" and nothing runs. A modifier that
// raises ends the call; the changes of the ones before it stay.
class THTMLModifierPostProcessing : public TebInterfacedObject,
                                    public virtual IHTMLModifierPostProcessing {
 public:
  // The registered modifier factory (MessageModifierFactory) and the server parameters.
  THTMLModifierPostProcessing();
  ~THTMLModifierPostProcessing() override;

  void Init() override;
  void PostProcessHTMLDisplayAgainstModifiers(THL7MsgTranslator& translator,
                                              bool singleMessageOnly) override;
  void PostProcessHTMLDisplayAgainstModifiers(THL7MsgTranslator& translator,
                                              const TRef<IBrannockProcessConfig>& config,
                                              bool singleMessageOnly) override;

  // The class names of the set last looked up.
  const TStringList& DecoratorList() const { return FDecoratorList; }

 private:
  void RunDisplayModifiers(THL7MsgTranslator& translator, const std::string& setName);

  TRef<IServerParameters> FConfig;
  TStringList FDecoratorList;
  TRef<IMessageModifierFactory> FMessageModifierfactory;
};

}  // namespace halyard
