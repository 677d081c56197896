#include "export/csv_fields.h"

#include <gtest/gtest.h>

namespace {

struct FieldCase {
    const char *field;
    const char *written;
};

TEST(CsvFields, QuotedWithTheirQuotesDoubled)
{
    const FieldCase cases[] = {
        {"", "\"\""},
        {"select 1", "\"select 1\""},
        {" a\tb ", "\" a\tb \""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        // Quotes only: each doubled, with room for all of them.
        {"\"\"\"", "\"\"\"\"\"\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        // Bytes beyond ASCII go as they are, as does a zero byte (below).
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
    };
    for (const FieldCase &c : cases) {
        std::string out = "x,";
        csv::AppendField(c.field, out);
        EXPECT_EQ(out, std::string("x,") + c.written) << c.field;
    }
    std::string zero;
    csv::AppendField(std::string_view("a\0b", 3), zero);
    EXPECT_EQ(zero, std::string("\"a\0b\"", 5));
}

} // namespace
