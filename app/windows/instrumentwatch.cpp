#include "app/windows/instrumentwatch.h"

#include "platform/error.h"
#include "platform/usersettings.h"

namespace app {

namespace {

const QString kFolderKey = QStringLiteral("espectros/carpeta");
const QString kAlwaysKey = QStringLiteral("espectros/vigilarSiempre");
const QString kRecordKey = QStringLiteral("espectros/registrar");

void store(const QString &key, const QVariant &value)
{
    platform::openUserSettings()->setValue(key, value);
}

} // namespace

InstrumentWatch::InstrumentWatch(Deliver deliver, QObject *parent)
    : QObject(parent), m_deliver(std::move(deliver))
{
    const std::unique_ptr<QSettings> settings = platform::openUserSettings();
    m_folder = settings->value(kFolderKey).toString();
    m_always = settings->value(kAlwaysKey, false).toBool();
    m_recording = settings->value(kRecordKey, false).toBool();
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &InstrumentWatch::update);
    update();
}

InstrumentWatch::~InstrumentWatch() = default;

void InstrumentWatch::setFolder(const QString &folder)
{
    if (folder == m_folder)
        return;
    m_folder = folder;
    store(kFolderKey, folder);
    m_watcher.reset(); // another folder, another state
    update();
}

void InstrumentWatch::setAlways(bool always)
{
    m_always = always;
    store(kAlwaysKey, always);
    update();
}

void InstrumentWatch::setRecording(bool recording)
{
    m_recording = recording;
    store(kRecordKey, recording);
}

void InstrumentWatch::setWindowOpen(bool open)
{
    m_windowOpen = open;
    update();
}

void InstrumentWatch::setKind(spectra::ValueKind kind)
{
    m_kind = kind;
    if (m_watcher)
        m_watcher->setKind(kind);
}

void InstrumentWatch::setIntervals(int settleMs, int scanMs)
{
    m_settleMs = settleMs;
    m_scanMs = scanMs;
    m_watcher.reset();
    update();
}

void InstrumentWatch::update()
{
    const bool wanted = !m_folder.isEmpty() && (m_always || m_windowOpen);
    const bool wasRunning = running();
    const QString hadProblem = m_problem;
    if (!wanted) {
        m_retry.stop();
        m_problem.clear();
        if (m_watcher)
            m_watcher->stop();
    } else if (!running()) {
        if (!m_watcher) {
            spectra::WatchSettings settings;
            settings.folder = m_folder;
            settings.stateFile
                = spectra::stateFileFor(spectra::defaultStateFolder(), QStringLiteral("espectros"), m_folder);
            settings.kind = m_kind;
            settings.settleMs = m_settleMs;
            settings.scanMs = m_scanMs;
            m_watcher = std::make_unique<spectra::FolderWatcher>(
                settings, [this](const spectra::WatchedFile &file) { m_deliver(file); });
        }
        try {
            m_watcher->start();
            m_problem.clear();
            m_retry.stop();
        } catch (const platform::Error &error) {
            m_problem = QString::fromStdString(error.text());
            m_retry.start();
        }
    }
    if (running() != wasRunning || m_problem != hadProblem)
        emit stateChanged();
}

} // namespace app
