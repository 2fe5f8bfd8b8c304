#pragma once
// The zintra-lcms module's interface: the Little CMS functions that the
// colour differences, the swatches (compare/) and the CGATS reader
// (spectra/cgats.cpp) call, reached through the module so that Little CMS is
// not mapped by every start-up of a program that compares no colours and
// reads no CGATS file. lcms2.h is read for its types and constants only; the
// functions come from here.

#include <lcms2.h>

namespace compare {

struct LittleCmsFunctions
{
    // Colour differences (colourdifference.cpp).
    decltype(&cmsCIE94DeltaE) cie94DeltaE;
    decltype(&cmsCMCdeltaE) cmcDeltaE;
    decltype(&cmsCIE2000DeltaE) cie2000DeltaE;
    // Lab → sRGB (swatch.cpp).
    decltype(&cmsCreateLab4Profile) createLab4Profile;
    decltype(&cmsCreate_sRGBProfile) createSrgbProfile;
    decltype(&cmsCreateTransform) createTransform;
    decltype(&cmsCloseProfile) closeProfile;
    decltype(&cmsDeleteTransform) deleteTransform;
    decltype(&cmsDoTransform) doTransform;
    // The IT8 / CGATS parser (spectra/cgats.cpp).
    decltype(&cmsCreateContext) createContext;
    decltype(&cmsDeleteContext) deleteContext;
    decltype(&cmsGetContextUserData) getContextUserData;
    decltype(&cmsSetLogErrorHandlerTHR) setLogErrorHandlerThr;
    decltype(&cmsIT8LoadFromMem) it8LoadFromMem;
    decltype(&cmsIT8Free) it8Free;
    decltype(&cmsIT8EnumDataFormat) it8EnumDataFormat;
    decltype(&cmsIT8GetProperty) it8GetProperty;
    decltype(&cmsIT8GetPropertyDbl) it8GetPropertyDbl;
    decltype(&cmsIT8GetDataRowCol) it8GetDataRowCol;
};

// Little CMS, from its module, loaded by the first call of the run. Raises
// platform::Error("<refusal>: falta el módulo <path>") or "<refusal>: el
// módulo <path> no se puede cargar (<reason>)" (platform/module.h) where
// the module cannot be had; once loaded it stays, and no call raises again.
// `refusal` (UTF-8) is made into the text only when the module is missing.
const LittleCmsFunctions &littleCms(const char *refusal);

} // namespace compare

extern "C" const compare::LittleCmsFunctions *zintraLittleCmsFunctions();
