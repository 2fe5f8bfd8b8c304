/*
 * Matches the whole error text against the two known refusals, takes out the quoted text, looks it
 * up among the fields and words the refusal anew in Spanish.
 */
#include "app/windows/fieldmessages.h"

#include <QRegularExpression>

namespace app {

QString fieldNumberMessage(const QString &error, const QList<QPair<QString, QString>> &fields)
{
    // Greedy, and with the dot taking line breaks, so typed text holding quotes or a newline is
    // still captured whole.
    static const QRegularExpression refusal(
        QStringLiteral("^'(.*)' is not a valid (integer|floating point) value\\.?$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = refusal.match(error);
    if (!match.hasMatch())
        return error;
    const QString typed = match.captured(1);
    QString field;
    for (const auto &[name, text] : fields)
        if (text == typed) {
            field = name;
            break;
        }
    const bool integer = match.captured(2) == QLatin1String("integer");
    QString message = integer
        ? QStringLiteral("«%1» no es un número entero. Escríbalo sin decimales, por ejemplo 10.")
        : QStringLiteral("«%1» no es un número. Escríbalo con cifras y coma decimal, por "
                         "ejemplo 0,35.");
    message = message.arg(typed);
    // When no field holds the text, the message stands without a name.
    return field.isEmpty() ? message : field + QStringLiteral(": ") + message;
}

} // namespace app
