#pragma once

#include <re2/re2.h>

#include "text/text_encoding.h"

// How the include and exclude texts are compiled as regular expressions for a
// log of the given letter case; anything that analyses an expression must
// read it the same way.
RE2::Options ExpressionOptions(LetterCase letters);
