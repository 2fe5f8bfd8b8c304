#include "app/windows/statusline.h"

namespace app {

StatusLine::StatusLine(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("lineaDeEstado"));
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFocusPolicy(Qt::NoFocus);
    // Its text never widens the window: a long one (a file's refusal, a
    // server's reason) is cut at the window's edge, the whole of it in the
    // tooltip.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void StatusLine::say(const QString &text)
{
    setText(text);
    setToolTip(text);
}

QString counted(qsizetype n, const QString &singular, const QString &plural)
{
    return n == 1 ? QStringLiteral("1 ") + singular : QStringLiteral("%1 %2").arg(n).arg(plural);
}

} // namespace app
