// Form-property persistence through the meta-object properties of a form and its components.
#include "ui/ebIniOut.h"

#include <QColor>
#include <QCursor>
#include <QMetaEnum>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "core/FormatSettings.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/Exception.h"
#include "ui/VCLUtilUI.h"

namespace halyard {

namespace {

// Carries property values between a form and a settings store as text. Load and Save walk the item
// lines, parse each one, find the object and property it names, and convert through TextToProperty
// or PropertyToText. Both directions choose the conversion by PropertyTextKind, so a change to one
// kind's text form has to be made in both switches. The form travels through the conversions
// because an object property is stored as the name of one of its components, or, when the object
// is unnamed, as that object's own properties.
constexpr char kFieldSeparator = ';';
constexpr char kListSeparator = '|';
const char* const kLoadOnly = "1";
// Nested objects are written into their owner's text; the depth bound stops reference cycles.
constexpr int kMaxNesting = 4;

struct TColorIdent {
  // Red is the lowest byte, the reverse of the usual RRGGBB order: 0x0000FF is red and 0xFF0000 is
  // blue.
  std::uint32_t Value;  // $00BBGGRR
  const char* Ident;
};

// The named colours a Qt colour can be: the class library's RGB colour names.
constexpr TColorIdent kColorIdents[] = {
    {0x000000, "clBlack"}, {0x000080, "clMaroon"},     {0x008000, "clGreen"},
    {0x008080, "clOlive"}, {0x800000, "clNavy"},       {0x800080, "clPurple"},
    {0x808000, "clTeal"},  {0x808080, "clGray"},       {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},   {0x00FF00, "clLime"},       {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},  {0xFF00FF, "clFuchsia"},    {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"}, {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"}, {0xA4A0A0, "clMedGray"},
};

// Blanks and control characters at both ends go. The comparison is made on unsigned bytes, since
// UTF-8 bytes from 0x80 up could otherwise be negative and be trimmed as blanks.
std::string TrimField(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return std::string(text.substr(begin, end - begin));
}

// Empty parts are kept, because callers find fields by position: "a;;b" gives "a", "" and "b".
// Empty text gives one empty part, so the result is never empty.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::string ClassNameWithoutNamespace(const QObject& object) {
  std::string name = object.metaObject()->className();
  const std::size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

// Searches the whole tree below the form, not just its direct children, and the first match wins.
// The test for an empty name matters because unnamed objects would otherwise match it.
QObject* FindNamedChild(const QObject& form, const std::string& name) {
  if (name.empty()) return nullptr;
  for (QObject* child : form.findChildren<QObject*>())
    if (SameText(child->objectName().toStdString(), name)) return child;
  return nullptr;
}

// Enumerations and flags are stored in a variant as their own type; these read and write the
// underlying integer whatever its size.
qint64 EnumValueOf(const QVariant& value) {
  const void* data = value.constData();
  switch (value.metaType().sizeOf()) {
    case 1:
      return *static_cast<const qint8*>(data);
    case 2:
      return *static_cast<const qint16*>(data);
    case 8:
      return *static_cast<const qint64*>(data);
    default:
      return *static_cast<const qint32*>(data);
  }
}

QVariant EnumVariant(QMetaType type, qint64 value) {
  // QVariant copies as many bytes from the given address as the type is wide, so the value is
  // first narrowed into a local of exactly that width.
  switch (type.sizeOf()) {
    case 1: {
      qint8 narrow = static_cast<qint8>(value);
      return QVariant(type, &narrow);
    }
    case 2: {
      qint16 narrow = static_cast<qint16>(value);
      return QVariant(type, &narrow);
    }
    case 8:
      return QVariant(type, &value);
    default: {
      qint32 narrow = static_cast<qint32>(value);
      return QVariant(type, &narrow);
    }
  }
}

// For 8, 8 & 7 is 0 and the value passes; for 6, 6 & 5 is 4 and it fails. Zero, negative values
// and members that combine several bits are thus left out when sets are written and read.
bool IsSingleBit(qint64 value) {
  return value > 0 && (value & (value - 1)) == 0;
}

// Alpha is not part of the text, so a colour read back is opaque. Red 255, green 128, blue 0 has
// no name in the table and gives 255 + 128 * 256 = "33023".
std::string ColorText(const QColor& color) {
  const std::uint32_t value = static_cast<std::uint32_t>(color.red()) |
                              (static_cast<std::uint32_t>(color.green()) << 8) |
                              (static_cast<std::uint32_t>(color.blue()) << 16);
  for (const TColorIdent& entry : kColorIdents)
    if (entry.Value == value) return entry.Ident;
  return std::to_string(value);
}

QColor ColorFromText(const std::string& text) {
  std::uint32_t value = 0;
  bool named = false;
  for (const TColorIdent& entry : kColorIdents)
    if (SameText(text, entry.Ident)) {
      value = entry.Value;
      named = true;
      break;
    }
  // Text that is no number raises here; TextToProperty catches that and leaves the property alone.
  if (!named) value = static_cast<std::uint32_t>(StrToInt(text));
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

std::string CursorText(const QCursor& cursor) {
  const TCursor number = CursorOfShape(cursor.shape());
  std::string ident;
  return CursorToIdent(number, ident) ? ident : std::to_string(number);
}

QCursor CursorFromText(const std::string& text) {
  TCursor number = crDefault;
  if (!IdentToCursor(text, number)) number = StrToInt(text);
  return QCursor(CursorShapeOf(number));
}

// Members are written by rising bit value, whatever their order of declaration. With A = 1, B = 2
// and C = 4, the value 5 gives "[A,C]" and 0 gives "[]". Two names for the same bit both appear,
// in declared order.
std::string SetText(const QMetaEnum& flags, qint64 value) {
  std::vector<std::pair<qint64, const char*>> members;
  for (int index = 0; index < flags.keyCount(); ++index)
    if (IsSingleBit(flags.value(index))) members.emplace_back(flags.value(index), flags.key(index));
  std::stable_sort(members.begin(), members.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string text = "[";
  bool first = true;
  for (const auto& [bit, name] : members) {
    if ((value & bit) != bit) continue;
    if (!first) text += ",";
    text += name;
    first = false;
  }
  return text + "]";
}

// The order of names and any repeats make no difference, since the bits are combined with OR. Case
// does matter here, unlike for enumeration names. Text without a member name gives 0, so reading
// "[]" or empty text clears the set rather than leaving it unchanged.
qint64 SetFromText(const QMetaEnum& flags, const std::string& text) {
  qint64 value = 0;
  for (int index = 0; index < flags.keyCount(); ++index)
    if (IsSingleBit(flags.value(index)) && text.find(flags.key(index)) != std::string::npos)
      value |= flags.value(index);
  return value;
}

// The variant stores a pointer, so constData is the address of that pointer and is dereferenced
// once to reach the object. The result is null for other types and for a property that holds no
// object.
QObject* ObjectOf(const QVariant& value) {
  return value.metaType().flags().testFlag(QMetaType::PointerToQObject)
             ? *static_cast<QObject* const*>(value.constData())
             : nullptr;
}

std::string PropertyText(const QObject& form, const QObject& object, const QMetaProperty& property,
                         int depth);

// An unnamed object is written as its properties, each in its own text form.
std::string NestedObjectText(const QObject& form, const QObject& object, int depth) {
  // PropertyToText starts at depth 0, so four levels of unnamed objects are written and a fifth
  // becomes empty text.
  if (depth >= kMaxNesting) return std::string();
  const QMetaObject* meta = object.metaObject();
  std::string text;
  for (int index = 0; index < meta->propertyCount(); ++index) {
    // The separator is added even when a property's text is empty, which keeps a field's position
    // equal to its property index up to the first object property. Index 0 is QObject's own
    // objectName, empty for an unnamed object, so the text begins with "|" as soon as another
    // property follows.
    if (index > 0) text += kListSeparator;
    text += PropertyText(form, object, meta->property(index), depth + 1);
  }
  return text;
}

std::string PropertyText(const QObject& form, const QObject& object, const QMetaProperty& property,
                         int depth) {
  const QVariant value = property.read(&object);
  switch (PropertyTextKind(property)) {
    case TPropertyTextKind::pkInteger:
      return std::to_string(value.toLongLong());
    case TPropertyTextKind::pkColor:
      return ColorText(value.value<QColor>());
    case TPropertyTextKind::pkCursor:
      return CursorText(value.value<QCursor>());
    case TPropertyTextKind::pkChar:
      return value.toString().left(1).toStdString();
    case TPropertyTextKind::pkBoolean:
      return value.toBool() ? "1" : "0";
    case TPropertyTextKind::pkEnum: {
      const QMetaEnum enumerator = property.enumerator();
      const char* key = enumerator.valueToKey(static_cast<int>(EnumValueOf(value)));
      // A value that matches no member is written under the first member's name; an enumeration
      // without members gives empty text.
      if (!key && enumerator.keyCount() > 0) key = enumerator.key(0);
      return key ? key : "";
    }
    case TPropertyTextKind::pkFloat:
      return FloatToStr(value.toDouble(), FormatSettings());
    case TPropertyTextKind::pkText:
      return value.toString().toStdString();
    case TPropertyTextKind::pkSet:
      return SetText(property.enumerator(), EnumValueOf(value));
    case TPropertyTextKind::pkObject: {
      const QObject* target = ObjectOf(value);
      if (!target) return std::string();
      // A name is enough for an object that has one: TextToProperty looks it up among the form's
      // components.
      if (!target->objectName().isEmpty()) return target->objectName().toStdString();
      return NestedObjectText(form, *target, depth);
    }
    case TPropertyTextKind::pkStringList:
      return value.toStringList().join(QChar(kListSeparator)).toStdString();
    case TPropertyTextKind::pkOther:
      break;
  }
  return std::string();
}

void ReadNestedObject(const QObject& form, QObject& object, const std::string& text) {
  const std::vector<std::string> fields = Split(text, kListSeparator);
  const QMetaObject* meta = object.metaObject();
  for (int index = 0; index < meta->propertyCount(); ++index) {
    const QMetaProperty property = meta->property(index);
    // An object property's text may itself contain "|", so the fields behind it can no longer be
    // matched to properties by index. Reading stops here, and this property and the later ones
    // keep their values.
    if (PropertyTextKind(property) == TPropertyTextKind::pkObject) return;
    // Text with fewer fields than the object has properties sets only the leading ones.
    if (static_cast<std::size_t>(index) >= fields.size()) return;
    TextToProperty(form, object, property, fields[static_cast<std::size_t>(index)]);
  }
}

}  // namespace

bool TIniOutLine::Counts() const {
  return !Component.empty() || !Property.empty() || !Section.empty() || !Key.empty();
}

TIniOutLine ParseIniOutLine(const std::string& line) {
  std::vector<std::string> fields = Split(line, kFieldSeparator);
  // Padding to seven fields lets a short line be read without range checks: "Splitter1;width;200"
  // simply has an empty section and key and is not load-only. The flag must be the seventh field,
  // as in "Splitter1;width;200;Layout;Pos;;1". Separators cannot be escaped, so a default cannot
  // contain ";".
  fields.resize(std::max<std::size_t>(fields.size(), 7));
  TIniOutLine parsed;
  parsed.Component = TrimField(fields[0]);
  parsed.Property = TrimField(fields[1]);
  parsed.Default = TrimField(fields[2]);
  parsed.Section = TrimField(fields[3]);
  parsed.Key = TrimField(fields[4]);
  parsed.LoadOnly = TrimField(fields[6]) == kLoadOnly;
  return parsed;
}

TPropertyTextKind PropertyTextKind(const QMetaProperty& property) {
  // Flags come before enumerations because Qt reports a flag type as an enumeration type as well;
  // in the other order, a set would be stored as a single name.
  if (property.isFlagType()) return TPropertyTextKind::pkSet;
  if (property.isEnumType()) return TPropertyTextKind::pkEnum;
  const QMetaType type = property.metaType();
  if (type.flags().testFlag(QMetaType::PointerToQObject)) return TPropertyTextKind::pkObject;
  switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
      return TPropertyTextKind::pkInteger;
    case QMetaType::Char:
    case QMetaType::QChar:
      return TPropertyTextKind::pkChar;
    case QMetaType::Bool:
      return TPropertyTextKind::pkBoolean;
    case QMetaType::Double:
    case QMetaType::Float:
      return TPropertyTextKind::pkFloat;
    case QMetaType::QString:
      return TPropertyTextKind::pkText;
    case QMetaType::QStringList:
      return TPropertyTextKind::pkStringList;
    case QMetaType::QColor:
      return TPropertyTextKind::pkColor;
    case QMetaType::QCursor:
      return TPropertyTextKind::pkCursor;
    // Types not listed are not kept, 64-bit integers among them.
    default:
      return TPropertyTextKind::pkOther;
  }
}

QMetaProperty FindProperty(const QObject& object, const std::string& name) {
  const QMetaObject* meta = object.metaObject();
  // Inherited properties are counted too and come first, so of two names that differ only in case
  // the base class's one is found.
  for (int index = 0; index < meta->propertyCount(); ++index)
    if (SameText(meta->property(index).name(), name)) return meta->property(index);
  return QMetaProperty();
}

std::string PropertyToText(const QObject& form, const QObject& object,
                           const QMetaProperty& property) {
  return PropertyText(form, object, property, 0);
}

void TextToProperty(const QObject& form, QObject& object, const QMetaProperty& property,
                    const std::string& text) {
  // NestedObjectText writes read-only properties as well, so ReadNestedObject arrives here with
  // their fields; they are skipped while its index moves on.
  if (!property.isWritable()) return;
  QVariant value;
  try {
    switch (PropertyTextKind(property)) {
      case TPropertyTextKind::pkInteger:
        if (text.empty()) return;
        value = QVariant(StrToInt(text));
        break;
      case TPropertyTextKind::pkColor:
        if (text.empty()) return;
        value = QVariant(ColorFromText(text));
        break;
      case TPropertyTextKind::pkCursor:
        if (text.empty()) return;
        value = QVariant::fromValue(CursorFromText(text));
        break;
      case TPropertyTextKind::pkChar:
        if (text.empty()) return;
        value = QVariant(QString::fromStdString(text).at(0));
        break;
      case TPropertyTextKind::pkBoolean:
        // Empty text means false here, not "unchanged". It has to be ruled out before strchr,
        // which also finds the terminating null and would make it true.
        value = QVariant(!text.empty() && std::strchr("1TtYy", text[0]) != nullptr);
        break;
      case TPropertyTextKind::pkEnum: {
        const QMetaEnum enumerator = property.enumerator();
        int index = 0;
        while (index < enumerator.keyCount() && !SameText(enumerator.key(index), text)) ++index;
        // A name the type lacks names no value: the property keeps its own.
        if (index == enumerator.keyCount()) return;
        value = EnumVariant(property.metaType(), enumerator.value(index));
        break;
      }
      case TPropertyTextKind::pkFloat:
        value = QVariant(StrToFloat(text, FormatSettings()));
        break;
      case TPropertyTextKind::pkText:
        value = QVariant(QString::fromStdString(text));
        break;
      case TPropertyTextKind::pkSet:
        value = EnumVariant(property.metaType(), SetFromText(property.enumerator(), text));
        break;
      case TPropertyTextKind::pkObject: {
        // The text is tried as a component name first. A component of a fitting class is assigned;
        // one of another class changes nothing. Only text that names no component is read as the
        // properties of the object currently held.
        QObject* named = FindNamedChild(form, text);
        const QMetaObject* wanted = property.metaType().metaObject();
        if (named && (!wanted || named->metaObject()->inherits(wanted))) {
          // This constructor copies the value from an address, so it gets the address of the
          // pointer, not the object's.
          value = QVariant(property.metaType(), &named);
          break;
        }
        if (QObject* held = ObjectOf(property.read(&object)); held && !named)
          ReadNestedObject(form, *held, text);
        return;
      }
      case TPropertyTextKind::pkStringList: {
        QStringList lines;
        // Splitting empty text would give a list with one empty line, so an empty list is kept
        // apart here.
        if (!text.empty()) lines = QString::fromStdString(text).split(QChar(kListSeparator));
        value = QVariant(lines);
        break;
      }
      case TPropertyTextKind::pkOther:
        return;
    }
  } catch (const Exception&) {
    // A text that does not convert leaves the property as it is.
    return;
  }
  // Reached only with a converted value; every case that must leave the property alone has
  // returned before.
  property.write(&object, value);
}

// ---------------------------------------------------------------------------------------------
// TIniOut

TIniOut::TIniOut(QObject* parent) : QObject(parent) {}

// The framework's store is asked for at each call and not remembered, so a store set later takes
// effect at the next use.
TRef<IebStorage> TIniOut::Storage() const {
  return FStorage ? FStorage : Framework()->UserStorage();
}

QWidget& TIniOut::Form() const {
  // The cast gives null for a missing parent as well as for one that is no widget. A widget
  // embedded in another window is refused too, since only a top-level window counts as the form.
  auto* form = qobject_cast<QWidget*>(parent());
  if (!form || !form->isWindow()) throw EInvalidCast("Invalid class typecast");
  return *form;
}

QObject* TIniOut::FindTarget(QWidget& form, const std::string& component) const {
  const std::string className = ClassNameWithoutNamespace(form);
  // A form of class TMainForm is addressed as "MainForm". It is tested before the components, so
  // it wins over a component of the same name. The check for an empty name keeps substr(1) within
  // range.
  if (!className.empty() && SameText(component, className.substr(1))) return &form;
  return FindNamedChild(form, component);
}

void TIniOut::Load() {
  QWidget& form = Form();
  // One reference serves the whole loop, so all lines read the same store even if setting a
  // property leads to a SetStorage call.
  TRef<IebStorage> storage = Storage();
  for (const std::string& item : FItems) {
    const TIniOutLine line = ParseIniOutLine(item);
    if (!line.Counts()) continue;
    try {
      QObject* target = FindTarget(form, line.Component);
      // A line whose component or property does not exist is passed over silently, before the
      // store is asked. The remaining lines still load, in item order, so the last of several
      // lines for one property decides.
      if (!target) continue;
      const QMetaProperty property = FindProperty(*target, line.Property);
      if (!property.isValid()) continue;
      // The line's default goes through the same conversion as stored text and must be written in
      // that form, for example "1" for true or "clRed" for a colour.
      TextToProperty(form, *target, property,
                     storage->ReadString(line.Section, line.Key, line.Default));
    } catch (const std::exception&) {
      PassOnOutOfMemory();
      // A line the store cannot serve is passed over.
    }
  }
}

void TIniOut::Save() {
  // Raises before anything is written when the parent is no form, so the store is then left
  // untouched.
  QWidget& form = Form();
  TRef<IebStorage> storage = Storage();
  for (const std::string& item : FItems) {
    const TIniOutLine line = ParseIniOutLine(item);
    if (!line.Counts() || line.LoadOnly) continue;
    try {
      QObject* target = FindTarget(form, line.Component);
      if (!target) continue;
      const QMetaProperty property = FindProperty(*target, line.Property);
      if (!property.isValid()) continue;
      storage->WriteString(line.Section, line.Key, PropertyToText(form, *target, property));
    } catch (const std::exception&) {
      PassOnOutOfMemory();
      // A line the store cannot take is passed over.
    }
  }
  // Runs once after all lines, including when some of them failed, so the others are still made
  // durable. It stands outside the try block, so its own failure reaches the caller.
  storage->UpdateFile();
}

// This and the following accessors use the same store as Load and Save, but they catch nothing: a
// failure of the store goes to the caller.
std::string TIniOut::ReadStringIni(const std::string& section, const std::string& ident,
                                   const std::string& defaultValue) {
  return Storage()->ReadString(section, ident, defaultValue);
}

// The write methods do not call UpdateFile; of the methods here, only Save does.
void TIniOut::WriteStringIni(const std::string& section, const std::string& ident,
                             const std::string& value) {
  Storage()->WriteString(section, ident, value);
}

int TIniOut::ReadIntegerIni(const std::string& section, const std::string& ident,
                            int defaultValue) {
  return Storage()->ReadInteger(section, ident, defaultValue);
}

void TIniOut::WriteIntegerIni(const std::string& section, const std::string& ident, int value) {
  Storage()->WriteInteger(section, ident, value);
}

bool TIniOut::ReadBoolIni(const std::string& section, const std::string& ident, bool defaultValue) {
  return Storage()->ReadBool(section, ident, defaultValue);
}

void TIniOut::WriteBoolIni(const std::string& section, const std::string& ident, bool value) {
  Storage()->WriteBool(section, ident, value);
}

}  // namespace halyard
