// zintra-calc: see tools/batchcalculator.h and zintra-calc --help.

#include "tools/batchcalculator.h"

#include <cstdio>
#include <string_view>
#include <vector>

int main(int argc, char **argv)
{
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return tools::runZintraCalc(arguments, stdin, stdout, stderr);
}
