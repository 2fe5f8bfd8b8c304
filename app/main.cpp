// Start-up: the application object, its title "ZINTRA", the main window and
// the splash in their order (the other windows when first shown), then the
// event loop until the main window closes.

#include "app/application.h"
#include "app/fontconfigwarmup.h"
#include "app/forms.h"
#include "app/mainwindow/u1zintra.h"
#include "files/recovery.h"
#include "history/location.h"
#include "platform/messages.h"

#include <QTimer>

int main(int argc, char **argv)
{
    app::FontconfigWarmUp fontconfig;
    platform::QtMessages messages;
    app::Application application(argc, argv, messages);
    app::installSpanishTranslations(application);
    fontconfig.wait();
    app::createForms(messages);
    // Every change of the table is kept as a recovery copy from here on.
    Form1->keepRecoveryCopies(files::defaultRecoveryFolder());
    // And every sample that enters it is recorded in the history.
    Form1->keepHistory(history::defaultLocation());
    Form1->showMaximized();
    // The instrument's folder, when it is to be watched whenever the
    // program runs: after start-up, never before the first window.
    Form1->watchInstrumentFolderSoon();
    // For start-up measurements only: quit as soon as the event loop is idle
    // with the main window shown. Nothing a user sees changes.
    if (qEnvironmentVariableIsSet("ZINTRA_QUIT_WHEN_IDLE"))
        QTimer::singleShot(0, &application, &QCoreApplication::quit);
    application.exec();
    app::destroyForms();
    return 0;
}
