/*
 * Runs the filter command on the process's arguments, converted to UTF-8 first.
 */
#include <clocale>
#include <langinfo.h>
#include <string>
#include <vector>

#include "filter_arguments.h"
#include "filter_command.h"

int main(int argc, char *argv[])
{
    // Must precede nl_langinfo, which otherwise reports the "C" locale's codeset.
    std::setlocale(LC_CTYPE, "");
    const std::vector<std::string> args =
        ArgumentsInUtf8(std::vector<std::string>(argv + 1, argv + argc), ::nl_langinfo(CODESET));
    return RunFilterCommand(args, 0, 1, 2);
}
