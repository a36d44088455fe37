// Code verifier, S256 challenge and state of the browser sign-in.
#include "services/auth/pkce.h"

#include <QRegularExpression>
#include <QTest>

using namespace velmio;

class TestPkce : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A fixed verifier and the challenge expected for it: SHA-256, then base64url without padding.
    void challengeMatchesTheKnownAnswerOfRfc7636() {
        QCOMPARE(Pkce::challengeS256(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
                 QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    }

    // Each value is drawn twice. Equal draws would mean the generator repeats, and the check on 43
    // to 128 characters bounds the verifier's length.
    void verifierAndStateAreFreshUnreservedText() {
        const QRegularExpression unreserved(QStringLiteral("^[A-Za-z0-9\\-._~]+$"));
        const QString verifier = Pkce::codeVerifier();
        QVERIFY(verifier.size() >= 43 && verifier.size() <= 128);
        QVERIFY(unreserved.match(verifier).hasMatch());
        QVERIFY(Pkce::codeVerifier() != verifier);

        const QString state = Pkce::state();
        QVERIFY(state.size() >= 16);
        QVERIFY(unreserved.match(state).hasMatch());
        QVERIFY(Pkce::state() != state);
    }
};

QTEST_GUILESS_MAIN(TestPkce)
#include "test_pkce.moc"
