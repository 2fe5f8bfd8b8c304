// The zintra-lcms module: Little CMS's functions handed to compare/ and the
// CGATS reader (littlecmsmodule.h).

#include "compare/littlecmsmodule.h"

extern "C" __attribute__((visibility("default"))) const compare::LittleCmsFunctions *
zintraLittleCmsFunctions()
{
    static const compare::LittleCmsFunctions functions {
        cmsCIE94DeltaE,           cmsCMCdeltaE,         cmsCIE2000DeltaE,   cmsCreateLab4Profile,
        cmsCreate_sRGBProfile,    cmsCreateTransform,   cmsCloseProfile,    cmsDeleteTransform,
        cmsDoTransform,           cmsCreateContext,     cmsDeleteContext,   cmsGetContextUserData,
        cmsSetLogErrorHandlerTHR, cmsIT8LoadFromMem,    cmsIT8Free,         cmsIT8EnumDataFormat,
        cmsIT8GetProperty,        cmsIT8GetPropertyDbl, cmsIT8GetDataRowCol};
    return &functions;
}
