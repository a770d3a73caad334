// The text forms of model elements: GELLO model text and the interface and implementation
// source units. The Print overrides of packages, classes, properties and methods live in
// RttiPrint.cpp; these are the rules they share.
#pragma once

#include <string>

#include "rtti/model/RTTIClassIntf.h"

namespace halyard {

// Lines of every printed form end so.
inline constexpr std::string_view kPrintLineEnd = "\r\n";

// " /* text */" for an annotation of several lines, " -- text" for one; empty for none.
std::string AnnotationComment(const std::string& annotation);
// " [#xml 'namespace=URI', 'element', …]" when the element has a namespace URI or an XML option.
std::string XmlPragma(IRTTIElement& element);
// The class as a source-unit type: "Sequence(Person)" gives "Sequence_Person"; "Base::Person"
// gives "BaseIntf.IPerson" (interface style) or "BaseImpl.TPerson" (the implementation styles).
// The runtime class name stands for the name when the class has one.
std::string SourceClassName(IRTTIClass& aClass, TOutputStyle style);
// A reference to the class in that style, marked when it is not resolved.
std::string ClassShortForm(const TRef<IRTTIClass>& aClass, TOutputStyle style);

}  // namespace halyard
