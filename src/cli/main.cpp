#include <string>
#include <vector>

#include "filter_command.h"

int main(int argc, char *argv[])
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return RunFilterCommand(args, 0, 1, 2);
}
