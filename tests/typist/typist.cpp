// A Qt input plugin for the tests that drive the real zintra binary: loaded
// into it through QT_QPA_GENERIC_PLUGINS=zintratypist, it waits until the
// main window is active and then types what ZINTRA_TYPIST_KEYS says, key by
// key, as a person at the keyboard would: shortcuts, Tab and Enter included.
// The program itself holds nothing for the tests.
//
// ZINTRA_TYPIST_KEYS is a list of steps separated by "|": "<Ctrl+N>",
// "<Tab>", "<Return>", "<Backspace>" press one key (with its modifiers);
// anything else is typed as text. Each step goes to the widget that has the
// focus at that moment.

#include <QApplication>
#include <QGenericPlugin>
#include <QKeySequence>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

QWidget *mainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("Form1") && widget->isVisible())
            return widget;
    return nullptr;
}

void type(QWidget *window, const QString &step)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    if (step.startsWith(QLatin1Char('<')) && step.endsWith(QLatin1Char('>'))) {
        const QKeyCombination key = QKeySequence(step.mid(1, step.size() - 2))[0];
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    } else {
        QTest::keyClicks(target, step);
    }
}

class Typist : public QObject
{
public:
    explicit Typist(QObject *parent) : QObject(parent)
    {
        m_steps = qEnvironmentVariable("ZINTRA_TYPIST_KEYS").split(QLatin1Char('|'), Qt::SkipEmptyParts);
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, timer] {
            QWidget *window = mainWindow();
            if (!window || QApplication::activeWindow() != window)
                return;
            timer->stop();
            for (const QString &step : std::as_const(m_steps))
                type(window, step);
        });
        timer->start(50);
    }

private:
    QStringList m_steps;
};

} // namespace

class TypistPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "typist.json")
public:
    QObject *create(const QString &key, const QString &) override
    {
        return key.compare(QLatin1String("zintratypist"), Qt::CaseInsensitive) == 0 ? new Typist(nullptr)
                                                                                    : nullptr;
    }
};

#include "typist.moc"
