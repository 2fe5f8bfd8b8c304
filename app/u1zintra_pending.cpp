// TEMPORARY: the tools menu's handlers until each one's own file lands.
// Each feature branch deletes its handlers from here; the file goes when
// it is empty.

#include "app/u1zintra.h"

void TForm1::Recuperar1Click() { }
void TForm1::Comparacion1Click() { }
void TForm1::Mostrartodas1Click() { }
void TForm1::Copiartabla1Click() { }
void TForm1::Importarmediciones1Click() { }
void TForm1::ExportarCSV1Click() { }
void TForm1::ExportarPDF1Click() { }
