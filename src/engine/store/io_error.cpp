/*
 * Gives the system's message for the errno value passed in.
 */
#include "store/io_error.h"

#include <cstring>

std::string SystemErrorText(int error)
{
    return std::strerror(error);
}
