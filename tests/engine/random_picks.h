#pragma once

#include <random>
#include <string>
#include <vector>

// Building blocks of the generated logs that tests compare two implementations
// on: the same seed gives the same log.

template <typename T> const T &Pick(std::mt19937 &random, const std::vector<T> &pool)
{
    return pool[random() % pool.size()];
}

// Lowers about a third of the capital letters, so that matching has to
// ignore case.
inline std::string MixCase(std::mt19937 &random, std::string s)
{
    for (char &c : s)
        if (random() % 3 == 0 && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}
