#include "spectra/quickcomparison.h"

#include "compare/colourdifference.h"
#include "platform/error.h"
#include "spectra/fullspectrum.h"

#include <cmath>

namespace spectra {

QuickComparison compareWithQuick(const Spectrum &spectrum, double e, double r)
{
    checkPaths(e, r);
    QuickComparison result;
    result.methods = methodsOf(spectrum);
    if (result.methods.hasColour())
        result.reference = referenceColour(spectrum, e, r);
    if (!result.methods.quickReason.empty()) {
        result.quickProblem = result.methods.quickReason;
        return result;
    }
    try {
        result.quick = fourWavelengthColour(spectrum, e, r);
    } catch (const platform::Error &error) {
        // The paths were good: the quick method refused the absorbances.
        result.quickProblem = error.text();
        return result;
    }
    if (result.reference)
        result.deltaE00 = compare::deltaE00({result.reference->L, result.reference->a, result.reference->b},
                                            {result.quick->L, result.quick->a, result.quick->b});
    return result;
}

} // namespace spectra
