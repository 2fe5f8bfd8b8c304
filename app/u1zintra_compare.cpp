// The main window's comparison commands: the colour-comparison window and
// every sample's marker at once.

#include "app/comparisonwindow.h"
#include "app/u1zintra.h"

#include "diagram/markers.h"
#include "platform/imagecontrol.h"
#include "platform/messages.h"
#include "platform/stringgrid.h"

void TForm1::Comparacion1Click()
{
    platform::guarded(messages(), this, [&] {
        auto *window = findChild<ComparisonWindow *>(QString(), Qt::FindDirectChildrenOnly);
        if (!window)
            window = new ComparisonWindow(*this);
        window->show();
        window->raise();
        window->activateWindow();
    });
}

void TForm1::Mostrartodas1Click() { }
