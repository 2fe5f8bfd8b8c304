// A whole file written in place of another: the new bytes in place, or the
// old file untouched and the reason given, with real failures of the system
// (a path through a file, a folder nothing can be created in, a file size
// limit that cuts the write short).

#include "platform/replacefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>

#include <sys/resource.h>

namespace {

constexpr char kOld[] = "the old contents\n";

// Lowers the file size limit for the duration of one row. A write that
// crosses it is cut short, and the next one fails with EFBIG (SIGXFSZ is
// ignored so that the process survives it).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_saved {};
    void (*m_handler)(int) = SIG_DFL;
};

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot be read)");
}

} // namespace

class tst_ReplaceFile : public QObject
{
    Q_OBJECT

private slots:
    void writesInPlace_data();
    void writesInPlace();
    void failsAndKeepsTheOldFile_data();
    void failsAndKeepsTheOldFile();
};

void tst_ReplaceFile::writesInPlace_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("a new file is created") << false << QByteArray("X;Y;Z\n1;2;3\n");
    QTest::newRow("a longer text replaces the old one") << true << QByteArray(100000, 'a');
    QTest::newRow("a shorter text leaves nothing of the old one") << true << QByteArray("ab");
    QTest::newRow("no bytes make an empty file") << true << QByteArray();
}

void tst_ReplaceFile::writesInPlace()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, bytes);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("tabla.vld"));
    if (exists) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(kOld);
    }

    const std::optional<platform::ReplaceFailure> failure = platform::replaceFile(path, bytes);
    QVERIFY2(!failure, qPrintable(failure ? failure->reason : QString()));
    QCOMPARE(contents(path), bytes);
    // Nothing is left beside it: the temporary became the file.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"tabla.vld"});
}

void tst_ReplaceFile::failsAndKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("target"); // relative to a fresh folder holding "old.vld"
    QTest::addColumn<qint64>("sizeLimit"); // 0: none
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");

    using Kind = platform::ReplaceFailure::Kind;
    QTest::newRow("a folder at the path") << "." << qint64(0) << int(Kind::Folder) << "Is a directory";
    QTest::newRow("a device at the path")
        << "/dev/null" << qint64(0) << int(Kind::NotPlainFile) << "Not a plain file";
    QTest::newRow("a path through a file")
        << "old.vld/nuevo.vld" << qint64(0) << int(Kind::System) << "Not a directory";
    QTest::newRow("a folder nothing can be created in")
        << "/proc/zintra-nuevo.vld" << qint64(0) << int(Kind::System) << "No such file or directory";
    // The first write stops at the limit; the write of the rest fails. The
    // cut-off temporary must not take the old file's place.
    QTest::newRow("a write cut short by the file size limit")
        << "old.vld" << qint64(4096) << int(Kind::System) << "File too large";
}

void tst_ReplaceFile::failsAndKeepsTheOldFile()
{
    QFETCH(QString, target);
    QFETCH(qint64, sizeLimit);
    QFETCH(int, kind);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString old = folder.filePath(QStringLiteral("old.vld"));
    {
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kOld);
    }
    const QString path = target.startsWith('/') ? target : folder.filePath(target);

    std::optional<platform::ReplaceFailure> failure;
    {
        std::optional<FileSizeLimit> limit;
        if (sizeLimit > 0)
            limit.emplace(rlim_t(sizeLimit));
        failure = platform::replaceFile(path, QByteArray(100000, 'n'));
    }
    QVERIFY(failure);
    QCOMPARE(int(failure->kind), kind);
    QCOMPARE(failure->reason, reason);
    QCOMPARE(contents(old), QByteArray(kOld));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList {"old.vld"});
}

QTEST_APPLESS_MAIN(tst_ReplaceFile)
#include "tst_replacefile.moc"
