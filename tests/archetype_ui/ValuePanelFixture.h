// Value panels made by class name on an offscreen box, the OBX each writes, and received OBX
// segments read into them.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <memory>
#include <string>

#include "ValueModelFixture.h"
#include "archetype/ArchetypedMessageReader.h"
#include "archetype/ConstraintsMedia.h"
#include "archetype_ui/ArchetypeUIRegistration.h"
#include "archetype_ui/editor/ArchetypeUIController.h"
#include "archetype_ui/editor/HL7FromArchetype.h"
#include "archetype_ui/tree/ArchetypePanel.h"
#include "editing/HL7EditingModelBase.h"
#include "ui/UiTestSupport.h"

namespace halyard {

class ValuePanelTest : public ValueModelTest {
 public:
  // The table's rows make their elements.
  using ValueModelTest::Element;
  // An ordinal element with the entries at0001 (value 1) and at0002 (value 2).
  TDataElement& Ordinals(TCodeDisplayStyle style) {
    TDataElement& element = Element(TcADLMatchType::mtOrdinalChoice);
    for (int value : {1, 2}) {
      TOrdinalItem& item = Type<TOrdinalData>(element).OrdinalList().Add();
      item.Code = "at000" + std::to_string(value);
      item.Value = value;
    }
    Type<TOrdinalData>(element).SetDisplayStyle(style);
    return element;
  }

 protected:
  void BeforeStart() override {
    EnsureApplication();
    RegisterArchetypeUI();
    Box = std::make_unique<QWidget>();
  }
  void TearDown() override {
    Box.reset();
    ValueModelTest::TearDown();
  }

  // A panel of the registered class, bound to the element.
  TArchetypePanel* Panel(const std::string& className, TDataElement& element) {
    TArchetypePanelArgs args;
    args.Box = Box.get();
    args.Parent = Box.get();
    args.Controller = &Controller;
    TArchetypePanel* panel = CreateArchetypePanel(className, args);
    panel->ReadDataElement(&element);
    return panel;
  }
  // The OBX the panel writes at sub-ID "1"; null when it writes none.
  TRef<IOBX> Built(TArchetypePanel& panel) {
    TRef<THL7ResultBuilder> builder =
        THL7ResultBuilder::CreateForEngine(Doc, TMetadataType::mdQDXML, TResultingMessage::rmORU);
    panel.BuildOwnResult(TRef<IQDBuildResult>(builder.get()), "1");
    THL7EditingModelBase* model = builder->GetModel();
    Last = model->OBX_Count() == 0 ? nullptr : model->OBX(0);
    return Last;
  }
  // The same as ER7 with "@" for OBX-3; "" when it writes none.
  std::string Written(TArchetypePanel& panel) {
    if (!Built(panel)) return "";
    // OBX-3 is the element's own identifier, checked elsewhere.
    std::string text = Text(Last);
    const std::size_t third = text.find('|', text.find('|', 4) + 1);
    const std::size_t fourth = text.find('|', third + 1);
    return text.substr(0, third + 1) + "@" + text.substr(fourth);
  }
  // The OBX read as a received node (which also forgets the changes reading made).
  static void Receive(TArchetypePanel& panel, const TRef<IOBX>& obx) {
    TArchetypeNode node(TRef<IInterface>(obx.get()), "OBX", "1");
    panel.ReadHL7data(&node);
  }

  std::unique_ptr<QWidget> Box;
  TArchetypeUIController Controller;
  TRef<IOBX> Last;
};

template <class T>
inline T& As(TArchetypePanel& panel) {
  return *dynamic_cast<T*>(&panel);
}

// The text as an edit that the user changed.
inline void Edit(QLineEdit& edit, const char* text) {
  edit.setText(QString::fromUtf8(text));
  emit edit.textEdited(edit.text());
}

inline void Choose(QComboBox& combo, int index) {
  combo.setCurrentIndex(index);
  emit combo.activated(index);
}

}  // namespace halyard
