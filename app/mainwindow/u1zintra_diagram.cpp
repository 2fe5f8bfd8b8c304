// The main window's pictures of the CIELAB space and the samples' markers.

#include "app/mainwindow/u1zintra.h"

#include "diagram/markers.h"
#include "diagram/plano.h"
#include "platform/imagecontrol.h"
#include "platform/messages.h"
#include "platform/stringgrid.h"

void TForm1::DibujarPlanoAB()
{
    diagram::drawPlaneAB(Imagen->canvas());
}

void TForm1::DibujarEscalaL()
{
    diagram::drawScaleL(Image2->canvas());
}

void TForm1::DibujarMarca(int n, double a, double b, double L)
{
    diagram::drawMarker(Imagen->canvas(), Image2->canvas(), n, a, b, L);
}

void TForm1::Resultados1SelectCell(int Col, int Row, bool &CanSelect)
{
    Q_UNUSED(Col);
    QStringList before;
    for (int column = 5; column <= 9; ++column)
        before << Resultados1->cell(column, Row);
    const bool done = platform::guarded(messages(), this, [&] {
        diagram::redrawMarker(Resultados1->cells(), Row, FilaActual, Imagen->canvas(), Image2->canvas());
    });
    // The commas written into the row show even when the selection stays.
    Resultados1->viewport()->update();
    for (int column = 5; column <= 9; ++column)
        if (Resultados1->cell(column, Row) != before.at(column - 5)) {
            emit tableChanged(); // what Save would write has changed
            break;
        }
    if (!done)
        CanSelect = false;
}
