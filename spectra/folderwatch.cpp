#include "spectra/folderwatch.h"

#include "platform/error.h"
#include "platform/numbers.h"
#include "platform/regularfile.h"
#include "platform/sha256.h"
#include "spectra/fullspectrum.h"
#include "spectra/methods.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace spectra {

namespace {

constexpr char kStateHeader[] = "ZINTRA carpeta vigilada 1";
// A burst of notifications (a copy of many files) is looked at once.
constexpr int kCoalesceMs = 20;

bool isSha256Hex(const QByteArray &text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// One decimal with the decimal comma; never "-0,0".
std::string oneDecimal(double value)
{
    double rounded = std::round(value * 10) / 10;
    if (rounded == 0)
        rounded = 0;
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", rounded);
    return platform::firstPointToComma(text);
}

} // namespace

bool ignoredName(const QString &fileName)
{
    return fileName.startsWith(QLatin1Char('.')) || fileName.startsWith(QLatin1String("~$"))
        || fileName.endsWith(QLatin1String(".tmp"), Qt::CaseInsensitive)
        || fileName.endsWith(QLatin1String(".part"), Qt::CaseInsensitive);
}

QString stateFileFor(const QString &stateFolder, const QString &prefix, const QString &folder)
{
    const std::string key = platform::sha256Hex(QDir(folder).absolutePath().toUtf8().toStdString());
    return QDir(stateFolder)
        .filePath(prefix + QLatin1Char('-') + QString::fromStdString(key.substr(0, 16))
                  + QStringLiteral(".txt"));
}

QString defaultStateFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/vigilancia");
}

FolderWatcher::FolderWatcher(WatchSettings settings, Report report, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_report(std::move(report))
{
    m_scanTimer = new QTimer(this);
    m_scanTimer->setInterval(m_settings.scanMs);
    connect(m_scanTimer, &QTimer::timeout, this, &FolderWatcher::scan);
    m_settleTimer = new QTimer(this);
    m_settleTimer->setSingleShot(true);
    connect(m_settleTimer, &QTimer::timeout, this, &FolderWatcher::settle);
}

FolderWatcher::~FolderWatcher() = default;

QString FolderWatcher::pathOf(const QString &name) const
{
    return QDir(m_settings.folder).filePath(name);
}

void FolderWatcher::start()
{
    if (m_running)
        return;
    if (!QFileInfo(m_settings.folder).isDir())
        throw platform::Error("«" + QDir::toNativeSeparators(m_settings.folder).toStdString()
                              + "» no es una carpeta");
    m_known.clear();
    m_done.clear();
    m_pending.clear();
    m_baseline = 0;
    m_clock.start();
    const bool firstTime = m_settings.stateFile.isEmpty() || !QFileInfo::exists(m_settings.stateFile);
    if (!m_settings.stateFile.isEmpty()) {
        if (!firstTime)
            loadState();
        QDir().mkpath(QFileInfo(m_settings.stateFile).absolutePath());
        m_state.setFileName(m_settings.stateFile);
        if (!m_state.open(QIODevice::Append | QIODevice::Text))
            throw platform::Error("No se puede guardar el estado de la carpeta vigilada en «"
                                  + QDir::toNativeSeparators(m_settings.stateFile).toStdString()
                                  + "»: " + m_state.errorString().toStdString());
        if (firstTime)
            m_state.write(QByteArray(kStateHeader) + '\n');
        m_state.flush();
    }
    m_running = true;
    if (firstTime)
        takeBaseline();
    if (m_settings.notifications) {
        m_notifier = std::make_unique<QFileSystemWatcher>();
        m_notifier->addPath(m_settings.folder);
        auto *coalesce = new QTimer(m_notifier.get());
        coalesce->setSingleShot(true);
        coalesce->setInterval(kCoalesceMs);
        connect(coalesce, &QTimer::timeout, this, &FolderWatcher::scan);
        connect(m_notifier.get(), &QFileSystemWatcher::directoryChanged, coalesce,
                [coalesce] { coalesce->start(); });
    }
    m_scanTimer->start();
    scan();
}

void FolderWatcher::stop()
{
    m_running = false;
    m_scanTimer->stop();
    m_settleTimer->stop();
    m_notifier.reset();
    m_pending.clear();
    m_state.close();
}

void FolderWatcher::loadState()
{
    QFile file(m_settings.stateFile);
    if (!file.open(QIODevice::ReadOnly))
        return; // then its append below says why
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 4 || !isSha256Hex(fields[0]))
            continue;
        bool sizeOk = false, timeOk = false;
        const Stat stat {fields[1].toLongLong(&sizeOk), fields[2].toLongLong(&timeOk)};
        if (!sizeOk || !timeOk)
            continue;
        m_known.insert(fields[0]);
        if (!fields[3].isEmpty())
            m_done[QString::fromUtf8(fields[3])] = stat;
    }
}

void FolderWatcher::remember(const std::string &sha256, const QString &name, const Stat &stat)
{
    const QByteArray hex = QByteArray::fromStdString(sha256);
    m_known.insert(hex);
    m_done[name] = stat;
    if (!m_state.isOpen())
        return;
    // A name that would break the line keeps only its SHA-256.
    QByteArray fileName = name.toUtf8();
    if (fileName.contains('\t') || fileName.contains('\n') || fileName.contains('\r'))
        fileName.clear();
    m_state.write(hex + '\t' + QByteArray::number(stat.size) + '\t' + QByteArray::number(stat.mtime) + '\t'
                  + fileName + '\n');
    m_state.flush();
}

void FolderWatcher::takeBaseline()
{
    const QFileInfoList entries = QDir(m_settings.folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &info : entries) {
        if (ignoredName(info.fileName()))
            continue;
        const Stat stat {info.size(), info.lastModified().toMSecsSinceEpoch()};
        platform::FileProblem problem;
        const std::string bytes
            = platform::readRegularFile(info.filePath().toStdString(), kMaxFileBytes, problem);
        if (problem || bytes.empty())
            continue; // looked at as any new file: it may be refused, or still being written
        remember(platform::sha256Hex(bytes), info.fileName(), stat);
        ++m_baseline;
    }
}

void FolderWatcher::scan()
{
    if (!m_running)
        return;
    // A folder that went away (a network share unmounted) is watched again
    // when it comes back.
    if (m_notifier && m_notifier->directories().isEmpty() && QFileInfo(m_settings.folder).isDir())
        m_notifier->addPath(m_settings.folder);
    const QFileInfoList entries = QDir(m_settings.folder).entryInfoList(QDir::Files | QDir::Hidden);
    QSet<QString> present;
    const qint64 now = m_clock.elapsed();
    for (const QFileInfo &info : entries) {
        const QString name = info.fileName();
        if (ignoredName(name))
            continue;
        present.insert(name);
        const Stat stat {info.size(), info.lastModified().toMSecsSinceEpoch()};
        if (const auto done = m_done.find(name); done != m_done.end() && done->second == stat)
            continue;
        const auto [pending, added] = m_pending.try_emplace(name, Pending {stat, now});
        if (!added && !(pending->second.stat == stat))
            pending->second = {stat, now};
    }
    // Names gone from the folder are forgotten (their SHA-256s are not).
    std::erase_if(m_done, [&](const auto &entry) { return !present.contains(entry.first); });
    std::erase_if(m_pending, [&](const auto &entry) { return !present.contains(entry.first); });
    armSettle();
}

void FolderWatcher::armSettle()
{
    if (!m_running || m_pending.empty())
        return;
    const qint64 now = m_clock.elapsed();
    qint64 wait = m_settings.settleMs;
    for (const auto &[name, pending] : m_pending)
        wait = std::min(wait, pending.changedAt + m_settings.settleMs - now);
    wait = std::max<qint64>(wait, 1);
    if (!m_settleTimer->isActive() || m_settleTimer->remainingTime() > wait)
        m_settleTimer->start(int(wait));
}

void FolderWatcher::settle()
{
    const qint64 now = m_clock.elapsed();
    std::vector<QString> names;
    for (const auto &[name, pending] : m_pending)
        if (now - pending.changedAt >= m_settings.settleMs)
            names.push_back(name);
    for (const QString &name : names) {
        if (!m_running)
            return; // stopped by the report of an earlier file
        const auto pending = m_pending.find(name);
        if (pending == m_pending.end())
            continue;
        const QFileInfo info(pathOf(name));
        if (!info.isFile()) {
            m_pending.erase(pending);
            continue;
        }
        const Stat stat {info.size(), info.lastModified().toMSecsSinceEpoch()};
        if (!(stat == pending->second.stat)) {
            pending->second = {stat, m_clock.elapsed()}; // still being written
            continue;
        }
        m_pending.erase(pending);
        if (stat.size == 0) {
            m_done[name] = stat; // looked at again when something is written
            continue;
        }
        if (!take(name, stat))
            m_pending[name] = {Stat {}, m_clock.elapsed()};
    }
    armSettle();
}

bool FolderWatcher::take(const QString &name, const Stat &stat)
{
    const QString path = pathOf(name);
    WatchedFile file;
    file.path = path;
    platform::FileProblem problem;
    const std::string bytes = platform::readRegularFile(path.toStdString(), kMaxFileBytes, problem);
    if (!problem) {
        file.sha256 = platform::sha256Hex(bytes);
        if (m_known.contains(QByteArray::fromStdString(file.sha256))) {
            remember(file.sha256, name, stat); // a copy or a rename: nothing new
            return true;
        }
    }
    // A file that cannot be read is reported by the reader, in its words.
    try {
        SpectrumFile read = readSpectrumFileWithSource(path.toStdString(), m_settings.kind);
        if (problem)
            file.sha256 = read.sha256; // readable now, after all
        else if (read.sha256 != file.sha256)
            return false; // rewritten between the two reads
        file.read = std::move(read);
    } catch (const platform::Error &error) {
        file.refusal = error.text();
    }
    const QFileInfo after(path);
    if (after.size() != stat.size || after.lastModified().toMSecsSinceEpoch() != stat.mtime)
        return false;
    file.time = QDateTime::currentDateTime();
    if (file.sha256.empty())
        m_done[name] = stat; // looked at again when it changes; nothing to keep
    else
        remember(file.sha256, name, stat);
    m_report(file);
    return true;
}

std::string sampleSummary(const Spectrum &spectrum, double e, double r)
{
    const Methods methods = methodsOf(spectrum);
    if (!methods.hasColour())
        return spectrum.name + ": sin color CIELab, " + allowedText(methods);
    try {
        const colour::Coordenadas c = referenceColour(spectrum, e, r);
        std::string method = methods.colour == ColourMethod::Full ? std::string("Espectro completo")
                                                                  : abridgedLabel(methods);
        method[0] = 'e'; // mid-sentence
        return spectrum.name + " L* " + oneDecimal(c.L) + " a* " + oneDecimal(c.a) + " b* " + oneDecimal(c.b)
            + " (" + method + ")";
    } catch (const platform::Error &error) {
        return spectrum.name + ": " + error.text();
    }
}

std::string computedSummary(const std::vector<Spectrum> &spectra, double e, double r)
{
    std::string text = std::to_string(spectra.size()) + (spectra.size() == 1 ? " muestra" : " muestras");
    for (std::size_t i = 0; i < spectra.size() && i < std::size_t(kSummarySamples); ++i)
        text += (i == 0 ? ": " : "; ") + sampleSummary(spectra[i], e, r);
    if (spectra.size() > std::size_t(kSummarySamples))
        text += "; y " + std::to_string(spectra.size() - kSummarySamples) + " más";
    return text;
}

} // namespace spectra
