#pragma once
// The number conversions' refusals ("'o,5' is not a valid floating point
// value", "'2,5' is not a valid integer value") are the results table's own
// texts, kept word for word there. The tool windows say the same in
// Spanish, naming the field and how to write it:
//   A520: «o,5» no es un número. Escríbalo con cifras y coma decimal, por ejemplo 0,35.
//   Espesor de cubeta (mm): «2,5» no es un número entero. Escríbalo sin decimales, por ejemplo 10.
// The field is the first of `fields` (name, text as typed) whose text is the
// one quoted; any other error text comes back as it was.

#include <QList>
#include <QPair>
#include <QString>

namespace app {

QString fieldNumberMessage(const QString &error, const QList<QPair<QString, QString>> &fields);

} // namespace app
