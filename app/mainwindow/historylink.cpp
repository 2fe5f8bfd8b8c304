#include "app/mainwindow/historylink.h"

#include "platform/messages.h"
#include "platform/usersettings.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QSettings>
#include <QTimer>

#include <chrono>

namespace app {

namespace {

// Long enough for the main window to be shown and drawn first.
constexpr std::chrono::milliseconds kRecorderDelay(300);

std::unique_ptr<QSettings> openSettings(const QString &file)
{
    if (file.isEmpty())
        return platform::openUserSettings(); // as zintra-calc reads it
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

} // namespace

HistoryLink::HistoryLink(platform::Messages &messages, QWidget *window, history::Location local,
                         const QString &settingsFile)
    : QObject(window), m_messages(messages), m_window(window), m_local(std::move(local)),
      m_settingsFile(settingsFile)
{
    m_settings = history::loadSettings(*openSettings(m_settingsFile));
    // One box for the run's first problem; the history window's status line
    // says the rest, so a failing disk never shows a box per sample.
    connect(this, &HistoryLink::problemFound, this, [this](const QString &text) {
        // Samples in no history at all are said plainly, once more, however
        // the run began. (showError ends the text with its full stop.)
        const history::Recorder::Status now = m_recorder->status();
        if (now.lost > 0 && !m_lostShown) {
            m_lostShown = m_problemShown = true;
            m_messages.showError(
                m_window,
                QStringLiteral("Historial de muestras: %1 %2 en ningún historial: %3. Siguen en "
                               "la tabla de resultados y en su copia de recuperación; guarde la "
                               "tabla para conservarlas")
                    .arg(now.lost)
                    .arg(now.lost == 1 ? QStringLiteral("muestra no está")
                                       : QStringLiteral("muestras no están"))
                    .arg(text));
            return;
        }
        if (m_problemShown)
            return;
        m_problemShown = true;
        m_messages.showError(m_window,
                             QStringLiteral("Historial de muestras: %1. Las muestras se siguen calculando; "
                                            "la ventana Historial de muestras dice dónde quedan")
                                 .arg(text));
    });
    // The recorder opens the store on a thread of its own: started once the
    // window is up and idle, so that it takes no time from the start-up, or
    // sooner when a sample comes first (recorder()).
    QTimer::singleShot(kRecorderDelay, this, [this] { recorder(); });
}

HistoryLink::~HistoryLink() = default;

history::Recorder &HistoryLink::recorder() const
{
    if (!m_recorder)
        startRecorder();
    return *m_recorder;
}

void HistoryLink::startRecorder() const
{
    std::optional<history::Location> server;
    if (m_settings.shared) {
        server = m_settings.server;
        server->password = m_password;
    }
    // The recorder's thread reports through a queued call, so the box shows
    // on the window's thread; a link already gone drops the report.
    QPointer<HistoryLink> self(const_cast<HistoryLink *>(this));
    auto report = [self](const QString &text) {
        QMetaObject::invokeMethod(
            self,
            [self, text] {
                if (self)
                    emit self->problemFound(text);
            },
            Qt::QueuedConnection);
    };
    m_recorder.reset(); // the old one writes what it holds first
    m_recorder = std::make_unique<history::Recorder>(m_local, server, report);
}

QString HistoryLink::record(history::Record record)
{
    history::stampWithProvenance(record, m_settings);
    const QString uuid = record.uuid;
    recorder().record(std::move(record));
    return uuid;
}

void HistoryLink::setSettings(const history::Settings &settings)
{
    const bool destinationChanged = settings.shared != m_settings.shared
        || (settings.shared && settings.server.uri() != m_settings.server.uri());
    m_settings = settings;
    history::saveSettings(*openSettings(m_settingsFile), m_settings);
    if (destinationChanged)
        startRecorder();
}

void HistoryLink::setServerPassword(const QString &password)
{
    m_password = password;
    if (m_settings.shared)
        startRecorder();
}

history::Location HistoryLink::viewLocation() const
{
    if (!m_settings.shared)
        return m_local;
    history::Location server = m_settings.server;
    server.password = m_password;
    return server;
}

history::Recorder::Status HistoryLink::status() const
{
    return recorder().status();
}

HistoryWindow::Source historySource(HistoryLink &link)
{
    return {[&link] { return link.viewLocation(); }, [&link] { return link.status(); },
            [&link] { return link.settings(); },
            [&link](const history::Settings &settings, const QString &password) {
                link.setServerPassword(password);
                link.setSettings(settings);
            },
            [&link] { return link.localLocation(); }};
}

} // namespace app
