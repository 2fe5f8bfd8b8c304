#include "history/shownhistory.h"

#include "platform/error.h"

namespace history {

namespace {

// The reason as a sentence, never "..": a server's own message often ends
// with its full stop.
QString sentence(const QString &text)
{
    return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}

} // namespace

ShownHistory openShownHistory(const Location &wanted, const std::optional<Location> &local,
                              const QString &connectionName)
{
    ShownHistory shown;
    try {
        shown.store = std::make_unique<Store>(wanted, connectionName, Access::ReadOnly);
        return shown;
    } catch (const platform::Error &error) {
        shown.problem = sentence(QString::fromStdString(error.text()));
    }
    if (!wanted.isShared() || !local)
        return shown;
    try {
        shown.store
            = std::make_unique<Store>(*local, connectionName + QStringLiteral("-local"), Access::ReadOnly);
        shown.isLocal = true;
        shown.problem
            += QStringLiteral(" Se muestran los registros de este equipo; los que esperan envío dicen "
                              "«Pendiente de envío».");
    } catch (const platform::Error &) {
        // The server's reason is the one that matters.
    }
    return shown;
}

} // namespace history
