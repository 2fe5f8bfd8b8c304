#pragma once
// Sources: Beer–Lambert's law (absorbances of solutions that do not react
// add, in proportion to their share of the volume); CIE 15:2004 and
// OIV-MA-AS2-11 for the colour (spectra/fullspectrum.h); OIV-MA-AS2-07B for
// the intensity and shade (colour/indices.h).
//
// The colour a blend of wines will have, predicted from its wines'
// absorbances. Every wine is first brought to the blend's reference path r:
//
//   Aᵢ(λ) = measured absorbance · r / eᵢ        eᵢ the path it was measured in
//
// then, for proportions fᵢ (fractions of the blend's volume, Σ fᵢ = 1),
//
//   A(λ)  = Σ fᵢ · Aᵢ(λ)                         the blend's absorbance at r
//
// and the blend's colour is the reference method's on A (the 81 wavelengths
// from 380 to 780 nm, referred to r: spectra::colourFromGrid with r/e = 1).
// When a wine has only the four absorbances at 450, 520, 570 and 630 nm,
// every wine is mixed at those four and the quick method gives the colour
// (colour::CalcularCoordenadas on the mixed absorbances, path ratio 1); a
// wine with a spectrum then brings its own absorbances at the four
// wavelengths. The intensity and shade need 420, 520 and 620 nm, so only a
// blend of spectra has them: A420, A520, A620 mixed the same way, read at r,
// undiluted.
//
// Each wine's spectrum goes in by the methods its wavelengths allow
// (spectra/methods.h): one covering 400–700 nm but not 380–780 nm enters
// the 81 wavelengths by the abridged rule (its ends extended), and the
// blend's colour is then marked with the range every wine covers
// («Espectro abreviado 400–700 nm»); one allowing no colour but the four
// wavelengths is a wine of four absorbances; one missing 420, 520 or
// 620 nm leaves the blend without intensity and shade, with the reason.
// A spectrum allowing neither colour nor the four wavelengths is refused
// (spectra::noColourText), as is a blend by the four wavelengths of a wine
// that lacks one of them ("«NAME»: <reason>").
//
// The rule ignores copigmentation and any reaction between the wines; the
// trials recorded in the history show how far a cellar's wines depart from
// it.
//
// Example: two wines measured in 1 mm and referred to 2 mm, one with A = 0.2
// at every wavelength and one with A = 0.4, blended 50/50, give A = 0.6 at
// 2 mm everywhere: a grey of L* 57.2, a* = b* = 0.

#include "colour/coordinates.h"
#include "colour/indices.h"
#include "spectra/fullspectrum.h"
#include "spectra/spectrum.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace blend {

// Which computation gives a blend's colour.
enum class Method { FullSpectrum, FourWavelengths };

// One wine as the blend uses it: its absorbances already referred to the
// blend's reference path.
struct Wine
{
    std::string name;
    std::optional<spectra::Grid> spectrum; // 380, 385, ..., 780 nm
    std::array<double, 4> quick {}; // A450, A520, A570, A630
    std::array<double, 3> oiv {}; // A420, A520, A620 (with a spectrum only)
    // Why the four wavelengths or 420/520/620 nm cannot be read (empty
    // when they can; a wine of four absorbances has no 420/620 nm).
    std::string quickProblem;
    std::string indicesProblem;
    // The spectrum's ends when it enters by the abridged rule, else 0.
    double abridgedFirst = 0, abridgedLast = 0;
};

// A spectrum measured in `measuredPath` mm, referred to `referencePath` mm.
// Raises platform::Error "El espesor debe ser mayor que 0" for a path that is
// not a positive finite number.
Wine wineFromSpectrum(const spectra::Spectrum &spectrum, double measuredPath, double referencePath);
// Four absorbances (450, 520, 570, 630 nm) measured in `measuredPath` mm.
// Raises the same, and "«NAME»: absorbancia no válida" for an absorbance
// that is negative or not finite.
Wine wineFromAbsorbances(std::string name, const std::array<double, 4> &absorbances, double measuredPath,
                         double referencePath);

struct Prediction
{
    Method method = Method::FullSpectrum;
    colour::Coordenadas colour;
    // The intensity and shade at 10 mm (colour::colourIndices), for a blend
    // of spectra only; their reading flags mean nothing for a prediction.
    std::optional<colour::ColourIndices> indices;
    std::string indicesProblem; // why there are none
    // «Espectro abreviado 400–700 nm» when a wine entered by the abridged
    // rule (the range every wine covers), else empty.
    std::string abridged;
};

// The blend's own absorbances at the reference path, as the rule mixes
// them: the 81 of 380 … 780 nm for a blend of spectra (else none), and
// A450, A520, A570, A630 always. What a trial's record keeps.
struct MixedAbsorbances
{
    std::optional<spectra::Grid> spectrum;
    std::array<double, 4> quick {};
};

// The wines of one trial, ready to predict any proportions quickly.
class Mixer
{
public:
    // The wines referred to `referencePath` mm. Raises platform::Error "Una
    // mezcla necesita al menos un vino" for none, and "«NAME»: <reason>" for
    // a blend by the four wavelengths with a wine that lacks them.
    Mixer(std::vector<Wine> wines, double referencePath);

    const std::vector<Wine> &wines() const { return m_wines; }
    double referencePath() const { return m_referencePath; }
    Method method() const { return m_method; }
    const std::string &abridged() const { return m_abridged; }
    // The same range as "400-700" (ASCII hyphen), for the command line.
    const std::string &abridgedRange() const { return m_abridgedRange; }

    // The colour of the blend with these fractions (one per wine, in the
    // wines' order; not checked: the callers keep Σ = 1 and fᵢ >= 0). A
    // wine at 0 contributes nothing, even where it is opaque.
    colour::Coordenadas colour(std::span<const double> fractions) const;
    // The colour, the intensity and the shade.
    Prediction predict(std::span<const double> fractions) const;
    // The blend's absorbances for these fractions.
    MixedAbsorbances absorbances(std::span<const double> fractions) const;

private:
    std::vector<Wine> m_wines;
    double m_referencePath = 0;
    Method m_method = Method::FullSpectrum;
    std::string m_abridged, m_abridgedRange;
    std::string m_indicesProblem;
};

} // namespace blend
