#pragma once

#include <string>
#include <string_view>

#include "text/text_encoding.h"

// What a text-form event header (a comment line that names a connection)
// tells of the statements after it: the user and connection as the Users
// tree shows them (upper-cased by the log's letter case), and the date and
// time of day it begins with, if any.
struct EventHeaderFields {
    std::string_view User;
    std::string_view Connection;
    std::string_view Date;
};

// The views point into `header` and into `upper`, its upper-case copy.
EventHeaderFields ReadEventHeader(std::string_view header, std::string &upper, LetterCase letters);
