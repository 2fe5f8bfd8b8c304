#pragma once
// The zintra-nlopt module's interface: the NLopt functions the blend search
// calls (solver.cpp), reached through the module so that NLopt is not mapped
// by every start-up of a program that never searches a blend. nlopt.h is
// read for its types and constants only; the functions come from here.

#include <nlopt.h>

namespace blend {

struct NloptFunctions
{
    decltype(&nlopt_create) create;
    decltype(&nlopt_destroy) destroy;
    decltype(&nlopt_set_lower_bounds) setLowerBounds;
    decltype(&nlopt_set_upper_bounds) setUpperBounds;
    decltype(&nlopt_set_min_objective) setMinObjective;
    decltype(&nlopt_add_equality_constraint) addEqualityConstraint;
    decltype(&nlopt_set_ftol_abs) setFtolAbs;
    decltype(&nlopt_set_xtol_abs1) setXtolAbs1;
    decltype(&nlopt_set_maxeval) setMaxeval;
    decltype(&nlopt_optimize) optimize;
};

} // namespace blend

extern "C" const blend::NloptFunctions *zintraNloptFunctions();
