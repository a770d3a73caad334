#include "config_ui/ConfigPageDescription.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>
#include <vector>

#include "ui/ConfigurationFrame.h"

namespace halyard {

namespace {

std::string PageText(const QString& text) { return text.toStdString(); }

void AddPageString(IDFMObjectPropertyList& properties, const char* name, const QString& text) {
  if (text.isEmpty()) return;
  TRef<IDFMObjectPropertyValue> value =
      NewDFMObjectPropertyValue(TDFMObjectPropertyValueType::vtString);
  value->SetAsString(PageText(text));
  properties.New(name, value);
}

void AddPageStrings(IDFMObjectPropertyList& properties, const char* name,
                    const std::vector<QString>& texts) {
  TRef<IDFMObjectPropertyValue> value =
      NewDFMObjectPropertyValue(TDFMObjectPropertyValueType::vtList);
  TRef<IDFMObjectPropertyValueListObject> list = value->AsList();
  for (const QString& text : texts) {
    TRef<IDFMObjectPropertyValue> item =
        NewDFMObjectPropertyValue(TDFMObjectPropertyValueType::vtString);
    item->SetAsString(PageText(text));
    list->Add(item);
  }
  if (list->Count() > 0) properties.New(name, value);
}

// The radio buttons placed directly in a group box: the box then stands for a radio group
// whose items are their captions.
std::vector<QString> RadioItemsOf(const QGroupBox& box) {
  std::vector<QString> items;
  for (QObject* child : box.children())
    if (auto* radio = qobject_cast<QRadioButton*>(child)) items.push_back(radio->text());
  return items;
}

TRef<IDFMObject> DescribePageWidget(QWidget& widget, const std::string& className);

// Controls whose inner widgets are their own parts, not controls placed on them.
bool IsSinglePageControl(const QWidget& widget) {
  return qobject_cast<const QAbstractButton*>(&widget) || qobject_cast<const QLineEdit*>(&widget) ||
         qobject_cast<const QComboBox*>(&widget) || widget.inherits("QAbstractSpinBox");
}

// The controls placed on `widget`, in creation order. Qt's own parts ("qt_..." names) are left
// out, except that controls placed on a scroll area's viewport count as placed on the area.
void AddPageChildren(QWidget& widget, bool radioGroup, IDFMObjectList& children) {
  for (QObject* child : widget.children()) {
    auto* childWidget = qobject_cast<QWidget*>(child);
    if (!childWidget || childWidget->isWindow()) continue;
    if (childWidget->objectName() == QLatin1String("qt_scrollarea_viewport")) {
      AddPageChildren(*childWidget, false, children);
      continue;
    }
    if (childWidget->objectName().startsWith(QLatin1String("qt_"))) continue;
    // A radio group's buttons are its items already.
    if (radioGroup && qobject_cast<QRadioButton*>(childWidget)) continue;
    children.Add(DescribePageWidget(*childWidget, ConfigComponentClassOf(*childWidget)));
  }
}

TRef<IDFMObject> DescribePageWidget(QWidget& widget, const std::string& className) {
  TRef<IDFMObjectPropertyList> properties = NewDFMObjectPropertyList();
  TRef<IDFMObjectList> children = NewDFMObjectList();
  AddPageString(*properties, "Hint", widget.toolTip());
  bool radioGroup = false;
  if (auto* label = qobject_cast<QLabel*>(&widget)) {
    AddPageString(*properties, "Caption", label->text());
  } else if (auto* box = qobject_cast<QGroupBox*>(&widget)) {
    AddPageString(*properties, "Caption", box->title());
    const std::vector<QString> items = RadioItemsOf(*box);
    radioGroup = !items.empty();
    AddPageStrings(*properties, "Items", items);
  } else if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
    AddPageString(*properties, "Caption", button->text());
  } else if (auto* edit = qobject_cast<QLineEdit*>(&widget)) {
    // A password field's text is a secret: never in the index, so never in its dump either.
    if (edit->echoMode() == QLineEdit::Normal) AddPageString(*properties, "Text", edit->text());
  } else if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
    AddPageString(*properties, "Text", combo->currentText());
    std::vector<QString> items;
    for (int index = 0; index < combo->count(); ++index) items.push_back(combo->itemText(index));
    AddPageStrings(*properties, "Items", items);
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(&widget)) {
    std::vector<QString> lines;
    for (const QString& line : memo->toPlainText().split('\n')) lines.push_back(line);
    AddPageStrings(*properties, "Lines", lines);
  } else if (auto* rich = qobject_cast<QTextEdit*>(&widget)) {
    std::vector<QString> lines;
    for (const QString& line : rich->toPlainText().split('\n')) lines.push_back(line);
    AddPageStrings(*properties, "Lines", lines);
  }
  if (auto* tabs = qobject_cast<QTabWidget*>(&widget)) {
    // The tab pages sit in the tab widget's own stack: described as tab sheets with captions.
    for (int index = 0; index < tabs->count(); ++index) {
      QWidget* page = tabs->widget(index);
      TRef<IDFMObject> sheet = DescribePageWidget(*page, "TTabSheet");
      AddPageString(*sheet->Properties(), "Caption", tabs->tabText(index));
      children->Add(sheet);
    }
  } else if (!IsSinglePageControl(widget)) {
    AddPageChildren(widget, radioGroup, *children);
  }
  return NewDFMObject(widget.objectName().toStdString(), className, false, false, properties,
                      children);
}

}  // namespace

std::string ConfigComponentClassOf(const QWidget& widget) {
  struct TQtComponentClass {
    const char* QtClass;
    const char* ComponentClass;
  };
  // Most specific first: a check box is also a button.
  static constexpr TQtComponentClass kQtComponentClasses[] = {
      {"QLabel", "TLabel"},         {"QCheckBox", "TCheckBox"},
      {"QRadioButton", "TRadioButton"}, {"QPushButton", "TButton"},
      {"QToolButton", "TButton"},   {"QLineEdit", "TEdit"},
      {"QComboBox", "TComboBox"},   {"QPlainTextEdit", "TMemo"},
      {"QTextEdit", "TMemo"},       {"QListWidget", "TListBox"},
      {"QTreeWidget", "TTreeView"}, {"QTreeView", "TTreeView"},
      {"QTableWidget", "TStringGrid"}, {"QTableView", "TStringGrid"},
      {"QTabWidget", "TPageControl"},
  };
  if (auto* box = qobject_cast<const QGroupBox*>(&widget))
    return RadioItemsOf(*box).empty() ? "TGroupBox" : "TRzRadioGroup";
  for (const auto& entry : kQtComponentClasses)
    if (widget.inherits(entry.QtClass)) return entry.ComponentClass;
  // Plain containers are panels; anything else keeps its own class name.
  const std::string qtClass = widget.metaObject()->className();
  if (qtClass == "QWidget" || qtClass == "QFrame") return "TPanel";
  return qtClass;
}

TRef<IDFMObject> DescribeConfigurationWidget(QWidget& page, const std::string& className) {
  return DescribePageWidget(page, className);
}

TRef<IDFMObject> DescribeConfigurationPage(const std::string& className) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  std::unique_ptr<QWidget> page(CreateConfigurationWidget(className, nullptr));
  if (!page) return nullptr;
  return DescribeConfigurationWidget(*page, className);
}

}  // namespace halyard
