// Exceptions that keep the format text and arguments their message was made from.
// EFormattedException is declared with the other exception classes of lib/core in
// core/Exception.h, so that the table of those classes can derive from it.
#pragma once

#include "core/Exception.h"
