#pragma once
// The line at the foot of a tool window where every finished command says
// what it did ("Exportado: 69 registros a historial.csv", "Copiado: 12
// filas"). The text stays until the next command; a long text never widens
// the window: it is cut at the window's edge, and the whole of it is in its
// tooltip.

#include <QLabel>

namespace app {

class StatusLine : public QLabel
{
    Q_OBJECT
public:
    explicit StatusLine(QWidget *parent);
    void say(const QString &text);
};

// "1 registro", "69 registros": a count with its noun.
QString counted(qsizetype n, const QString &singular, const QString &plural);

} // namespace app
