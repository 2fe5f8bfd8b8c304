#pragma once
// The quick method's four wavelengths, in nanometres: the absorbances the
// entry fields PrimLong, SegLong, TercLong and CuartLong take, in the order
// CalcularCoordenadas takes them. Anything that reads a spectrum at these
// points, or marks them on a plot, takes them from here.

#include <array>

namespace colour {

inline constexpr double kPrimLongNm = 450;
inline constexpr double kSegLongNm = 520;
inline constexpr double kTercLongNm = 570;
inline constexpr double kCuartLongNm = 630;

inline constexpr std::array<double, 4> kLongitudesNm = {kPrimLongNm, kSegLongNm, kTercLongNm, kCuartLongNm};

} // namespace colour
