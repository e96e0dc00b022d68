// Reading the settings register (table rendszer) and loading the settings
// the program keeps in it.
#include "shell/rendszer.h"

#include "data/globals.h"
#include "data/sqlfunc.h"
#include "platform/ui.h"

#include <map>
#include <utility>

namespace kelvos {

namespace {

// Groups are the program's own numbers; anything else reads as group 0, which holds nothing.
std::string groupNumber(std::string_view group)
{
    return std::to_string(QString::fromUtf8(group.data(), qsizetype(group.size())).trimmed().toInt());
}

// The items of a list value "{a|b|c}"; anything else shows the register's complaint and gives nothing.
QStringList listOfKey(const QString &key, const QString &value)
{
    if (value.size() < 2 || !value.startsWith('{') || !value.endsWith('}')) {
        ui::MSGBOX("A rendszertábla " + key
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

// The whole register read in one statement, for the loaders that take many keys at once.
// Keys are compared as the server compares them: without regard to letter case or the
// blanks around them; of a key that occurs twice in a group the row with the larger Id wins.
class Register {
public:
    Register()
    {
        Result r = SQL("SELECT Csoport, Azonositonev, Ertek FROM rendszer ORDER BY Id");
        for (long i = 1; i <= r.LASTREC(); ++i) {
            const Row row = r.GETROW(i);
            values_[{int(row.num("Csoport")), normalKey(row.text("Azonositonev"))}] = HU_WIN(row.FIELDGET("Ertek"));
        }
    }

    QString text(int group, const QString &key) const
    {
        const auto found = values_.find({group, normalKey(key.toStdString())});
        return found == values_.end() ? QString() : QString::fromStdString(found->second);
    }
    std::string text1(const char *key) const { return text(1, QString::fromUtf8(key)).toStdString(); }
    std::string text3(const char *key) const { return text(3, QString::fromUtf8(key)).toStdString(); }
    QStringList list(int group, const QString &key) const { return listOfKey(key, text(group, key)); }

private:
    static std::string normalKey(const std::string &key)
    {
        return QString::fromStdString(key).trimmed().toLower().toStdString();
    }
    std::map<std::pair<int, std::string>, std::string> values_;
};

// The tax authority client's settings under the environment's prefix.
void loadNavSettings(const Register &reg)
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
        *k.target = reg.text(1, p + k.suffix);
    // The software block is read by position: it keeps its eight entries
    // even when the register's list is shorter or missing.
    QStringList software = reg.list(1, p + "_SoftWareArray");
    software.resize(8);
    G.CSOFTWARE = software;
}

void loadServiceSettings(const Register &reg)
{
    // An empty rate would price telephone services without VAT: the default stays.
    const QString vat = reg.text(1, QStringLiteral("TelefonAfa"));
    if (!vat.trimmed().isEmpty())
        G.CTELEFONAFA = vat;

    G.CEXTLOGINSERVER = reg.text1("ExtLoginServer");
    G.CEXTLOGINDATABASE = reg.text1("ExtLoginDatabase");
    G.CEXTLOGINUSER = reg.text3("ExtLoginUser");
    G.CEXTLOGINPASSWORD = reg.text3("ExtLoginPassword");

    G.CTICKETINGWEBSERVER = reg.text(1, QStringLiteral("TicketingWebServer"));
    G.CTICKETINGSERVER = reg.text1("TicketingServer");
    G.CTICKETINGDATABASE = reg.text1("TicketingDatabase");
    G.CTICKETINGLOGINUSER = reg.text3("TicketingLoginUser");
    G.CTICKETINGLOGINPASSWORD = reg.text3("TicketingLoginPassword");
    G.CTICKETINGWEBTESTSERVER = reg.text(1, QStringLiteral("TicketingWebTestServer"));
    G.CTICKETINGTESTSERVER = reg.text1("TicketingTestServer");
    G.CTICKETINGTESTDATABASE = reg.text1("TicketingTestDatabase");
    G.CTICKETINGTESTLOGINUSER = reg.text3("TicketingTestLoginUser");
    G.CTICKETINGTESTLOGINPASSWORD = reg.text3("TicketingTestLoginPassword");
    G.CTICKETINGINDEXDIR = reg.text(1, QStringLiteral("TicketingIndexDir"));
    G.CTICKETINGEDITDIR = reg.text(1, QStringLiteral("TicketingEditDir"));
    G.CTICKETINGPOSTUSER = reg.text(3, QStringLiteral("TicketingPostUser"));
    G.CTICKETINGPOSTPASSWORD = reg.text(3, QStringLiteral("TicketingPostPassword"));

    G.CZOZERADOURL = reg.text(1, QStringLiteral("ZozEradoUrl"));
    G.CHFCSOAPENDPOINTURL = reg.text(1, QStringLiteral("HfcSoapEndpointURL"));
    G.CHFCSOAPWSDL = reg.text(1, QStringLiteral("HfcSoapWSDL"));
    G.CHFCSMARTCONNECTURL = reg.text(1, QStringLiteral("HfcSmartConnectUrl"));
    G.CHFCSOAPUSERNAME = reg.text(3, QStringLiteral("HfcSoapUserName"));
    G.CHFCSMARTCONNPASSWORD = reg.text(3, QStringLiteral("HfcSmartConnPassWord"));
    G.CKSAENDPOINTURL = reg.text(1, QStringLiteral("KsaEndpointURL"));
    G.CKSAENDPOINTURL2 = reg.text(1, QStringLiteral("KsaEndpointURL2"));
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
    return listOfKey(QString::fromUtf8(key.data(), qsizetype(key.size())), GETSYSTEMTEXT(group, key));
}

void SQLTOMBTOLT(std::string_view kind)
{
    if (kind != "1")
        return;
    const Register reg;
    QStringList company;
    for (const char *key : {"CegNev", "CegCim", "CegAdoSzam", "CegBankSzla", "CegEmail", "CegTel"})
        company << reg.text(1, QString::fromUtf8(key));
    G.CEGTOMB = company;
}

void SETGLOBALARRAYS()
{
    const Register reg;
    G.TIPUSTOMB = reg.list(1, "T_Tipus");
    G.FIZMODTOMB = reg.list(1, "T_FizMod");
    G.MERTEKEGYSEG = reg.list(1, "T_Mertekegyseg");
    G.TPANASZ = reg.list(1, "T_Panasz");
    G.CSOPFIZ = reg.list(1, "T_Bank");
    G.TKAT = reg.list(1, "T_PanaszKat");
    G.CIKKCSOP = reg.list(1, "T_CikkCsop");
    G.DIGITTYPE = reg.list(1, "T_DigitType");
    G.KORLEVELMODOK = reg.list(1, "T_KorlevelModok");
    G.ACEG = reg.list(1, "T_CegAdatok");
}

void SETSERVICESETTINGS()
{
    const Register reg;
    loadNavSettings(reg);
    loadServiceSettings(reg);
}

long long KOVETKEZOSZAM(std::string_view key)
{
    // LAST_INSERT_ID(expr) hands the raised value back with the statement's answer.
    // An empty counter (as the register window creates it) has issued nothing yet:
    // it counts as 0, so the first number drawn is 1.
    Result r = SQL("UPDATE rendszer SET Ertek = LAST_INSERT_ID(CAST(COALESCE(NULLIF(TRIM(Ertek), ''), '0') AS UNSIGNED) "
                   "+ 1) WHERE Csoport=1 AND "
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
