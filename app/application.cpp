#include "app/application.h"

#include "app/windows/pictures.h"
#include "platform/messages.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace app {

Application::Application(int &argc, char **argv, platform::Messages &messages)
    : QApplication(argc, argv), m_messages(messages)
{
    setApplicationName(QString::fromLatin1(platform::kApplicationTitle));
    // The application's icon is every window's icon, the main window's too.
    setWindowIcon(QIcon(pngPicture(QStringLiteral(":/zintra/icon.png"))));
    // Lets docks match the windows with the installed launcher and its icon.
    setDesktopFileName(QStringLiteral("org.zintra.zintra"));
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    platform::guarded(m_messages, nullptr, [&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void installSpanishTranslations(QCoreApplication &application)
{
    auto *translator = new QTranslator(&application);
    if (translator->load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

} // namespace app
