#pragma once
// The global settings: one process-wide object whose members carry the
// names every part of the program reads them by.

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace kelvos {

class Connection;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// The logged-in user (entries 1 to 6 of the described array).
struct LoggedUser {
    double id = 0;        // 1
    std::string login;    // 2 login name
    std::string hash;     // 3 password hash
    std::string machine;  // 4 computer the user may invoice from
    std::string rights;   // 5 rights string
    int admin = 0;        // 6 administrator flag (1 = administrator)
};

struct Globals {
    // Shell and login state
    QString PROGNEV = QStringLiteral("Dox Kelvos 4.1");
    Rgb AHATTERSZIN{217, 221, 162};
    Rgb CHATTER{71, 89, 135};
    QString FTPIC = QStringLiteral("999 999 999");
    QString FTPIC2 = QStringLiteral("999 999 999 999");
    LoggedUser AUSER;
    QStringList CEGTOMB{QString()};
    bool LDEV = false;
    bool LSUDO = false;
    std::string CSALT;             // kelvos.ini [security] csalt
    std::string CPRODDATABASE = "pardeno_prod";  // kelvos.ini [database] production_name; decides LDEV
    QString CYEARMONTH;
    QStringList BILLINGCYCLE{"Havi", "Kézi", "Időszakos"};
    QStringList KEZBESITES{"Dijbeszedo", "Kihordo", "Posta", "Email", "Egyeb", "Reszletes", "Plusz1", "Plusz2", "SargaCsekk"};
    QStringList BEFIZTIPUSOK{"DÍJBESZEDO", "PTAR", "BEHAJTHATATLAN", "TICKET", "BÍRÓSÁGI VÉGREH.", "VISSZAUTALÁS"};
    QString CTELEFONAFA = QStringLiteral("27");
    QStringList TIPUSTOMB, FIZMODTOMB, MERTEKEGYSEG, TPANASZ, CSOPFIZ, TKAT, CIKKCSOP, DIGITTYPE, KORLEVELMODOK, ACEG;

    // Database connections
    QString CSERVERTABLE = QStringLiteral("Rendszer\\Server.Dbf");
    std::shared_ptr<Connection> OSERVER;
    std::string CSERVER, CDATABASE, CUSER, CPASSWORD;
    std::shared_ptr<Connection> OEXTSERVER;
    std::string CEXTSERVER, CEXTDATABASE, CEXTUSER, CEXTPASSWORD;
    std::string CEXTLOGINSERVER, CEXTLOGINDATABASE, CEXTLOGINUSER, CEXTLOGINPASSWORD;
    std::shared_ptr<Connection> OTICKETSERVER;
    std::string CTICKETSERVER, CTICKETDATABASE, CTICKETUSER, CTICKETPASSWORD;
    std::string CTICKETINGSERVER, CTICKETINGDATABASE = "ticketing", CTICKETINGLOGINUSER, CTICKETINGLOGINPASSWORD;
    std::string CTICKETINGTESTSERVER, CTICKETINGTESTDATABASE = "ticketing_dev", CTICKETINGTESTLOGINUSER,
        CTICKETINGTESTLOGINPASSWORD;
    std::shared_ptr<Connection> OCHANNELSSERVER;
    std::string CCHANNELSSERVER, CCHANNELSDATABASE, CCHANNELSUSER, CCHANNELSPASSWORD;

    // Tax authority client
    QString CNAVPREFIXFORSYSTEMTEXT = QStringLiteral("NavTeszt");
    QString CNAVENDPOINTURL;
    QString CNAVBIZSZAMTOLNAGYOBB = QStringLiteral("462809");
    QString CNAVDATUMTOLNAGYOBB = QStringLiteral("2020-05-01");
    QString CNAVUSERNAME, CNAVPASSWORD, CNAVSIGNKEY, CKEYEXCHANGE;
    QString CNAVTAXNUMBER, CNAVXMLTAXPAYERID, CNAVXMLVATCODE, CNAVXMLCOUNTYCODE, CNAVXMLSUPPLIERNAME,
        CNAVXMLCOUNTRYCODE, CNAVXMLPOSTALCODE, CNAVXMLCITY, CNAVXMLSTREETNAME, CNAVXMLPUBLICPLACECATEGORY,
        CNAVXMLNUMBER, CNAVXMLFLOOR, CNAVXMLDOOR, CNAVXMLSUPPLIERBANKACCOUNTNUMBER;
    QStringList CSOFTWARE = QStringList(8);
    std::array<int, 4> ATIMEOUT{30000, 30000, 30000, 30000};
    QStringList AHEADERDATA = QStringList(5);
    QString CFUNCCODE, CERRORCODE, CMESSAGE;
    QString CNAVTOKEN, CNAVTOKENVALIDFROM, CNAVTOKENVALIDTO;
    QStringList ATAXPAYER = QStringList(22);
    double NTMPFILEID = 0;
    bool LGLOBALNAVONLINELOCK = false, LGLOBALNAVERROR = false, LGLOBALNAVWARNING = false;

    // Other outside services
    QString CTICKETINGWEBSERVER, CTICKETINGWEBTESTSERVER;
    QString CTICKETINGPOSTUSER, CTICKETINGPOSTPASSWORD;
    QString CTICKETINGCOOKIE;
    QString CTICKETINDEXDIR = QStringLiteral("/ticketing/admin/subs/set_sub/");
    QString CTICKETEDITDIR = QStringLiteral("/ticketing/admin/tickets/edit/");
    QString CTICKETINGINDEXDIR, CTICKETINGEDITDIR;
    QString CZOZERADOURL;
    QString CHFCSOAPENDPOINTURL, CHFCSOAPWSDL, CHFCSMARTCONNECTURL;
    QString CHFCSOAPUSERNAME, CHFCSMARTCONNPASSWORD;
    QString CKSAENDPOINTURL, CKSAENDPOINTURL2;

    // Colours
    Rgb SZIN_KEK{65, 105, 225}, SZIN_FEHER{255, 255, 255}, SZIN_KEKES{0, 0, 255}, SZIN_ZOLD{0, 89, 45},
        SZIN_HALVKEK{160, 160, 255}, SZIN_HALVZOLD{128, 255, 128}, SZIN_FEKETE{0, 0, 0}, SZIN_SZURKE{128, 128, 128},
        SZIN_PIROS{255, 0, 0}, SZIN_SARGA{255, 255, 128}, SZIN_HALVPIROS{255, 128, 128};

    // Current subscriber of the desk
    std::string AKTPARTID;  // decimal text, empty before the first selection
};

extern Globals G;

// Fills the members of G that are installation data from kelvos.ini (same
// file and rule as installSetting, read in one go): CSALT, the production database name, the outside
// services' default addresses and logins, the tax authority placeholders and
// the software block. A missing key is written with its default, so the
// administrator finds every setting in the file; CSALT gets a fresh random
// 64-digit lower-case hexadecimal key on the first run. Nothing secret has a
// compiled-in value. Keys are listed in globals.cpp.
void loadInstallationSettings();
// A new random key for CSALT: 32 bytes of OpenSSL's RAND_bytes as 64 lower-case hex digits.
std::string randomCsalt();

}  // namespace kelvos
