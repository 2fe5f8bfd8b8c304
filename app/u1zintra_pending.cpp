// TEMPORARY: the tools menu's handlers until each one's own file lands.
// Each feature branch deletes its handlers from here; the file goes when
// it is empty.

#include "app/u1zintra.h"

void TForm1::Espectros1Click() { }
