#pragma once
// What a database failure means for the person at the window: the common
// failures of the SQLite file and the PostgreSQL server (not answering,
// wrong password, unknown database or login, no permission, disk full,
// locked, damaged, read-only) said in Spanish with what to do, and the
// driver's own text after it for whoever looks further. A failure not
// recognised is the driver's text alone.
//
// Example: "could not connect to server: Connection refused …" becomes
// "el servidor de la base de datos no responde: compruebe que está en
// marcha y que la configuración del historial da su dirección y puerto
// (could not connect to server: Connection refused …)".

#include <QSqlError>
#include <QString>

namespace history {

QString sqlErrorText(const QSqlError &error);

} // namespace history
