// Ed25519 checks of update archives with keys made here, the build's key against the
// committed test signing key that the local server signs with, and a check without a usable
// libcrypto failing with the reason.
#include "config/app_config.h"
#include "services/update/crypto_library.h"
#include "services/update/update_signature.h"

#include <QFile>
#include <QTest>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

using namespace velmio;

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Makes a fresh Ed25519 key pair; on any failure it returns an empty Key, which callers check with
// QVERIFY.
Key newKey() {
    EVP_PKEY* key = nullptr;
    // The context is freed by its deleter on every path, including a failed keygen init.
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
    if (context && EVP_PKEY_keygen_init(context.get()) == 1)
        EVP_PKEY_keygen(context.get(), &key);
    return Key(key, &EVP_PKEY_free);
}

// Returns the raw 32-byte public key as base64, or an empty string if OpenSSL cannot export it.
QString publicBase64(EVP_PKEY* key) {
    unsigned char raw[32];
    size_t length = sizeof raw;
    if (EVP_PKEY_get_raw_public_key(key, raw, &length) != 1)
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<char*>(raw), int(length)).toBase64());
}

// Signs data in one shot with Ed25519 and returns the 64-byte signature, or an empty array on
// failure.
QByteArray sign(EVP_PKEY* key, const QByteArray& data) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    // Ed25519 signatures are 64 bytes; length goes in as the buffer size and comes back as the
    // size written.
    QByteArray signature(64, '\0');
    size_t length = size_t(signature.size());
    // The digest is null because Ed25519 takes the whole message and has no separate digest step.
    if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key) != 1 ||
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(data.constData()),
                       size_t(data.size())) != 1)
        return {};
    return signature;
}

} // namespace

class TestUpdateSignature : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void verify_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<QString>("publicKey");
        QTest::addColumn<QString>("failure"); // empty: valid

        // Each run makes new keys, so the good cases cannot rely on any fixed key material.
        const Key key = newKey();
        const Key other = newKey();
        QVERIFY(key && other);
        const QByteArray archive = QByteArray(4096, 'a') + "the archive";
        const QByteArray good = sign(key.get(), archive);
        const QString publicKey = publicBase64(key.get());
        QCOMPARE(good.size(), 64);
        QByteArray tampered = archive;
        // Byte 100 lies inside the 4096 'a's, so only the content changes and the length stays the
        // same.
        tampered[100] = 'b';
        QByteArray flipped = good;
        // Flipping bit 0 of byte 10 keeps the signature at 64 bytes, so the failure comes from the
        // check itself and not from the length rule.
        flipped[10] = char(flipped[10] ^ 1);

        QTest::newRow("good") << archive << good << publicKey << QString();
        QTest::newRow("another key")
            << archive << sign(other.get(), archive) << publicKey << "the signature does not match";
        QTest::newRow("tampered archive")
            << tampered << good << publicKey << "the signature does not match";
        QTest::newRow("flipped bit")
            << archive << flipped << publicKey << "the signature does not match";
        // 63 bytes fail the length rule before any key check is made.
        QTest::newRow("truncated signature")
            << archive << good.left(63) << publicKey << "the signature is not 64 bytes";
        QTest::newRow("empty signature")
            << archive << QByteArray() << publicKey << "the signature is not 64 bytes";
        QTest::newRow("placeholder key") << archive << good << "replace-with-the-key"
                                         << "the update public key of this build is not valid";
        QTest::newRow("short key")
            << archive << good << QString::fromLatin1(QByteArray(16, 'k').toBase64())
            << "the update public key of this build is not valid";
        QTest::newRow("empty key")
            << archive << good << QString() << "the update public key of this build is not valid";
    }

    void verify() {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, signature);
        QFETCH(QString, publicKey);
        QFETCH(QString, failure);
        // verify returns no value on success and the reason on failure; value_or turns success
        // into the empty string that the failure column expects.
        QCOMPARE(UpdateSignature::verify(data, signature, publicKey).value_or(QString()), failure);
    }

    // libcrypto is opened on first use: a library that is missing or lacks the functions
    // fails the check with the reason, even for a good signature.
    void unusableLibrary_data() {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("failure");
        // A library that cannot be opened is named in the reason, followed by the loader's detail
        // in parentheses.
        QTest::newRow("missing") << "libvelmio-no-such-crypto.so.3"
                                 << "libvelmio-no-such-crypto.so.3 could not be loaded (";
        // libz opens but lacks the OpenSSL function, so the reason names the function that was not
        // found.
        QTest::newRow("not libcrypto") << "libz.so.1"
                                       << "has no EVP_PKEY_new_raw_public_key";
    }

    void unusableLibrary() {
        QFETCH(QString, library);
        QFETCH(QString, failure);
        const Key key = newKey();
        QVERIFY(key);
        const QByteArray data("the archive");
        // Only this CryptoLibrary is given the chosen name; a null functions() means it cannot be
        // used.
        const CryptoLibrary crypto(library);
        QVERIFY(!crypto.functions());
        // The signature is genuine, so the failure can only come from the library.
        const QString result =
            UpdateSignature::verify(data, sign(key.get(), data), publicBase64(key.get()), crypto)
                .value_or(QString());
        QVERIFY2(result.startsWith(QStringLiteral("the signature check is not available: ")),
                 qPrintable(result));
        QVERIFY2(result.contains(failure), qPrintable(result));
    }

    // The local-server builds must accept what the committed test key signs.
    void buildKeyIsTheTestSigningKey() {
        // The source tree is found through VELMIO_SOURCE_DIR, which the test's environment must
        // set.
        const QString path = qEnvironmentVariable("VELMIO_SOURCE_DIR") +
                             QStringLiteral("/devserver/keys/update-test-signing-key.pem");
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray pem = file.readAll();
        // The PEM text is read from a memory BIO, so OpenSSL parses the bytes already loaded from
        // the file.
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(
            BIO_new_mem_buf(pem.constData(), int(pem.size())), &BIO_free);
        const Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr),
                      &EVP_PKEY_free);
        QVERIFY(key);
        // The build's configured key must be the public half of the committed private key.
        QCOMPARE(AppConfig::fromBuild().updatePublicKey, publicBase64(key.get()));
        const QByteArray data("signed by the test key");
        // No value from verify means the build accepts what the test key signs.
        QVERIFY(!UpdateSignature::verify(data, sign(key.get(), data),
                                         AppConfig::fromBuild().updatePublicKey));
    }
};

// QTEST_GUILESS_MAIN is enough, since these checks use no GUI classes.
QTEST_GUILESS_MAIN(TestUpdateSignature)
#include "test_update_signature.moc"
