#pragma once
// A text an instrument's software wrote into a binary file (a sample's name,
// a memo), as the program's UTF-8: kept as it is when it is UTF-8 (plain
// ASCII included), else read as Windows-1252, the code page of the Spanish
// and Western European Windows those programs run on ("A\xF1ada" →
// "Añada"). Blanks and line ends at either end are dropped.

#include <string>
#include <string_view>

namespace spectra {

std::string instrumentText(std::string_view bytes);

} // namespace spectra
