// Model instances as XML, following the class model: namespaces, element names and XML options
// of classes and properties, xsi:type for values whose class is not the declared one, xsi:nil for
// empty ones, xs: names for the primitives, and XMLAny nodes for content no class describes.
#pragma once

#include <string>

#include "XML/XMLIOFactory.h"
#include "core/StringList.h"
#include "rtti/model/RTTIClassIntf.h"
#include "rtti/values/RTTIInstanceIntf.h"

namespace halyard {

inline constexpr const char* kXMLSchemaNamespace = "http://www.w3.org/2001/XMLSchema";
inline constexpr const char* kXMLSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";

// Writes `instance` as one element (named `elementName`, or its class's name); with
// `rootAsProperty` its one property's value under that property's name. `canonical` ends every
// element below the root with a full end tag. A back reference to an instance being written is an
// empty element with xsi:nil "true". The caller closes the writer.
void WriteToXMLWriter(const std::string& elementName, const TRef<IRTTIClassInstance>& instance,
                      IXMLTextWriter& writer, bool rootAsProperty, bool canonical);

// Fills `instance` from the reader's elements (the first element is the instance itself, or
// with `rootAsProperty` one of its properties). Problems that do not stop reading go to `errors`
// and the log; an exception ends the read with "XML reader exception %s: %s at %s", keeping what
// was read. Elements nested deeper than 512 levels raise "nesting too deep at %s".
void ReadFromXMLReader(const TRef<IRTTIClassInstance>& instance, IXMLTextReader& reader,
                       bool rootAsProperty, TStringList* errors);

// A new instance of `aClass` filled from the reader as ReadFromXMLReader does.
TRef<IRTTIClassInstance> OCLCreateFromXML(IXMLTextReader& reader, const TRef<IRTTIClass>& aClass,
                                          bool rootAsProperty, TStringList* errors);

}  // namespace halyard
