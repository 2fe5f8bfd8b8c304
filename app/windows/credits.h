#pragma once
// The credits that the splash and About windows both show: the logo, the
// product name with its "®", a group line, an institution line, three author
// lines and the year, each label in its own font and colour. The windows
// differ only in where they put them.

#include <QString>

class QFont;
class QLabel;
class QWidget;

namespace app {

// The texts of the credit lines; neutral, about the program and its purpose.
inline constexpr char kCreditGroup[] = "Análisis del color del vino";
inline constexpr char kCreditInstitution[] = "Programa para laboratorios de enología";
inline constexpr char kCreditAuthor1[] = "Coordenadas CIELAB a partir de la absorbancia";
inline constexpr char kCreditAuthor2[] = "a 450, 520, 570 y 630 nm";
inline constexpr char kCreditAuthor3[] = "Iluminante D65 y observador 10°";
inline constexpr char kCreditYear[] = "2001";

// The fonts of the credits, by character height in pixels. "Verdana" is not
// a font Linux desktops carry: DejaVu Sans, drawn from the same wide humanist
// design, stands in for it; Liberation Sans has the metrics of "Arial".
QFont nameFont(); // "Verdana" 27 px bold
QFont registeredFont(); // "Verdana" 13 px bold
QFont groupFont(); // "Arial" 16 px bold
QFont institutionFont(); // "Arial" 13 px bold
QFont yearFont(); // "Arial" 11 px

// The credits' purple: red 128, green 0, blue 128.
enum class LabelColour { WindowText, Purple, Black };

// A label that sizes itself to its text, in a font and colour. Without a
// font it keeps its window's font.
QLabel *creditLabel(QWidget *parent, const QString &text, const QFont *font, LabelColour colour);
// Puts a label's top-left corner at (left, top) of its parent.
void placeAt(QLabel *label, int left, int top);
// Puts a label with its horizontal centre on centreX and its top at top.
void placeCentred(QLabel *label, int centreX, int top);
// Puts a label gap pixels right of another label's end, at the same top.
void placeAfter(QLabel *label, const QLabel *before, int gap);

// The logo, 120 x 60 pixels in 256 colours, as a label of the given size
// that shows it unscaled from its top-left corner, clipped to the label.
QLabel *logoLabel(QWidget *parent, int left, int top, int width, int height);

} // namespace app
