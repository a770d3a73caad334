// The free-text panel: a rich-text editor that grows with its text, written as one ST or FT
// OBX, with the received text and the user's own text kept for "Revert".
#pragma once

#include <string>

#include "archetype_ui/tree/ArchetypeElementPanels.h"
#include "archetype_ui/values/ArchetypeValueEditors.h"

namespace halyard {

class TBoxedEditorMediator;

class TFreeTextArchetypePanel : public TDataElementPanel {
 public:
  explicit TFreeTextArchetypePanel(const TArchetypePanelArgs& args);
  ~TFreeTextArchetypePanel() override;

  TFreeTextEditor* EditBox() const { return FEditBox; }
  void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  bool HaveData() override;
  TRef<IOCLAny> GetOCLValue() override;
  void SetCalculatedValue(const TRef<IOCLAny>& value) override;
  void SetFromOBX(const TRef<IOBX>& obx) override;
  void WriteOBX(const TRef<IOBX>& obx) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void HeightRequested(int height);
  void PlaceEditor();

  TFreeTextEditor* FEditBox;
  TBoxedEditorMediator* FBoxedEditorMediator;
};


}  // namespace halyard
