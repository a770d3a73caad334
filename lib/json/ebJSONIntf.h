// The JSON module: value model, encoders, documents and text conversions (one header each,
// gathered here).
#pragma once

#include "json/JSONEncoder.h"
#include "json/JSONExceptions.h"
#include "json/JSONText.h"
#include "json/JSONTextConvert.h"
#include "json/JSONValueIntf.h"
#include "json/JSONValues.h"
#include "util/XMLDateTime.h"
