#include "compare/colourdifference.h"

#include "compare/littlecmsmodule.h"

#include <cmath>
#include <numbers>

namespace compare {

namespace {

constexpr char kNoDifferences[] = "No se pueden calcular las diferencias de color";

cmsCIELab toLcms(const Lab &lab)
{
    return cmsCIELab {lab.L, lab.a, lab.b};
}

double chroma(const Lab &lab)
{
    return std::hypot(lab.a, lab.b);
}

// The signed hue difference from reference to sample, in −180°..180°.
double hueTurnDegrees(const Lab &reference, const Lab &sample)
{
    constexpr double kDegrees = 180.0 / std::numbers::pi;
    // Subtracting two atan2 angles can overshoot half a turn: from 170° to -170° gives -340, which
    // the correction below brings to 20.
    double turn = (std::atan2(sample.b, sample.a) - std::atan2(reference.b, reference.a)) * kDegrees;
    if (turn > 180.0)
        turn -= 360.0;
    else if (turn < -180.0)
        turn += 360.0;
    return turn;
}

} // namespace

Differences differences(const Lab &reference, const Lab &sample)
{
    const cmsCIELab ref = toLcms(reference);
    const cmsCIELab smp = toLcms(sample);
    Differences d;
    d.dL = sample.L - reference.L;
    d.da = sample.a - reference.a;
    d.db = sample.b - reference.b;
    const double cRef = chroma(reference);
    const double cSmp = chroma(sample);
    d.dC = cSmp - cRef;
    constexpr double kRadians = std::numbers::pi / 180.0;
    d.dH = 2.0 * std::sqrt(cRef * cSmp) * std::sin(hueTurnDegrees(reference, sample) * kRadians / 2.0);
    d.dEab = deltaEab(reference, sample);
    const LittleCmsFunctions &lcms = littleCms(kNoDifferences);
    d.dE94 = lcms.cie94DeltaE(&ref, &smp);
    d.dECMC = lcms.cmcDeltaE(&ref, &smp, 2.0, 1.0);
    d.dE00 = lcms.cie2000DeltaE(&ref, &smp, 1.0, 1.0, 1.0);
    return d;
}

double deltaE00(const Lab &reference, const Lab &sample)
{
    const cmsCIELab ref = toLcms(reference);
    const cmsCIELab smp = toLcms(sample);
    return littleCms(kNoDifferences).cie2000DeltaE(&ref, &smp, 1.0, 1.0, 1.0);
}

double deltaEab(const Lab &reference, const Lab &sample)
{
    const double dL = sample.L - reference.L;
    const double da = sample.a - reference.a;
    const double db = sample.b - reference.b;
    return std::sqrt(dL * dL + da * da + db * db);
}

} // namespace compare
