// platform/sha256.h: the published digests (FIPS 180-4's examples and the
// million a's), the same digest whether given at once or in pieces across
// the 64-byte block boundary, and libcrypto's module found in the build
// tree (without it every digest would quietly take Qt's slow path).

#include "platform/error.h"
#include "platform/sha256.h"

#include <QCryptographicHash>
#include <QTest>

class tst_Sha256 : public QObject
{
    Q_OBJECT

private slots:
    void theModuleIsUsed();
    void publishedDigests_data();
    void publishedDigests();
    void piecesGiveTheWholeDigest_data();
    void piecesGiveTheWholeDigest();
    void aSecondResultIsRefused();
};

void tst_Sha256::theModuleIsUsed()
{
    QVERIFY(platform::sha256Accelerated());
}

void tst_Sha256::publishedDigests_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("hex");
    QTest::newRow("no bytes") << QByteArray()
                              << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    QTest::newRow("abc") << QByteArray("abc")
                         << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    QTest::newRow("two blocks after padding")
        << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
        << "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1";
    QTest::newRow("a million a's") << QByteArray(1000000, 'a')
                                   << "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";
}

void tst_Sha256::publishedDigests()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, hex);
    const std::string_view view(bytes.constData(), std::size_t(bytes.size()));
    QCOMPARE(QString::fromStdString(platform::sha256Hex(view)), hex);
    platform::Sha256 pieces;
    pieces.add(view);
    QCOMPARE(QString::fromStdString(platform::hexOf(pieces.result())), hex);
}

void tst_Sha256::piecesGiveTheWholeDigest_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("cut");
    QTest::newRow("cut at the start") << 200 << 0;
    QTest::newRow("cut one byte before a block's end") << 200 << 63;
    QTest::newRow("cut at a block's end") << 200 << 64;
    QTest::newRow("cut one byte after a block's end") << 200 << 65;
    QTest::newRow("cut at the end") << 200 << 200;
    QTest::newRow("a block of its own, then nothing") << 64 << 64;
}

void tst_Sha256::piecesGiveTheWholeDigest()
{
    QFETCH(int, size);
    QFETCH(int, cut);
    std::string bytes(std::size_t(size), '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + 3);
    platform::Sha256 pieces;
    pieces.add(std::string_view(bytes).substr(0, std::size_t(cut)));
    pieces.add(std::string_view(bytes).substr(std::size_t(cut)));
    const QByteArray qt = QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())),
                                                   QCryptographicHash::Sha256)
                              .toHex();
    QCOMPARE(QString::fromStdString(platform::hexOf(pieces.result())), QString::fromLatin1(qt));
    QCOMPARE(QString::fromStdString(platform::sha256Hex(bytes)), QString::fromLatin1(qt));
}

void tst_Sha256::aSecondResultIsRefused()
{
    platform::Sha256 hash;
    hash.add("abc");
    hash.result();
    try {
        hash.result();
        QFAIL("a second result was given");
    } catch (const platform::Error &error) {
        QCOMPARE(QString::fromStdString(error.text()),
                 QStringLiteral("No se puede calcular la huella SHA-256"));
    }
}

QTEST_APPLESS_MAIN(tst_Sha256)
#include "tst_sha256.moc"
