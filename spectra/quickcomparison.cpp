/*
 * Computes the reference colour first, then tries the quick one, and takes their difference only
 * when both exist.
 */
#include "spectra/quickcomparison.h"

#include "compare/colourdifference.h"
#include "platform/error.h"
#include "spectra/fullspectrum.h"

namespace spectra {

QuickComparison compareWithQuick(const Spectrum &spectrum, double e, double r)
{
    QuickComparison result;
    // Kept outside the try so that a bad path reaches the caller instead of passing for a refusal
    // by the quick method.
    result.reference = referenceColour(spectrum, e, r);
    try {
        result.quick = fourWavelengthColour(spectrum, e, r);
    } catch (const platform::Error &) {
        return result; // the paths were good: the quick method refused the absorbances
    }
    result.deltaE00 = compare::deltaE00({result.reference.L, result.reference.a, result.reference.b},
                                        {result.quick->L, result.quick->a, result.quick->b});
    return result;
}

} // namespace spectra
