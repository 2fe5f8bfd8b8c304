#pragma once
// The application object. Every handler runs its body through
// platform::guarded, so an error never reaches the event loop; notify() is
// only the last net for an exception that escaped anyway: it is shown in the
// error box and the program goes on.

#include <QApplication>

namespace platform {
class Messages;
}

namespace app {

class Application : public QApplication
{
public:
    Application(int &argc, char **argv, platform::Messages &messages);
    bool notify(QObject *receiver, QEvent *event) override;

private:
    platform::Messages &m_messages;
};

// Loads Qt's own Spanish texts for its standard dialogs and buttons.
void installSpanishTranslations(QCoreApplication &application);

} // namespace app
