// The light XML document model: a document with its declaration, DOCTYPE, the items around one
// root element, and elements holding attributes and children (elements, text, comments, CDATA);
// its writers and the escaping of stored text. Reading text into a document is TXMLDoc's
// LoadFromFile, LoadFromStream and ReadFromString.
#pragma once

#include "XML/XMLExceptions.h"
#include "XML/XMLLiteNode.h"
#include "XML/XMLLiteObj.h"
#include "XML/XMLLiteWriter.h"
