#include "export/csv_fields.h"

#include <gtest/gtest.h>

namespace {

struct FieldCase {
    const char *field;
    const char *written;
};

TEST(CsvFields, QuotedOnlyWhereTheFieldNeedsIt)
{
    const FieldCase cases[] = {
        {"", ""},
        {"select 1", "select 1"},
        // Spaces and tabs need no quotes.
        {" a\tb ", " a\tb "},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"lf\nonly", "\"lf\nonly\""},
        // Bytes beyond ASCII go as they are.
        {"caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const FieldCase &c : cases) {
        std::string out = "x,";
        csv::AppendField(c.field, out);
        EXPECT_EQ(out, std::string("x,") + c.written) << c.field;
    }
}

} // namespace
