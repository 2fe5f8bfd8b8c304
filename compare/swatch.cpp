#include "compare/swatch.h"

#include "compare/littlecmsmodule.h"

#include <algorithm>
#include <cmath>

namespace compare {

namespace {

// A channel this far outside 0..1 counts as out of gamut; smaller excursions
// are the conversion's rounding at the gamut's edge (white, black).
constexpr double kGamutSlack = 0.5 / 255.0;

// One Lab (D65) → sRGB transform for the whole run, made on first use.
// Floating-point transforms of these matrix-shaper profiles are unbounded,
// so an out-of-gamut colour comes out below 0 or above 1 and can be seen.
class LabToSrgb
{
public:
    LabToSrgb() : m_lcms(littleCms("No se puede mostrar el color de la muestra"))
    {
        cmsCIExyY d65 {0.3127, 0.3290, 1.0};
        cmsHPROFILE lab = m_lcms.createLab4Profile(&d65);
        cmsHPROFILE srgb = m_lcms.createSrgbProfile();
        m_transform
            = m_lcms.createTransform(lab, TYPE_Lab_DBL, srgb, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                     cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
        m_lcms.closeProfile(lab);
        m_lcms.closeProfile(srgb);
    }
    ~LabToSrgb()
    {
        if (m_transform)
            m_lcms.deleteTransform(m_transform);
    }
    LabToSrgb(const LabToSrgb &) = delete;
    LabToSrgb &operator=(const LabToSrgb &) = delete;

    void convert(const cmsCIELab &in, double out[3]) const { m_lcms.doTransform(m_transform, &in, out, 1); }

private:
    const LittleCmsFunctions &m_lcms;
    cmsHTRANSFORM m_transform = nullptr;
};

} // namespace

Swatch swatchFor(const Lab &lab)
{
    static const LabToSrgb transform;
    const cmsCIELab in {lab.L, lab.a, lab.b};
    double rgb[3] = {0, 0, 0};
    transform.convert(in, rgb);
    Swatch result;
    int channels[3];
    for (int i = 0; i < 3; ++i) {
        const double value = std::isfinite(rgb[i]) ? rgb[i] : 0.0;
        if (value < -kGamutSlack || value > 1.0 + kGamutSlack || !std::isfinite(rgb[i]))
            result.outOfGamut = true;
        channels[i] = static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
    }
    result.colour = QColor(channels[0], channels[1], channels[2]);
    return result;
}

} // namespace compare
