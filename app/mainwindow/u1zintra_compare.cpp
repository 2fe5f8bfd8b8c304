// The main window's comparison commands: the colour-comparison window and
// every sample's marker at once.

#include "app/mainwindow/u1zintra.h"
#include "app/windows/comparisonwindow.h"

#include "diagram/markers.h"
#include "platform/imagecontrol.h"
#include "platform/messages.h"
#include "platform/stringgrid.h"

// The window is made once and reads the samples through resultsTable(), the view shared by the
// tool windows. Later uses only bring the same window forward.
void TForm1::Comparacion1Click()
{
    platform::guarded(messages(), this, [&] {
        if (!m_comparison)
            m_comparison = new ComparisonWindow(resultsTable(), this);
        bringForward(m_comparison);
    });
}

namespace {

// "3", "3 y 7", "3, 7 y 9".
QString rowList(const std::vector<int> &rows)
{
    QString text;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Only the last row gets " y " before it, and the first gets no separator, so a single row
        // is just its number.
        if (i > 0)
            text += i + 1 == rows.size() ? QStringLiteral(" y ") : QStringLiteral(", ");
        text += QString::number(rows[i]);
    }
    return text;
}

} // namespace

void TForm1::Mostrartodas1Click()
{
    platform::guarded(messages(), this, [&] {
        // FilaActual starts at 1 and moves on after each sample, so 1 means that nothing has been
        // entered.
        if (FilaActual <= 1) {
            messages().showMessage(this, QStringLiteral("La tabla no tiene muestras."));
            return;
        }
        // Rows with unusable coordinates are returned instead of stopping the drawing, so one bad
        // row does not cost the others their markers. They are reported together in one message.
        const std::vector<int> skipped
            = diagram::drawAllMarkers(Resultados1->cells(), FilaActual, Imagen->canvas(), Image2->canvas());
        // Singular and plural need separate sentences in Spanish. An empty list matches neither
        // branch, so a complete drawing shows no message.
        if (skipped.size() == 1)
            messages().showMessage(
                this,
                QStringLiteral("No se ha dibujado la muestra de la fila %1: su L*, a* o b* "
                               "no es un número válido.")
                    .arg(skipped.front()));
        else if (!skipped.empty())
            messages().showMessage(
                this,
                QStringLiteral("No se han dibujado las muestras de las filas %1: su L*, a* "
                               "o b* no es un número válido.")
                    .arg(rowList(skipped)));
    });
}
