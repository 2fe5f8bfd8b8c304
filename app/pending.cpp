// TEMPORARY while the handlers of other folders are being written: weak
// definitions that the real ones replace at link time. Removed before release.
#include "app/u1zintra.h"

#define WEAK __attribute__((weak))
WEAK void TForm1::DibujarPlanoAB() {}
WEAK void TForm1::DibujarEscalaL() {}
WEAK void TForm1::DibujarMarca(int, double, double, double) {}
WEAK void TForm1::Resultados1SelectCell(int, int, bool &) {}
WEAK void TForm1::Borrartodo1Click() {}
WEAK void TForm1::Abrir1Click() {}
WEAK void TForm1::Guardar1Click() {}
WEAK void TForm1::Imprimir1Click() {}
WEAK void TForm1::AyudaClick() {}
WEAK void TForm1::Acercade1Click() {}
WEAK void TForm1::EscribirArchivo(const QString &) {}
WEAK void TForm1::LeerArchivo(const QString &) {}
