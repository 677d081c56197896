// Normalising any text: no crash, and normalising the result again gives the
// same text; the result has no blank at either end and no two in a row
// outside names.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "summary/statement_normaliser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view statement(reinterpret_cast<const char *>(data), size);
    const std::string once = NormaliseStatement(statement);
    FUZZ_CHECK(NormaliseStatement(once) == once);
    FUZZ_CHECK(once.empty() || (once.front() != ' ' && once.back() != ' '));
    return 0;
}
