/*
 * Defines the single Globals object G and fills its installation members from kelvos.ini.
 * loadInstallationSettings reads every key through one IniFile, whose value call writes a missing
 * key back with its default, so after the first run the file lists every key. Some defaults are
 * built from values read just before them: the zozerado address from the web server, and the three
 * hfc addresses from the hfc base address. randomCsalt supplies the password-hash key when the
 * file has none.
 */
#include "data/globals.h"

#include "data/connection.h"
#include "platform/paths.h"

#include <QSettings>

#include <openssl/rand.h>

namespace kelvos {

Globals G;

std::string randomCsalt()
{
    unsigned char bytes[32];
    // If OpenSSL cannot produce the bytes, the result is empty rather than a weaker key.
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return {};
    static const char hex[] = "0123456789abcdef";
    std::string s;
    // Each byte becomes two digits, high nibble first, so 0xA7 gives "a7" and 32 bytes give 64
    // digits.
    for (unsigned char b : bytes) {
        s += hex[b >> 4];
        s += hex[b & 15];
    }
    return s;
}

namespace {

// kelvos.ini read once for all the keys: a missing key is written with its
// default, and the file is saved once at the end (not once per key).
class IniFile {
public:
    IniFile() : ini_(iniPath(), QSettings::IniFormat) {}
    // A key that exists is returned even when its value is empty; only a missing key is replaced
    // by the fallback, which is stored as well as returned.
    QString value(const char *key, const QString &fallback)
    {
        const QString k = QString::fromUtf8(key);
        if (!ini_.contains(k)) {
            ini_.setValue(k, fallback);
            return fallback;
        }
        return ini_.value(k).toString();
    }
    void set(const char *key, const QString &value) { ini_.setValue(QString::fromUtf8(key), value); }

private:
    QSettings ini_;
};

}  // namespace

void loadInstallationSettings()
{
    // QSettings writes the stored defaults out when ini is destroyed at the end of this function,
    // so the file is saved once for all keys.
    IniFile ini;
    auto setting = [&ini](const char *key, const QString &fallback = QString()) { return ini.value(key, fallback); };
    // Same as setting, converted to std::string for the members that hold standard strings.
    auto settingStd = [&](const char *key, const QString &fallback = QString()) {
        return setting(key, fallback).toStdString();
    };

    // The password-hash key: generated once per installation, since stored hashes depend on it.
    QString salt = setting("security/csalt", QString::fromStdString(randomCsalt()));
    // A key present but blank is not replaced by value, so it is regenerated and stored here;
    // trimming means a key of only spaces counts as blank.
    if (salt.trimmed().isEmpty()) {
        salt = QString::fromStdString(randomCsalt());
        ini.set("security/csalt", salt);
    }
    // The stored key is trimmed before use, so spaces around it in the file do not change the
    // hashes.
    G.CSALT = salt.trimmed().toStdString();
    G.CPRODDATABASE = settingStd("database/production_name", "pardeno_prod");

    // Placeholders: addresses under ".invalid" never resolve, so nothing
    // connects before the settings register supplies the working values.
    const QString web = setting("services/web_server", "https://web.kelvos.invalid");
    G.CTICKETINGWEBSERVER = web;
    G.CTICKETINGWEBTESTSERVER = setting("services/web_test_server", "https://web-test.kelvos.invalid");
    G.CTICKETINGPOSTUSER = setting("services/ticketing_post_user");
    G.CTICKETINGPOSTPASSWORD = setting("services/ticketing_post_password");
    // The default is built from the web address read above, so changing services/web_server also
    // moves this address unless the key is already in the file.
    G.CZOZERADOURL = setting("services/zozerado_url", web + "/zozerado/subs_data.php");

    G.CEXTLOGINSERVER = settingStd("external/server", "external-db.kelvos.invalid");
    G.CEXTLOGINDATABASE = settingStd("external/database", "kelvos_external");
    G.CEXTLOGINUSER = settingStd("external/user");
    G.CEXTLOGINPASSWORD = settingStd("external/password");

    G.CTICKETINGSERVER = settingStd("ticketing/server", "ticketing-db.kelvos.invalid");
    G.CTICKETINGDATABASE = settingStd("ticketing/database", "ticketing");
    G.CTICKETINGLOGINUSER = settingStd("ticketing/user");
    G.CTICKETINGLOGINPASSWORD = settingStd("ticketing/password");
    G.CTICKETINGTESTSERVER = settingStd("ticketing/test_server", "ticketing-test-db.kelvos.invalid");
    G.CTICKETINGTESTDATABASE = settingStd("ticketing/test_database", "ticketing_dev");
    G.CTICKETINGTESTLOGINUSER = settingStd("ticketing/test_user");
    G.CTICKETINGTESTLOGINPASSWORD = settingStd("ticketing/test_password");

    const QString hfc = setting("hfc/base_url", "https://smartconnect.kelvos.invalid");
    // The endpoint, WSDL and smartconnect defaults all follow hfc/base_url in the same way as the
    // zozerado address.
    G.CHFCSOAPENDPOINTURL = setting("hfc/endpoint_url", hfc + "/ws/smartconnect");
    G.CHFCSOAPWSDL = setting("hfc/wsdl", hfc + "/devel/smartconnect/smartconnect.wsdl");
    G.CHFCSMARTCONNECTURL = setting("hfc/smartconnect_url", hfc + "/ws/smartconnect");
    G.CHFCSOAPUSERNAME = setting("hfc/user");
    G.CHFCSMARTCONNPASSWORD = setting("hfc/password");

    G.CKSAENDPOINTURL = setting("ksa/endpoint_url",
                                "https://esr1.kelvos.invalid/esr-middleware-peer-tsz/ESR112TelephonyService");
    G.CKSAENDPOINTURL2 = setting("ksa/endpoint_url2",
                                 "https://esr2.kelvos.invalid/esr-middleware-peer-tsz/ESR112TelephonyService");

    // Tax authority client: the public test API; the technical user and the supplier data are placeholders.
    G.CNAVENDPOINTURL = setting("nav/endpoint_url", "https://api-test.onlineszamla.nav.gov.hu/invoiceService/v3");
    G.CNAVUSERNAME = setting("nav/user_name");
    G.CNAVPASSWORD = setting("nav/password");
    G.CNAVSIGNKEY = setting("nav/sign_key");
    G.CKEYEXCHANGE = setting("nav/exchange_key");
    G.CNAVTAXNUMBER = setting("nav/tax_number");
    G.CNAVXMLTAXPAYERID = setting("nav/xml_taxpayer_id");
    G.CNAVXMLVATCODE = setting("nav/xml_vat_code");
    G.CNAVXMLCOUNTYCODE = setting("nav/xml_county_code");
    G.CNAVXMLSUPPLIERNAME = setting("nav/xml_supplier_name");
    // Only the country code has a default; the other supplier fields start empty in the file.
    G.CNAVXMLCOUNTRYCODE = setting("nav/xml_country_code", "HU");
    G.CNAVXMLPOSTALCODE = setting("nav/xml_postal_code");
    G.CNAVXMLCITY = setting("nav/xml_city");
    G.CNAVXMLSTREETNAME = setting("nav/xml_street_name");
    G.CNAVXMLPUBLICPLACECATEGORY = setting("nav/xml_public_place_category");
    G.CNAVXMLNUMBER = setting("nav/xml_number");
    G.CNAVXMLFLOOR = setting("nav/xml_floor");
    G.CNAVXMLDOOR = setting("nav/xml_door");
    G.CNAVXMLSUPPLIERBANKACCOUNTNUMBER = setting("nav/xml_supplier_bank_account_number");

    // The software block: id, name, operation, main version, developer name,
    // contact, country code and tax number.
    G.CSOFTWARE = QStringList{
        setting("software/id", "KELVOSDEV000000001"),
        setting("software/name", "Kelvos"),
        setting("software/operation", "LOCAL_SOFTWARE"),
        setting("software/main_version", "4.1"),
        setting("software/dev_name"),
        setting("software/dev_contact"),
        setting("software/dev_country_code", "HU"),
        setting("software/dev_tax_number"),
    };
}

}  // namespace kelvos
