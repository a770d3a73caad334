// BJSON, the system's binary JSON: the format, reading contexts, cursors and queries, writers.
#pragma once

#include "json/BJSONContext.h"
#include "json/BJSONCursor.h"
#include "json/BJSONFormat.h"
#include "json/BJSONWriter.h"
