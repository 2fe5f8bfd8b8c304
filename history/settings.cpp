/*
 * Moves the history's settings between the "historial" group of a QSettings and a Settings value,
 * and stamps new records from that value. loadSettings and saveSettings must use the same keys,
 * since a key renamed in one alone would be read back as its default. Both take the QSettings from
 * the caller; loadProgramSettings supplies the program's own.
 */
#include "history/settings.h"

#include <QSettings>

namespace history {

Settings loadSettings(QSettings &settings)
{
    Settings values;
    settings.beginGroup(QStringLiteral("historial"));
    values.analyst = settings.value(QStringLiteral("analista")).toString();
    values.instrument = settings.value(QStringLiteral("equipo")).toString();
    values.shared = settings.value(QStringLiteral("compartido"), false).toBool();
    // Set even when shared is false, so server is a PostgreSQL location whether or not it is in
    // use.
    values.server.kind = Location::Kind::Postgres;
    values.server.host = settings.value(QStringLiteral("servidor")).toString();
    // The default stands in only for a missing key: a stored text that is no number gives port 0,
    // and an empty "base" below stays empty.
    values.server.port = settings.value(QStringLiteral("puerto"), 5432).toInt();
    values.server.database = settings.value(QStringLiteral("base"), QStringLiteral("zintra")).toString();
    values.server.user = settings.value(QStringLiteral("usuario")).toString();
    values.server.sslmode = settings.value(QStringLiteral("sslmode"), QStringLiteral("prefer")).toString();
    settings.endGroup();
    return values;
}

Settings loadProgramSettings()
{
    QSettings settings(QStringLiteral("ZINTRA"), QStringLiteral("ZINTRA"));
    return loadSettings(settings);
}

void stampWithProvenance(Record &record, const Settings &settings)
{
    stampNew(record);
    record.analyst = settings.analyst.isEmpty() ? loginName() : settings.analyst;
    record.workstation = workstationName();
    record.instrument = settings.instrument;
    record.programVersion = programVersion();
}

void saveSettings(QSettings &settings, const Settings &values)
{
    settings.beginGroup(QStringLiteral("historial"));
    settings.setValue(QStringLiteral("analista"), values.analyst);
    settings.setValue(QStringLiteral("equipo"), values.instrument);
    settings.setValue(QStringLiteral("compartido"), values.shared);
    settings.setValue(QStringLiteral("servidor"), values.server.host);
    settings.setValue(QStringLiteral("puerto"), values.server.port);
    settings.setValue(QStringLiteral("base"), values.server.database);
    settings.setValue(QStringLiteral("usuario"), values.server.user);
    settings.setValue(QStringLiteral("sslmode"), values.server.sslmode);
    settings.endGroup();
    // Writes the values out now, without waiting for the event loop or the destructor of settings.
    settings.sync();
}

} // namespace history
