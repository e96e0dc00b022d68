// Reading the settings register (table rendszer) and loading the settings
// the program keeps in it.
#include "shell/rendszer.h"

#include "data/globals.h"
#include "data/sqlfunc.h"
#include "platform/ui.h"

namespace kelvos {

namespace {

// Groups are the program's own numbers; anything else reads as group 0, which holds nothing.
std::string groupNumber(std::string_view group)
{
    return std::to_string(QString::fromUtf8(group.data(), qsizetype(group.size())).trimmed().toInt());
}

std::string text1(const QString &key)
{
    return SQLERTEKKER("1", key.toStdString());
}

std::string text3(const char *key)
{
    return SQLERTEKKER("3", key);
}

QString qtext(std::string_view group, const QString &key)
{
    return GETSYSTEMTEXT(group, key.toStdString());
}

// The tax authority client's settings under the environment's prefix.
void loadNavSettings()
{
    G.CNAVPREFIXFORSYSTEMTEXT = G.LDEV ? QStringLiteral("NavTeszt") : QStringLiteral("Nav");
    const QString p = G.CNAVPREFIXFORSYSTEMTEXT;
    struct Key {
        const char *suffix;
        QString *target;
    };
    const Key keys[] = {
        {"_BizszamTolNagyobb", &G.CNAVBIZSZAMTOLNAGYOBB},
        {"_DatumTolNagyobb", &G.CNAVDATUMTOLNAGYOBB},
        {"_NavEndpointURL", &G.CNAVENDPOINTURL},
        {"_UserName", &G.CNAVUSERNAME},
        {"_Password", &G.CNAVPASSWORD},
        {"_SignKey", &G.CNAVSIGNKEY},
        {"_KeyExchange", &G.CKEYEXCHANGE},
        {"_TaxNumber", &G.CNAVTAXNUMBER},
        {"_XmlTaxpayerId", &G.CNAVXMLTAXPAYERID},
        {"_XmlVatCode", &G.CNAVXMLVATCODE},
        {"_XmlCountyCode", &G.CNAVXMLCOUNTYCODE},
        {"_XmlSupplierName", &G.CNAVXMLSUPPLIERNAME},
        {"_XmlCountryCode", &G.CNAVXMLCOUNTRYCODE},
        {"_XmlPostalCode", &G.CNAVXMLPOSTALCODE},
        {"_XmlCity", &G.CNAVXMLCITY},
        {"_XmlStreetName", &G.CNAVXMLSTREETNAME},
        {"_XmlPublicPlaceCategory", &G.CNAVXMLPUBLICPLACECATEGORY},
        {"_XmlNumber", &G.CNAVXMLNUMBER},
        {"_XmlFloor", &G.CNAVXMLFLOOR},
        {"_XmlDoor", &G.CNAVXMLDOOR},
        {"_XmlSupplierBankAccountNumber", &G.CNAVXMLSUPPLIERBANKACCOUNTNUMBER},
    };
    for (const Key &k : keys)
        *k.target = qtext("1", p + k.suffix);
    // The software block is read by position: it keeps its eight entries
    // even when the register's list is shorter or missing.
    QStringList software = GETSYSTEMTEXTTOARRAY("1", (p + "_SoftWareArray").toStdString());
    software.resize(8);
    G.CSOFTWARE = software;
}

void loadServiceSettings()
{
    // An empty rate would price telephone services without VAT: the default stays.
    const QString vat = qtext("1", QStringLiteral("TelefonAfa"));
    if (!vat.trimmed().isEmpty())
        G.CTELEFONAFA = vat;

    G.CEXTLOGINSERVER = text1("ExtLoginServer");
    G.CEXTLOGINDATABASE = text1("ExtLoginDatabase");
    G.CEXTLOGINUSER = text3("ExtLoginUser");
    G.CEXTLOGINPASSWORD = text3("ExtLoginPassword");

    G.CTICKETINGWEBSERVER = qtext("1", QStringLiteral("TicketingWebServer"));
    G.CTICKETINGSERVER = text1("TicketingServer");
    G.CTICKETINGDATABASE = text1("TicketingDatabase");
    G.CTICKETINGLOGINUSER = text3("TicketingLoginUser");
    G.CTICKETINGLOGINPASSWORD = text3("TicketingLoginPassword");
    G.CTICKETINGWEBTESTSERVER = qtext("1", QStringLiteral("TicketingWebTestServer"));
    G.CTICKETINGTESTSERVER = text1("TicketingTestServer");
    G.CTICKETINGTESTDATABASE = text1("TicketingTestDatabase");
    G.CTICKETINGTESTLOGINUSER = text3("TicketingTestLoginUser");
    G.CTICKETINGTESTLOGINPASSWORD = text3("TicketingTestLoginPassword");
    G.CTICKETINGINDEXDIR = qtext("1", QStringLiteral("TicketingIndexDir"));
    G.CTICKETINGEDITDIR = qtext("1", QStringLiteral("TicketingEditDir"));
    G.CTICKETINGPOSTUSER = qtext("3", QStringLiteral("TicketingPostUser"));
    G.CTICKETINGPOSTPASSWORD = qtext("3", QStringLiteral("TicketingPostPassword"));

    G.CZOZERADOURL = qtext("1", QStringLiteral("ZozEradoUrl"));
    G.CHFCSOAPENDPOINTURL = qtext("1", QStringLiteral("HfcSoapEndpointURL"));
    G.CHFCSOAPWSDL = qtext("1", QStringLiteral("HfcSoapWSDL"));
    G.CHFCSMARTCONNECTURL = qtext("1", QStringLiteral("HfcSmartConnectUrl"));
    G.CHFCSOAPUSERNAME = qtext("3", QStringLiteral("HfcSoapUserName"));
    G.CHFCSMARTCONNPASSWORD = qtext("3", QStringLiteral("HfcSmartConnPassWord"));
    G.CKSAENDPOINTURL = qtext("1", QStringLiteral("KsaEndpointURL"));
    G.CKSAENDPOINTURL2 = qtext("1", QStringLiteral("KsaEndpointURL2"));
}

}  // namespace

std::string SQLERTEKKER(std::string_view group, std::string_view key)
{
    Result r = SQL("Select Ertek from rendszer where Csoport=" + groupNumber(group) + " and Azonositonev="
                   + sqlQuote(key) + " ORDER BY Id");
    if (r.LASTREC() == 0)
        return {};
    return HU_WIN(r.GETROW(r.LASTREC()).FIELDGET("Ertek"));
}

QString GETSYSTEMTEXT(std::string_view group, std::string_view key)
{
    return QString::fromStdString(SQLERTEKKER(group, key));
}

QStringList GETSYSTEMTEXTTOARRAY(std::string_view group, std::string_view key)
{
    const QString value = GETSYSTEMTEXT(group, key);
    if (value.size() < 2 || !value.startsWith('{') || !value.endsWith('}')) {
        ui::MSGBOX("A rendszertábla " + QString::fromUtf8(key.data(), qsizetype(key.size()))
                   + " értékei nem \"{}\" jelek közé zárt értékek vagy hiányzó bejegyzések a rendszer tálában!\r\n\r\n"
                     "* * * Szóljon a programozónak! * * *");
        return {};
    }
    const QString inner = value.mid(1, value.size() - 2);
    if (inner.isEmpty())
        return {};
    QStringList items = inner.split('|');
    if (inner.endsWith('|'))
        items.removeLast();
    return items;
}

void SQLTOMBTOLT(std::string_view kind)
{
    if (kind != "1")
        return;
    QStringList company;
    for (const char *key : {"CegNev", "CegCim", "CegAdoSzam", "CegBankSzla", "CegEmail", "CegTel"})
        company << GETSYSTEMTEXT("1", key);
    G.CEGTOMB = company;
}

void SETGLOBALARRAYS()
{
    G.TIPUSTOMB = GETSYSTEMTEXTTOARRAY("1", "T_Tipus");
    G.FIZMODTOMB = GETSYSTEMTEXTTOARRAY("1", "T_FizMod");
    G.MERTEKEGYSEG = GETSYSTEMTEXTTOARRAY("1", "T_Mertekegyseg");
    G.TPANASZ = GETSYSTEMTEXTTOARRAY("1", "T_Panasz");
    G.CSOPFIZ = GETSYSTEMTEXTTOARRAY("1", "T_Bank");
    G.TKAT = GETSYSTEMTEXTTOARRAY("1", "T_PanaszKat");
    G.CIKKCSOP = GETSYSTEMTEXTTOARRAY("1", "T_CikkCsop");
    G.DIGITTYPE = GETSYSTEMTEXTTOARRAY("1", "T_DigitType");
    G.KORLEVELMODOK = GETSYSTEMTEXTTOARRAY("1", "T_KorlevelModok");
    G.ACEG = GETSYSTEMTEXTTOARRAY("1", "T_CegAdatok");
}

void SETSERVICESETTINGS()
{
    loadNavSettings();
    loadServiceSettings();
}

long long KOVETKEZOSZAM(std::string_view key)
{
    // LAST_INSERT_ID(expr) hands the raised value back with the statement's answer.
    Result r = SQL("UPDATE rendszer SET Ertek = LAST_INSERT_ID(CAST(Ertek AS UNSIGNED) + 1) WHERE Csoport=1 AND "
                   "Azonositonev="
                   + sqlQuote(key) + " ORDER BY Id DESC LIMIT 1");
    if (r.NETERR() || r.affectedRows() != 1)
        return 0;
    return (long long)r.insertId();
}

bool isSecretSetting(int group, const QString &key)
{
    if (group == 3)
        return true;
    const QString k = key.toLower();
    return k.contains("passw") || k.contains("jelsz") || k.contains("key");
}

QString maskedSecret(const QString &value)
{
    return value.isEmpty() ? QString() : QStringLiteral("********");
}

}  // namespace kelvos
