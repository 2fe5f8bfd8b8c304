/*
 * Turns a QSqlError into one line: advice in Spanish, then the driver's text in parentheses.
 * sqlErrorText flattens the driver's text, tries missingObjectAdvice when something "does not
 * exist", and otherwise walks kSqlFailures in order, with signOf testing each entry. Without a
 * match the flattened text is returned alone.
 */
#include "history/sqlerror.h"

#include <QRegularExpression>
#include <QStringList>

namespace history {

namespace {

// One kind of failure, recognised by its text or its code; with sqliteCodes empty, by the text
// alone. The advice is UTF-8 and must outlive the table, as a string literal does.
struct SqlFailure
{
    QStringList signs; // parts of the driver's text, in any letter case
    QStringList sqliteCodes; // SQLite's primary result codes
    const char *advice;
};

// In order: the first failure one of whose signs is in the text wins. A
// refused password's text also names the connection, so it comes first;
// a missing database or login is told apart before (missingObjectAdvice).
const SqlFailure kSqlFailures[] = {
    {{QStringLiteral("password authentication failed"), QStringLiteral("no password supplied"),
      QStringLiteral("fe_sendauth")},
     {},
     "el servidor rechaza el usuario o la contraseña: escríbalos de nuevo en la configuración del "
     "historial"},
    {{QStringLiteral("could not connect"), QStringLiteral("connection refused"),
      QStringLiteral("unable to send query"), QStringLiteral("server closed the connection"),
      QStringLiteral("no connection to the server"), QStringLiteral("connection to server"),
      QStringLiteral("could not translate host name"), QStringLiteral("timeout expired"),
      QStringLiteral("terminating connection")},
     {},
     "el servidor de la base de datos no responde: compruebe que está en marcha y que la configuración "
     "del historial da su dirección y puerto"},
    {{QStringLiteral("permission denied"), QStringLiteral("must be owner"),
      QStringLiteral("row-level security")},
     {},
     "el servidor no permite esta operación a su usuario: pida al administrador del historial que le dé "
     "los permisos de analista"},
    {{QStringLiteral("disk is full"), QStringLiteral("no space left"),
      QStringLiteral("could not extend file")},
     {QStringLiteral("13")},
     "el disco está lleno: libere espacio y repita la operación"},
    {{QStringLiteral("locked")},
     {QStringLiteral("5"), QStringLiteral("6")},
     "otro programa lo tiene bloqueado; inténtelo de nuevo en un momento"},
    {{QStringLiteral("malformed"), QStringLiteral("not a database")},
     {QStringLiteral("11"), QStringLiteral("26")},
     "el archivo del historial está dañado o no es un historial: restáurelo de su copia de seguridad"},
    {{QStringLiteral("readonly database"), QStringLiteral("read-only transaction")},
     {QStringLiteral("8")},
     "el historial es de solo lectura: compruebe los permisos del archivo y de su carpeta, o pida al "
     "administrador que permita escribir en la base de datos"},
    {{QStringLiteral("unable to open database file")},
     {QStringLiteral("14")},
     "no se puede abrir el archivo del historial: compruebe que su carpeta existe y que puede escribir "
     "en ella"},
};

// Expects a text already known to say "does not exist". The opening quote is part of the sign, so
// that only a named object counts: 'database "zintra" does not exist' gets the first advice, while
// 'relation "records" does not exist' gives null and leaves the text to the table.
const char *missingObjectAdvice(const QString &text)
{
    if (text.contains(QLatin1String("database \""), Qt::CaseInsensitive))
        return "la base de datos no existe en el servidor: compruebe su nombre en la configuración del "
               "historial o pida al administrador que la cree";
    if (text.contains(QLatin1String("role \""), Qt::CaseInsensitive))
        return "el usuario no existe en el servidor: compruebe su nombre en la configuración del historial o "
               "pida al administrador que lo cree";
    return nullptr;
}

bool signOf(const SqlFailure &failure, const QString &text, const QString &code)
{
    // Codes are compared whole: "5" matches neither "15" nor PostgreSQL's five-character codes.
    if (failure.sqliteCodes.contains(code))
        return true;
    for (const QString &sign : failure.signs)
        if (text.contains(sign, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

QString sqlErrorText(const QSqlError &error)
{
    QString detail = error.text().trimmed();
    // Without a text the code is not looked at, even if there is one.
    if (detail.isEmpty())
        return QStringLiteral("error desconocido");
    // The driver's text comes in lines; one line reads after the advice.
    detail.replace(QRegularExpression(QStringLiteral("\\s*\\n\\s*")), QStringLiteral(" "));
    const QString code = error.nativeErrorCode();
    const char *advice = nullptr;
    // Must come before the table: 'connection to server … failed: FATAL: database "zintra" does
    // not exist' also holds the sign "connection to server", and would be reported as a server
    // that does not answer.
    if (detail.contains(QLatin1String("does not exist"), Qt::CaseInsensitive))
        advice = missingObjectAdvice(detail);
    for (const SqlFailure &failure : kSqlFailures) {
        // Stops before the first entry if missingObjectAdvice has answered, and after a match
        // keeps later entries from replacing it.
        if (advice)
            break;
        if (signOf(failure, detail, code))
            advice = failure.advice;
    }
    if (!advice)
        return detail;
    // Both places are filled in one pass, so a "%1" or "%2" inside the driver's text stays as it
    // is.
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(advice), detail);
}

} // namespace history
