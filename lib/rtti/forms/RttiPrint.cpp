// Printing packages, classes, properties and methods as GELLO model text and as the interface
// and implementation source units.
#include "rtti/forms/RttiPrint.h"

#include <vector>

#include "core/Guid.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIMethod.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RttiPackage.h"

namespace halyard {

namespace {

// Turns the class model into GELLO text or into source units. The Print methods at the end choose
// by style and pass the work to the helpers above them; packages and classes print their members
// through the members' own Print, which leads back into the same helpers. SourceUnit runs over the
// package's members several times: for forward declarations, for full declarations and, in an
// implementation unit, for the method bodies requested with style_native_methods.
const std::string kCRLF(kPrintLineEnd);

// A negative count gives no blanks; without the clamp the cast to size_t would turn -1 into an
// enormous length.
std::string Blanks(int count) { return std::string(static_cast<std::size_t>(std::max(count, 0)), ' '); }

// Whatever is not GELLO counts as a source style, so a style added later would take the source
// path.
bool IsSourceStyle(TOutputStyle style) { return style != style_gello; }

// Properties and methods print the same declaration in every source style.
TOutputStyle DeclarationStyle(TOutputStyle style) {
  return IsSourceStyle(style) ? style_native_intf : style_gello;
}

// Gives callers a plain vector to loop over without null tests: a null list becomes an empty
// vector and null entries are dropped. Positions therefore refer to this vector, not to the
// original list.
std::vector<TRef<IRTTIElement>> Items(const TRef<IRTTIElementList>& list) {
  std::vector<TRef<IRTTIElement>> items;
  if (!list) return items;
  for (int index = 0; index < list->GetCount(); ++index) {
    if (TRef<IRTTIElement> item = list->GetItems(index)) items.push_back(item);
  }
  return items;
}

// ClassShortForm dereferences its class, so a missing type has to be caught here.
std::string TypeText(const TRef<IRTTIClass>& type, TOutputStyle style) {
  return type ? ClassShortForm(type, style) : "_NULL_";
}

// GELLO separates parameters with commas and source with semicolons, as in "a: X, b: Y" against
// "a: IX; b: IY". An item that is not a property has no type to show and prints as _NULL_.
std::string ParameterList(const TRef<IRTTIElementList>& params, TOutputStyle style) {
  std::string text;
  for (const TRef<IRTTIElement>& item : Items(params)) {
    if (!text.empty()) text += style == style_gello ? ", " : "; ";
    auto param = Supports<IRTTIProperty>(item);
    text += item->GetName() + ": " + TypeText(param ? param->GetPropertyType() : nullptr, style);
  }
  return text;
}

std::string PrintProperty(IRTTIProperty& property, TOutputStyle style, bool full, int indent) {
  TRef<IRTTIClass> type = property.GetPropertyType();
  // The source form ends without a semicolon because SourceClass adds it. For a property Size of
  // class X the text is "property Size: IX read GetSize"; the interface name is used in
  // implementation units too.
  if (IsSourceStyle(style)) {
    return "property " + property.GetName() + ": " + TypeText(type, style_native_intf) + " read Get" +
           property.GetName();
  }
  std::string text = property.GetName() + ": ";
  // A tuple type is written out in place with its members, indented one step further, where other
  // types appear by their short name.
  text += type && type->GetIsTuple() ? type->Print(style_gello, true, indent + 2) : TypeText(type, style);
  text += XmlPragma(property);
  if (full && property.GetPropertyValue()) text += " = " + property.GetPropertyValue()->Print(style_gello, false, 0);
  return text + AnnotationComment(property.GetAnnotation());
}

// Neighbours of one name are overloads of each other.
std::string OverloadMark(const std::vector<TRef<IRTTIElement>>& members, std::size_t index) {
  // Looks at the direct neighbours alone, so it depends on members of one name standing together,
  // as they do in a list sorted by name. For Add, Add, Get the first two are marked and the third
  // is not.
  const std::string& name = members[index]->GetName();
  bool before = index > 0 && members[index - 1]->GetName() == name;
  bool after = index + 1 < members.size() && members[index + 1]->GetName() == name;
  return before || after ? " overload;" : "";
}

// A collection's declaration derives from the nearest ancestor with a native class.
TRef<IRTTIClass> DeclaredBase(IRTTIClass& aClass) {
  // For a class that is no collection the direct ancestor is the answer. The climb for a
  // collection stops at the topmost ancestor even if that has no native name, so the result is
  // null just when there is no ancestor at all.
  TRef<IRTTIClass> base = aClass.GetAncestor();
  if (aClass.IsCollection()) {
    while (base && base->GetXMLRTTIName().empty() && base->GetAncestor()) base = base->GetAncestor();
  }
  return base;
}

// Returns an empty string unless the class is a collection with an element type, so the caller can
// append the result unconditionally.
std::string ItemsDeclaration(IRTTIClass& aClass, int indent) {
  TRef<IRTTIClass> element = aClass.GetElementType();
  if (!aClass.IsCollection() || !element) return std::string();
  std::string type = ClassShortForm(element, style_native_intf);
  return Blanks(indent + 2) + "function GetItems(Index: Integer): " + type + ";" + kCRLF + Blanks(indent + 2) +
         "property Items[Index: Integer]: " + type + " read GetItems; default;" + kCRLF;
}

std::string GelloClass(TRTTIClass& aClass, int indent) {
  std::vector<TRef<IRTTIElement>> members = Items(aClass.GetMembers());
  // A tuple has no "class" heading: it prints as its name followed by its members in braces.
  if (aClass.GetIsTuple()) {
    return aClass.GetName() + "{" + kCRLF + aClass.GetMembers()->Print(style_gello, true, indent + 2, kCRLF) +
           Blanks(indent) + "}" + kCRLF;
  }
  std::string text = "class " + aClass.GetName();
  std::vector<TRef<IRTTIElement>> enums = Items(aClass.GetEnums());
  // Enum values take the place of the ancestor: a class that has them prints no "extends". Values
  // a and b give Enum("a", "b").
  if (!enums.empty()) {
    text += " Enum(";
    for (std::size_t index = 0; index < enums.size(); ++index) {
      text += (index ? ", \"" : "\"") + enums[index]->GetName() + "\"";
    }
    text += ")";
  } else if (aClass.GetAncestor()) {
    text += " extends " + ClassShortForm(aClass.GetAncestor(), style_gello);
  }
  text += XmlPragma(aClass) + AnnotationComment(aClass.GetAnnotation()) + kCRLF;
  // Methods are gathered apart so that they follow the other members wherever they stand in the
  // list; the "-- methods" line appears just when there are some.
  std::string methods;
  for (const TRef<IRTTIElement>& member : members) {
    std::string line = Blanks(indent + 2) + member->Print(style_gello, true, indent + 2) + kCRLF;
    if (Supports<IRTTIMethod>(member)) {
      methods += line;
    } else {
      text += line;
    }
  }
  if (!methods.empty()) text += kCRLF + Blanks(indent + 2) + "-- methods" + kCRLF + methods;
  return text;
}

std::string SourceClass(TRTTIClass& aClass, TOutputStyle style, int indent) {
  std::vector<TRef<IRTTIElement>> members = Items(aClass.GetMembers());
  std::string name = SourceClassName(aClass, style);
  // A class that adds nothing to its ancestor becomes a single alias line, such as "IFoo = IBar;",
  // without a body or "end".
  if (members.empty() && aClass.GetAncestor() && !aClass.GetImmediateElementType()) {
    return name + " = " + ClassShortForm(aClass.GetAncestor(), style) + ";";
  }
  bool isInterface = style == style_native_intf;
  TRef<IRTTIClass> base = DeclaredBase(aClass);
  std::string text = name + (isInterface ? " = interface" : " = class");
  if (base) {
    text += "(" + ClassShortForm(base, style);
    // An implementation class lists its base first and then its own interface: Foo derived from
    // Bar gives "TFoo = class(TBar,IFoo)".
    if (!isInterface) text += "," + ClassShortForm(TRef<IRTTIClass>(&aClass), style_native_intf);
    text += ")";
  }
  text += kCRLF;
  // A new GUID is made on each print, so printing the same interface twice gives texts that differ
  // in this line.
  if (isInterface) text += Blanks(indent) + "['" + GUIDToString(NewGUID()) + "']" + kCRLF;
  text += ItemsDeclaration(aClass, indent);
  // Properties are collected first because they need getters, and in a class fields as well, ahead
  // of the member declarations.
  std::vector<TRef<IRTTIProperty>> properties;
  for (const TRef<IRTTIElement>& member : members) {
    if (auto property = Supports<IRTTIProperty>(member)) properties.push_back(property);
  }
  auto getter = [&](const TRef<IRTTIProperty>& property) {
    return Blanks(indent + 2) + "function Get" + property->GetName() + ": " +
           TypeText(property->GetPropertyType(), style_native_intf) + ";" + kCRLF;
  };
  // An interface declares just the getters. A class puts the F fields and the getters in its
  // private section and then opens "published" for the members themselves.
  if (isInterface) {
    for (const TRef<IRTTIProperty>& property : properties) text += getter(property);
  } else if (!properties.empty()) {
    text += Blanks(indent) + "private" + kCRLF;
    for (const TRef<IRTTIProperty>& property : properties) {
      text += Blanks(indent + 2) + "F" + property->GetName() + ": " +
              TypeText(property->GetPropertyType(), style_native_intf) + ";" + kCRLF;
    }
    for (const TRef<IRTTIProperty>& property : properties) text += getter(property);
    text += Blanks(indent) + "published" + kCRLF;
  }
  for (std::size_t index = 0; index < members.size(); ++index) {
    // The interface style is used in both kinds of unit, so the declarations in a class name the
    // same types as those in its interface. The semicolon and overload mark come from here, not
    // from the member's Print.
    text += Blanks(indent + 2) + members[index]->Print(style_native_intf, true, indent + 2) + ";" +
            OverloadMark(members, index) + kCRLF;
  }
  return text + Blanks(indent) + "end;";
}

// Adds the semicolon after the heading but none after the statement, so the caller's statement
// must bring its own, as in "Result := FSize;".
std::string Body(const std::string& heading, const std::string& statement) {
  return heading + ";" + kCRLF + "begin" + kCRLF + "  " + statement + kCRLF + "end;" + kCRLF + kCRLF;
}

// Writes a getter body per property, a placeholder body per method and GetItems for a class with
// its own element type. When none of these apply the result is empty, without the heading comment.
std::string MethodBodies(TRTTIClass& aClass) {
  std::string name = SourceClassName(aClass, style_native_impl);
  std::string text;
  for (const TRef<IRTTIElement>& member : Items(aClass.GetMembers())) {
    if (auto property = Supports<IRTTIProperty>(member)) {
      text += Body("function " + name + ".Get" + property->GetName() + ": " +
                       TypeText(property->GetPropertyType(), style_native_intf),
                   "Result := F" + property->GetName() + ";");
    } else if (Supports<IRTTIMethod>(member)) {
      // Asking for the short form leaves out a result value, which has no place in a method
      // heading.
      std::string declaration = member->Print(style_native_intf, false, 0);
      const std::string keyword = "function ";
      // The class name goes behind the keyword, so "function Add(a: IX): IY" becomes "function
      // TFoo.Add(a: IX): IY". The rfind from position 0 tests whether the text starts with the
      // keyword.
      declaration.insert(declaration.rfind(keyword, 0) == 0 ? keyword.size() : 0, name + ".");
      text += Body(declaration, "// TODO: method body");
    }
  }
  if (TRef<IRTTIClass> element = aClass.GetImmediateElementType()) {
    std::string type = ClassShortForm(element, style_native_intf);
    text += Body("function " + name + ".GetItems(Index: Integer): " + type,
                 "Result := inherited Items[Index] as " + type + ";");
  }
  return text.empty() ? text : "{ " + name + " }" + kCRLF + kCRLF + text;
}

// Picks out parameterised classes without members, such as the "SET(CD)" that the MIF import
// makes. They have nothing of their own to declare and are named where they are used.
bool LeftOutOfGello(const TRef<IRTTIElement>& member) {
  auto aClass = Supports<IRTTIClass>(member);
  return aClass && aClass->GetName().find('(') != std::string::npos && aClass->GetMembers()->GetCount() == 0;
}

std::string GelloPackage(TRTTIPackage& package, int indent) {
  std::string text = "Package " + package.GetName() + XmlPragma(package);
  if (!package.GetAnnotation().empty()) text += " -- " + package.GetAnnotation();
  text += kCRLF + kCRLF;
  std::vector<TRef<IRTTIElement>> imports = Items(package.GetImports());
  if (!imports.empty()) {
    text += Blanks(indent + 2) + "imports";
    for (std::size_t index = 0; index < imports.size(); ++index) {
      // The comma belongs to the line before, so it is written ahead of the line break and skipped
      // for the first import.
      text += (index ? ", " : "") + kCRLF + Blanks(indent + 4) + imports[index]->GetName();
    }
    text += kCRLF + kCRLF;
  }
  for (const TRef<IRTTIElement>& member : Items(package.GetMembers())) {
    if (LeftOutOfGello(member)) continue;
    text += Blanks(indent + 2) + member->Print(style_gello, true, indent + 2) + kCRLF;
  }
  return text + kCRLF + Blanks(indent) + "EndPackage" + kCRLF;
}

std::string SourceUnit(TRTTIPackage& package, TOutputStyle style) {
  bool isInterface = style == style_native_intf;
  const std::string& name = package.GetName();
  std::vector<TRef<IRTTIElement>> imports = Items(package.GetImports());
  std::string text = "unit " + name + (isInterface ? "Intf;" : "Impl;") + kCRLF + kCRLF + "interface" + kCRLF +
                     kCRLF + (isInterface ? "uses ebOCLIntf" : "uses ebOCLIntf, ebOCLImpl");
  for (const TRef<IRTTIElement>& import : imports) {
    text += ", " + import->GetName() + "Intf";
    if (!isInterface) text += ", " + import->GetName() + "Impl";
  }
  if (!isInterface) text += ", " + name + "Intf";
  text += ";" + kCRLF + kCRLF + "type" + kCRLF + kCRLF;

  std::vector<TRef<IRTTIElement>> members = Items(package.GetMembers());
  // Remembers which members the first pass has already printed in full, so the second pass does
  // not declare them again.
  std::vector<bool> printed(members.size(), false);
  for (std::size_t index = 0; index < members.size(); ++index) {
    auto aClass = Supports<IRTTIClass>(members[index]);
    if (!aClass) continue;
    // A class without members or an element type of its own is printed whole right away. The
    // others get a forward declaration here and their full text in the second pass, so that
    // classes can refer to one another in any order.
    if (aClass->GetMembers()->GetCount() == 0 && !aClass->GetImmediateElementType()) {
      text += "  " + aClass->Print(style, true, 2) + kCRLF + kCRLF;
      printed[index] = true;
    } else {
      text += "  " + ClassShortForm(aClass, style) + (isInterface ? " = interface;" : " = class;") + kCRLF + kCRLF;
    }
  }
  for (std::size_t index = 0; index < members.size(); ++index) {
    if (!printed[index]) text += "  " + members[index]->Print(style, true, 2) + kCRLF + kCRLF;
  }
  text += "implementation" + kCRLF + kCRLF;
  // An interface unit ends with an empty implementation part; the method bodies below belong to
  // the other unit.
  if (isInterface) return text + "end.";
  for (const TRef<IRTTIElement>& member : members) text += member->Print(style_native_methods, true, 0);
  return text + "end." + kCRLF;
}

}  // namespace

// A "--" comment ends with its line, so text containing a line break goes into a block comment
// instead. The leading blank lets callers append the result directly, and an empty annotation adds
// nothing.
std::string AnnotationComment(const std::string& annotation) {
  if (annotation.empty()) return annotation;
  return annotation.find('\n') != std::string::npos ? " /* " + annotation + " */" : " -- " + annotation;
}

// Lists the namespace first and then the set options in the order of their values. A namespace abc
// without options gives " [#xml 'namespace=abc']"; with neither, the result is empty.
std::string XmlPragma(IRTTIElement& element) {
  std::vector<std::string> items;
  if (!element.GetXMLNamespaceURI().empty()) items.push_back("'namespace=" + element.GetXMLNamespaceURI() + "'");
  TXML_Options options = element.GetXMLOptions();
  for (int option = 0; option < kXMLOptionCount; ++option) {
    if (options.Has(static_cast<TXML_Option>(option))) {
      items.push_back("'" + std::string(XMLOptionName(static_cast<TXML_Option>(option))) + "'");
    }
  }
  if (items.empty()) return std::string();
  std::string text = " [#xml ";
  for (std::size_t index = 0; index < items.size(); ++index) text += (index ? ", " : "") + items[index];
  return text + "]";
}

// Builds a source identifier, preferring the native name over the qualified one. In interface
// style "core::List(Item)" becomes "core::List_Item", then "coreIntf.List_Item" and finally
// "coreIntf.IList_Item"; implementation style gives "coreImpl.TList_Item".
std::string SourceClassName(IRTTIClass& aClass, TOutputStyle style) {
  std::string name = aClass.GetXMLRTTIName();
  if (name.empty()) name = aClass.QualifiedName();
  std::size_t open = name.find('(');
  if (open != std::string::npos) {
    name[open] = '_';
    // Drops the last character on the understanding that a name with "(" ends in ")".
    name.pop_back();
  }
  const std::string unit = style == style_native_intf ? "Intf." : "Impl.";
  for (std::size_t at = name.find("::"); at != std::string::npos; at = name.find("::", at + unit.size())) {
    name.replace(at, 2, unit);
  }
  std::size_t last = name.rfind(unit);
  name.insert(last == std::string::npos ? 0 : last + unit.size(), style == style_native_intf ? "I" : "T");
  return name;
}

// The class must not be null. The unresolved mark is written in the comment syntax of the style,
// so the text stays valid around it.
std::string ClassShortForm(const TRef<IRTTIClass>& aClass, TOutputStyle style) {
  if (!IsSourceStyle(style)) return aClass->GetName() + (aClass->GetResolved() ? "" : " /* unresolved */");
  return SourceClassName(*aClass, style) + (aClass->GetResolved() ? "" : " (* unresolved *)");
}

std::string TRTTIClass::Print(TOutputStyle style, bool full, int indent) {
  TRef<IRTTIClass> self(static_cast<IRTTIClass*>(this));
  // Comes before the test of full because bodies are produced whatever full says.
  if (style == style_native_methods) return MethodBodies(*this);
  if (!full) return ClassShortForm(self, style);
  return IsSourceStyle(style) ? SourceClass(*this, style, indent) : GelloClass(*this, indent);
}

std::string TRTTIProperty::Print(TOutputStyle style, bool full, int indent) {
  return PrintProperty(*this, style, full, indent);
}

std::string TRTTIScopedProperty::Print(TOutputStyle style, bool full, int indent) {
  return PrintProperty(*this, style, full, indent);
}

// For a method size with a parameter a of class X and result Y, GELLO gives "size(a: X): Y" and
// the source styles "function size(a: IX): IY". Without a result type the part after the
// parenthesis is left out.
std::string TRTTIMethod::Print(TOutputStyle style, bool full, int indent) {
  TOutputStyle declaration = DeclarationStyle(style);
  std::string text = (declaration == style_gello ? "" : "function ") + GetName() + "(" +
                     ParameterList(GetParams(), declaration) + ")";
  if (GetResultType()) text += ": " + ClassShortForm(GetResultType(), declaration);
  if (full && GetResultValue()) text += " = " + GetResultValue()->Print(style_gello, true, indent);
  return text;
}

std::string TRTTIPackage::Print(TOutputStyle style, bool full, int indent) {
  if (!full) return "package " + GetName();
  if (style == style_gello) return GelloPackage(*this, indent);
  // A unit's bodies are already written inside SourceUnit, so a package asked for method bodies as
  // a member adds nothing.
  if (style == style_native_methods) return std::string();
  return SourceUnit(*this, style);
}

}  // namespace halyard
