#pragma once

#include <string>
#include <string_view>

// The text by which statements are grouped: T-SQL read as tokens, so that
// statements that differ only in their literals, spacing, comments and letter
// case give the same text.
//
// - String literals ('it''s', N'...') and numbers (12, -12 after an operator,
//   1.5, .5, 1e5, 0x1F) become the placeholder "?".
// - IN (?, ?, ...) becomes IN (?); after VALUES, a row with as many places as
//   the row before it is dropped, so the rows become one.
// - Comments (-- to the line's end, /* */ nested) go, and so does a trailing
//   ";". Tokens are written with one blank between them, none inside
//   brackets, before "," or around "."; so blanks in the statement matter only
//   where they part two names.
// - Letters a to Z are folded to lower case outside literals, in names too
//   ([Orders], "Orders"); bytes beyond ASCII are kept. Digits inside a name
//   belong to it (orders_2023), and so do "@", "#" and "$" (@level, #temp).
//
// Normalising the result again gives the same text.
std::string NormaliseStatement(std::string_view statement);

// The same into `out`, reusing its capacity.
void NormaliseStatement(std::string_view statement, std::string &out);
