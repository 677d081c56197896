#include "export/csv_fields.h"

#include <csv.h>

namespace csv {

void AppendField(std::string_view field, std::string &out)
{
    // At worst every byte a quote, doubled, and the two around.
    const std::size_t at = out.size();
    out.resize(at + field.size() * 2 + 2);
    const std::size_t written =
        csv_write(out.data() + at, out.size() - at, field.data(), field.size());
    out.resize(at + written);
}

} // namespace csv
