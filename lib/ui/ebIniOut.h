// Keeps chosen properties of a form and its components in the user's settings between runs, for
// example a splitter's position. Only value properties take part: nothing read from the settings
// can choose code to run.
#pragma once

#include <QMetaProperty>
#include <QObject>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "core/ebStorageIntf.h"

class QWidget;

namespace halyard {

// One line of TIniOut's items: fields separated by ";", each trimmed of characters up to blank.
struct TIniOutLine {
  std::string Component;  // the form's class name without its first letter, or a component name
  std::string Property;   // the property's name, compared without regard to case
  std::string Default;    // the text loaded when the settings hold none
  std::string Section;
  std::string Key;
  bool LoadOnly = false;  // field 6 is "1": Save passes the line over

  // A line counts when its component, property, section or key is given.
  bool Counts() const;
};
TIniOutLine ParseIniOutLine(const std::string& line);

// How a property is written to and read from text.
enum class TPropertyTextKind {
  pkOther,       // not kept: written as empty text, never read
  pkInteger,     // decimal; empty text is not read
  pkColor,       // a colour name ("clRed") or the $00BBGGRR value in decimal
  pkCursor,      // a cursor name ("crHourGlass") or its number in decimal
  pkChar,        // the character; read from the first character
  pkBoolean,     // "1" or "0"; read true from a leading "1", "T", "t", "Y" or "y"
  pkEnum,        // the value's name; read from a name compared without regard to case
  pkFloat,       // the program's number format
  pkText,        // the text
  pkSet,         // "[" + member names in order, separated by "," + "]"; read: every member
                 // whose name occurs in the text
  pkObject,      // a named object: its name; an unnamed one: its properties joined by "|"
  pkStringList,  // lines joined by "|"
};
TPropertyTextKind PropertyTextKind(const QMetaProperty& property);

// The property of `object` as text; `form` is the form whose components object properties name.
std::string PropertyToText(const QObject& form, const QObject& object,
                           const QMetaProperty& property);
// Sets the property from text. A conversion error or a name that the form or the type lacks
// leaves the property unchanged.
void TextToProperty(const QObject& form, QObject& object, const QMetaProperty& property,
                    const std::string& text);
// The property named `name` (without regard to case); an invalid property when there is none.
QMetaProperty FindProperty(const QObject& object, const std::string& name);

// Placed on a form (its parent), it saves and loads the properties its item lines name.
class TIniOut : public QObject {
  Q_OBJECT
 public:
  explicit TIniOut(QObject* parent = nullptr);

  const TStringList& Items() const { return FItems; }
  TStringList& Items() { return FItems; }
  void SetItems(const TStringList& items) { FItems.Assign(items); }

  // Reads each counting line's section and key (its default when absent) and sets the property.
  void Load();
  // Writes each counting line that is not load-only, then makes the store durable once.
  void Save();

  // The settings used: the framework's user storage unless set.
  void SetStorage(TRef<IebStorage> storage) { FStorage = std::move(storage); }
  TRef<IebStorage> Storage() const;

  std::string ReadStringIni(const std::string& section, const std::string& ident,
                            const std::string& defaultValue);
  void WriteStringIni(const std::string& section, const std::string& ident,
                      const std::string& value);
  int ReadIntegerIni(const std::string& section, const std::string& ident, int defaultValue);
  void WriteIntegerIni(const std::string& section, const std::string& ident, int value);
  bool ReadBoolIni(const std::string& section, const std::string& ident, bool defaultValue);
  void WriteBoolIni(const std::string& section, const std::string& ident, bool value);

 private:
  // The parent form; raises EInvalidCast "Invalid class typecast" when the parent is none.
  QWidget& Form() const;
  // The form itself or its component named by the line; null when there is none.
  QObject* FindTarget(QWidget& form, const std::string& component) const;

  TStringList FItems;
  TRef<IebStorage> FStorage;
};

}  // namespace halyard
