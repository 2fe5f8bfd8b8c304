// The zintra-nlopt module: NLopt's functions handed to the blend search
// (nloptmodule.h).

#include "blend/nloptmodule.h"

extern "C" __attribute__((visibility("default"))) const blend::NloptFunctions *zintraNloptFunctions()
{
    static const blend::NloptFunctions functions {
        nlopt_create,           nlopt_destroy,           nlopt_set_lower_bounds,
        nlopt_set_upper_bounds, nlopt_set_min_objective, nlopt_add_equality_constraint,
        nlopt_set_ftol_abs,     nlopt_set_xtol_abs1,     nlopt_set_maxeval,
        nlopt_optimize};
    return &functions;
}
