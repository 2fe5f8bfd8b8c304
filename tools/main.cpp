// zintra-calc: see tools/batchcalculator.h and zintra-calc --help.

#include "tools/batchcalculator.h"

#include <csignal>
#include <cstdio>
#include <string_view>
#include <vector>

int main(int argc, char **argv)
{
    // A reader that goes away (zintra-calc ... | head) makes the next write
    // fail with EPIPE instead of killing the program, which then says so and
    // exits with 2 like for any other output that cannot be written.
    std::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return tools::runZintraCalc(arguments, stdin, stdout, stderr);
}
