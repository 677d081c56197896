#include "pass/expression_options.h"

// Windows-1252 lines are read as Latin-1, which makes every byte one
// character, so offsets are byte offsets. UTF-8 lines are read as
// characters, so that case is ignored beyond ASCII; a byte that is no valid
// UTF-8 matches nothing but itself.
RE2::Options ExpressionOptions(LetterCase letters)
{
    RE2::Options options;
    options.set_encoding(letters == LetterCase::Unicode ? RE2::Options::EncodingUTF8
                                                        : RE2::Options::EncodingLatin1);
    options.set_case_sensitive(false);
    options.set_log_errors(false);
    // Room for the automaton of a long pattern on long lines.
    options.set_max_mem(64 << 20);
    return options;
}
