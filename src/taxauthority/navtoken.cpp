// The token exchange and the bounded wait for a token before an upload or annulment.
#include "data/globals.h"
#include "platform/ui.h"
#include "taxauthority/navframe.h"
#include "taxauthority/navlog.h"
#include "taxauthority/navoperations.h"

#include <QTime>

namespace kelvos {

// The function-local static is created on the first call and shared by every caller. Returning a
// reference lets the retry limits read by navWaitForToken and the upload loops be changed in one
// place.
NavRetryBounds &navRetryBounds()
{
    static NavRetryBounds bounds;
    return bounds;
}

// The result is written both into the G globals and into the returned seven-entry list: funcCode,
// errorCode, message, token, validity from, validity to, and a trailing empty string.
QStringList TOKENEXCHANGEV3()
{
    ui::WAITON(QStringLiteral("TokenExchangeV3..."));
    const QString stamp = navFileStamp();
    const QString request =
        navRequestOpen("TokenExchangeRequest") + XMLSIMPLEHEADERV3() + navRequestClose("TokenExchangeRequest");
    XMLLOGV3(stamp + "_TokenExchangeRequest_XML.xml", request, "TokenExchange");

    // The codes are cleared before posting so that a post without an answer does not leave an
    // earlier call's "OK" in G.CFUNCCODE, which navWaitForToken tests.
    G.CFUNCCODE = G.CERRORCODE = G.CMESSAGE = QString();
    const NavAnswer reply = NAVPOSTV3("tokenExchange", request, QStringLiteral("TokenExchangeV3"));
    if (reply.answered) {
        G.CFUNCCODE = GETXMLVALUEV3(reply.body, "result", "funcCode");
        G.CERRORCODE = GETXMLVALUEV3(reply.body, "result", "errorCode");
        G.CMESSAGE = GETXMLVALUEV3(reply.body, "result", "message");
        XMLLOGV3(navFileStamp() + "_TokenExchangeRequest_RESPONSE.xml", reply.body,
                 "TokenExchange");
    }
    QString token;
    // The encoded token is decrypted with G.CKEYEXCHANGE only on an OK answer; any other answer
    // leaves token empty.
    if (G.CFUNCCODE == "OK")
        token = NAVDECRYPTV3(GETXMLVALUEV3(reply.body, "TokenExchangeResponse", "encodedExchangeToken"),
                             G.CKEYEXCHANGE);
    if (!token.isEmpty()) {
        G.CNAVTOKEN = token;
        G.CNAVTOKENVALIDFROM = GETXMLVALUEV3(reply.body, "TokenExchangeResponse", "tokenValidityFrom");
        G.CNAVTOKENVALIDTO = GETXMLVALUEV3(reply.body, "TokenExchangeResponse", "tokenValidityTo");
    } else {
        if (G.CFUNCCODE == "OK") {
            // An OK answer whose token does not decrypt with our key is no token.
            NAVSTEPERROR(QStringLiteral("TokenExchangeV3 -> NavDecryptV3()"), QStringLiteral("a token nem fejthető vissza"),
                         QStringLiteral("encodedExchangeToken"));
            // Turning OK into ERROR makes navWaitForToken treat an undecryptable token as a failed
            // exchange and try again.
            G.CFUNCCODE = QStringLiteral("ERROR");
        }
        // On any failure the token and its validity are overwritten with marker strings. A token
        // from an earlier successful exchange therefore does not survive a failed one.
        G.CNAVTOKEN = QStringLiteral("ERROR 1");
        G.CNAVTOKENVALIDFROM = QStringLiteral("ERROR 2");
        G.CNAVTOKENVALIDTO = QStringLiteral("ERROR 3");
    }
    // The token itself is a secret: only the fact of having one is traced.
    NAVLOGV3("TokenExchangeV3 -> " + G.CFUNCCODE + "; " + G.CERRORCODE + "; " + G.CMESSAGE + "; cNavToken: "
             + (token.isEmpty() ? G.CNAVTOKEN : QStringLiteral("********")) + "; " + G.CNAVTOKENVALIDFROM + " - "
             + G.CNAVTOKENVALIDTO);
    return {G.CFUNCCODE, G.CERRORCODE, G.CMESSAGE, G.CNAVTOKEN, G.CNAVTOKENVALIDFROM, G.CNAVTOKENVALIDTO, QString()};
}

// Returns true as soon as one exchange ends with OK. It makes at most
// navRetryBounds().tokenExchanges exchanges, pausing 1000 ms after each failed one, and with a
// bound of zero or less it makes none and returns false. The annulment flag only changes the pause
// text.
bool navWaitForToken(const QString &waitingFor, bool annulment)
{
    // Setting a non-OK value first means G.CFUNCCODE never still reads "OK" from an earlier call
    // when the loop runs no exchange.
    G.CFUNCCODE = QStringLiteral("START");
    for (int tries = 0; tries < navRetryBounds().tokenExchanges; ++tries) {
        TOKENEXCHANGEV3();
        if (G.CFUNCCODE == "OK")
            return true;
        const QString now = QTime::currentTime().toString("hh:mm:ss");
        ui::WAITON(QStringLiteral("VÁRAKOZÁS NAV SZERVERRE: 1"));
        ui::PAUSE(annulment ? "VÁRAKOZÁS NAV SZERVERRE TOKEN-hez [" + G.CFUNCCODE + "] :: 1 sec, Idő: " + now
                            : "VÁRAKOZÁS NAV SZERVERRE TOKEN KÉRÉSHEZ... [" + G.CFUNCCODE + "] :: 1 sec, " + now,
                  1000);
        NAVWARNINGLOGV3("Tokenre várakozás mielőtt meghívódik a " + waitingFor + "; Várakozás mSec: 100");
    }
    // After the last try the error log carries the error code and message of the final exchange,
    // as left in G by TOKENEXCHANGEV3.
    NAVERRORLOGV3(waitingFor + " -> nincs token " + QString::number(navRetryBounds().tokenExchanges)
                  + " próbálkozás után; " + G.CERRORCODE + "; " + G.CMESSAGE);
    return false;
}

}  // namespace kelvos
