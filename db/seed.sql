-- Kelvos settings register: the rows a new database needs before the program
-- can start. Group 1 holds company data, counters, service addresses, the
-- tax authority data and the code lists; group 2 the information texts shown
-- to the users; group 3 the logins and passwords of outside services.
--
-- A list value holds its items between "{" and "}", separated by "|".
--
-- The operator is a fictitious company. The tax authority keys exist twice:
-- "NavTeszt_..." for the test environment (pointing at the local stand-in
-- service) and "Nav_..." for production (placeholders to be filled in by the
-- operator). Service addresses point at local stand-ins; an installation
-- rewrites them for its own network.

-- @database main

-- Company data (read into the company data list after login).
INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES
(1, 'CegNev', 'Kelvos Kábel Kft.', 'A szolgáltató cég neve'),
(1, 'CegCim', '7700 Mohács, Szent István utca 12.', 'A szolgáltató cég címe'),
(1, 'CegAdoSzam', '12345676-2-02', 'A szolgáltató cég adószáma'),
(1, 'CegBankSzla', '11731001-20012345-00000005', 'A szolgáltató cég bankszámlaszáma (a számlán és a csekken)'),
(1, 'CegEmail', 'ugyfelszolgalat@kelvos.example', 'A szolgáltató cég e-mail címe'),
(1, 'CegTel', '+36 69 555 0100', 'Ügyfélszolgálat telefonszáma'),
(1, 'CegBankSzlaRegi', '50200102-10045678-00000001', 'A korábbi bankszámlaszám: a váltás előtti számlaszámú számlák fejlécében'),
(1, 'CegBankSzlaValtasSzamlaszam', '364690', 'Az első számlaszám, amelynek fejlécében már a jelenlegi bankszámlaszám áll');

-- Document counters: the last number issued. Invoice numbers start above the
-- lower bound of the tax authority status browser (462809); payment document
-- numbers use a range of their own so that the two never meet.
INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES
(1, 'SzamlaSzam', '463000', 'Utoljára kiadott számlaszám (számlák és jóváíró számlák)'),
(1, 'BizSzam', '800000', 'Utoljára kiadott befizetési bizonylatszám'),
(1, 'KSA_req_id', '1', 'A KSA (112-es segélyhívó nyilvántartás) kérések futó sorszáma');

-- Telephone service.
INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES
(1, 'TelefonAfa', '27', 'Telefon szolgáltatások ÁFA kulcsa (%)'),
(1, 'KsaSkCode', '901', 'A szolgáltató háromjegyű azonosítója a KSA nyilvántartásban'),
(1, 'NetfoneSipDomain', 'sip.kelvos.example', 'A telefonszámok SIP tartománya a Netfone NUM parancsban'),
(1, 'FelszolitoLevelTermekId', '163', 'A felszólító levél díjtételének termékkódja (postai feladójegyzék)');

-- Code lists of the windows.
INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES
(1, 'T_Tipus', '{MAGÁNSZEMÉLY|NYARALÓ|CÉG|INTÉZMÉNY|EGYÉNI VÁLLALKOZÓ|TÁRSASHÁZ}', 'Előfizető típusok (az első az új előfizető alapértéke)'),
(1, 'T_FizMod', '{CSEKK|BANK|KÉSZPÉNZ|ÁTUTALÁS}', 'Fizetési módok (BANK = csoportos beszedés)'),
(1, 'T_Mertekegyseg', '{Hó|Db|Perc|Óra|Nap|Csom|Kart|Kg|m|km|fm}', 'Mértékegységek'),
(1, 'T_Panasz', '{Nincs kép|Rossz kép|Nincs hang|Szellemkép, zaj|Kevés csatorna|Nincs internet|Lassú internet|Akadozó internet|Nincs vonal (telefon)|Recsegő telefonvonal|Set-top box hiba|Kártyahiba|Kábelsérülés|Egyéb}', 'Hibabejelentés panasz szövegek'),
(1, 'T_PanaszKat', '{Műszaki|Minőségi|Számlázási|Ügyfélszolgálati|Egyéb}', 'Hibabejelentés kategóriák'),
(1, 'T_Bank', '{- Nincs -|BÓLYI TKSZ|MOHÁCS TKSZ|MECSEKVIDÉKE TKSZ|BOROTA TKSZ|ÁTVEZETÉS|KÉSZPÉNZ BANKBA|ZARAS|KORREKCIÓ|EGYÉB BANK|UGIRO BÓLY|OTP|UGIRO OTP|SÁRGA CSEKK|SimplePay}', 'Banki befizetés típusok, a banki állományok forrásai (2-5, 11-15. hely rögzített)'),
(1, 'T_CikkCsop', '{Kábeltelevízió|Internet|Adatátvitel|Telefon|Egyszeri díjak|Eszközök|Szerviz, kiszállás|Akciós csomag|Digitális TV|Egyéb|Kedvezmények}', 'Termékcsoportok (1 KTV, 2 internet, 4 telefon, 8 akciós csomag, 9 digitális)'),
(1, 'T_DigitType', '{SMART|BOX_PAIR|CAM_PAIR|SMART_PAIR|WEBKOD|BOX|CAM|MODEM|ROUTER|EGYEB}', 'Digitális eszköz fajták'),
(1, 'T_KorlevelModok', '{Altalanos|KtvNelkul|Egyeb|NemKer}', 'Körlevél módok (az első az új előfizető alapértéke)'),
(1, 'T_CegAdatok', '{Kelvos Kábel Kft.|7700 Mohács, Szent István utca 12.|Adószám: 12345676-2-02|Cégjegyzékszám: 02-09-123456|Bankszámla: 11731001-20012345-00000005|Telefon: +36 69 555 0100|E-mail: ugyfelszolgalat@kelvos.example}', 'Cégadat sorok');

-- The operator's own accounts, by which the bank statement files are
-- recognised (16 digits without separators; a list, as a savings bank may
-- hold two accounts).
INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES
(1, 'StmSzamla_BOLYI', '{5020010210045678}', 'Saját számla a Bólyi Takarékszövetkezetnél (kivonat felismerés)'),
(1, 'StmSzamla_MOHACS', '{5090002230011223|5090002230011224}', 'Saját számlák a Mohácsi Takarékszövetkezetnél (kivonat felismerés)'),
(1, 'StmSzamla_MECSEK', '{5070001110033445}', 'Saját számla a Mecsekvidéke Takarékszövetkezetnél (kivonat felismerés)'),
(1, 'StmSzamla_BOROTA', '{5170001420055667}', 'Saját számla a Borotai Takarékszövetkezetnél (kivonat felismerés)'),
(1, 'StmSzamla_OTP', '{1173100120012345}', 'Saját számla az OTP Banknál (kivonat felismerés)');

-- The bank of the direct-debit collection: an Id of the bank register. Empty:
-- the first bank by name beginning "OTP".
INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES
(1, 'UgiroBank', '', 'A csoportos beszedés (UGIRO) bankja: a bankok törzs Id-je (üres: az első "OTP" kezdetű bank)');

-- Tax authority (Online Számla), test environment: the local stand-in. The
-- operation path (/invoiceService/v3/...) is appended to the endpoint.
INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES
(1, 'NavTeszt_BizszamTolNagyobb', '462809', 'NAV teszt: csak ennél nagyobb számlaszámú számlák állapotát kérdezzük'),
(1, 'NavTeszt_DatumTolNagyobb', '2020-05-01', 'NAV teszt: csak ezután kelt számlák állapotát kérdezzük'),
(1, 'NavTeszt_NavEndpointURL', 'http://127.0.0.1:18443', 'NAV teszt: az Online Számla API címe'),
(1, 'NavTeszt_UserName', 'kelvosteszt01', 'NAV teszt: technikai felhasználó'),
(1, 'NavTeszt_Password', 'Teszt-Jelszo-2024', 'NAV teszt: technikai felhasználó jelszava'),
(1, 'NavTeszt_SignKey', 'kt-4f1c-9b2e7d0a5c3f48e1KELVOS4T', 'NAV teszt: aláírókulcs (32 karakter)'),
(1, 'NavTeszt_KeyExchange', '7e3b9a1c5d2f4e6a', 'NAV teszt: cserekulcs (16 karakter)'),
(1, 'NavTeszt_TaxNumber', '12345676', 'NAV teszt: a szolgáltató adószámának első 8 jegye'),
(1, 'NavTeszt_XmlTaxpayerId', '12345676', 'NAV teszt: eladó adószám törzsszám'),
(1, 'NavTeszt_XmlVatCode', '2', 'NAV teszt: eladó ÁFA kód'),
(1, 'NavTeszt_XmlCountyCode', '02', 'NAV teszt: eladó megyekód'),
(1, 'NavTeszt_XmlSupplierName', 'Kelvos Kábel Kft.', 'NAV teszt: eladó neve'),
(1, 'NavTeszt_XmlCountryCode', 'HU', 'NAV teszt: eladó országkódja'),
(1, 'NavTeszt_XmlPostalCode', '7700', 'NAV teszt: eladó irányítószáma'),
(1, 'NavTeszt_XmlCity', 'Mohács', 'NAV teszt: eladó települése'),
(1, 'NavTeszt_XmlStreetName', 'Szent István', 'NAV teszt: eladó közterület neve'),
(1, 'NavTeszt_XmlPublicPlaceCategory', 'utca', 'NAV teszt: eladó közterület jellege'),
(1, 'NavTeszt_XmlNumber', '12.', 'NAV teszt: eladó házszáma'),
(1, 'NavTeszt_XmlFloor', '', 'NAV teszt: eladó emelet'),
(1, 'NavTeszt_XmlDoor', '', 'NAV teszt: eladó ajtó'),
(1, 'NavTeszt_XmlSupplierBankAccountNumber', '11731001-20012345-00000005', 'NAV teszt: eladó bankszámlaszáma'),
(1, 'NavTeszt_SoftWareArray', '{HU12345676-KELVOS4|Kelvos|LOCAL_SOFTWARE|4|DOX_STUDIO|fejlesztes@kelvos.example|HU|12345676}', 'NAV teszt: szoftver adatok (azonosító, név, működés, verzió, fejlesztő, kapcsolat, ország, adószám)');

-- Tax authority, production: placeholders to be filled in by the operator.
INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES
(1, 'Nav_BizszamTolNagyobb', '462809', 'NAV éles: csak ennél nagyobb számlaszámú számlák állapotát kérdezzük'),
(1, 'Nav_DatumTolNagyobb', '2020-05-01', 'NAV éles: csak ezután kelt számlák állapotát kérdezzük'),
(1, 'Nav_NavEndpointURL', 'https://api.onlineszamla.nav.gov.hu', 'NAV éles: az Online Számla API címe'),
(1, 'Nav_UserName', 'BEALLITANDO', 'NAV éles: technikai felhasználó'),
(1, 'Nav_Password', 'BEALLITANDO', 'NAV éles: technikai felhasználó jelszava'),
(1, 'Nav_SignKey', 'BEALLITANDO-ALAIRO-KULCS-0000000', 'NAV éles: aláírókulcs (32 karakter)'),
(1, 'Nav_KeyExchange', 'BEALLITANDO-CSK0', 'NAV éles: cserekulcs (16 karakter)'),
(1, 'Nav_TaxNumber', '12345676', 'NAV éles: a szolgáltató adószámának első 8 jegye'),
(1, 'Nav_XmlTaxpayerId', '12345676', 'NAV éles: eladó adószám törzsszám'),
(1, 'Nav_XmlVatCode', '2', 'NAV éles: eladó ÁFA kód'),
(1, 'Nav_XmlCountyCode', '02', 'NAV éles: eladó megyekód'),
(1, 'Nav_XmlSupplierName', 'Kelvos Kábel Kft.', 'NAV éles: eladó neve'),
(1, 'Nav_XmlCountryCode', 'HU', 'NAV éles: eladó országkódja'),
(1, 'Nav_XmlPostalCode', '7700', 'NAV éles: eladó irányítószáma'),
(1, 'Nav_XmlCity', 'Mohács', 'NAV éles: eladó települése'),
(1, 'Nav_XmlStreetName', 'Szent István', 'NAV éles: eladó közterület neve'),
(1, 'Nav_XmlPublicPlaceCategory', 'utca', 'NAV éles: eladó közterület jellege'),
(1, 'Nav_XmlNumber', '12.', 'NAV éles: eladó házszáma'),
(1, 'Nav_XmlFloor', '', 'NAV éles: eladó emelet'),
(1, 'Nav_XmlDoor', '', 'NAV éles: eladó ajtó'),
(1, 'Nav_XmlSupplierBankAccountNumber', '11731001-20012345-00000005', 'NAV éles: eladó bankszámlaszáma'),
(1, 'Nav_SoftWareArray', '{HU12345676-KELVOS4|Kelvos|LOCAL_SOFTWARE|4|DOX_STUDIO|fejlesztes@kelvos.example|HU|12345676}', 'NAV éles: szoftver adatok (azonosító, név, működés, verzió, fejlesztő, kapcsolat, ország, adószám)');

-- After an upload whose answer was lost, the status check sends the invoice
-- again only when the authority still does not list it this many seconds
-- after the request (it lists an invoice once it has processed it).
INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES
(1, 'NavTeszt_UjrakuldesVarakozasMp', '300', 'NAV teszt: elveszett válasz után ennyi másodpercig nem küldjük újra a számlát'),
(1, 'Nav_UjrakuldesVarakozasMp', '300', 'NAV éles: elveszett válasz után ennyi másodpercig nem küldjük újra a számlát');

-- Outside services: addresses (group 1) and their logins (group 3).
INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES
(1, 'ExtLoginServer', '127.0.0.1', 'Külső (riport) adatbázis szerver'),
(1, 'ExtLoginDatabase', 'kelvos_external', 'Külső (riport) adatbázis neve'),
(1, 'TicketingWebServer', 'http://127.0.0.1:18080', 'Ticketing (munkalap) web szerver'),
(1, 'TicketingServer', '127.0.0.1', 'Ticketing adatbázis szerver'),
(1, 'TicketingDatabase', 'ticketing', 'Ticketing adatbázis neve'),
(1, 'TicketingWebTestServer', 'http://127.0.0.1:18080', 'Ticketing teszt web szerver'),
(1, 'TicketingTestServer', '127.0.0.1', 'Ticketing teszt adatbázis szerver'),
(1, 'TicketingTestDatabase', 'ticketing_dev', 'Ticketing teszt adatbázis neve'),
(1, 'TicketingIndexDir', '/ticketing/admin/subs/set_sub/', 'Ticketing: az előfizető oldalának útvonala'),
(1, 'TicketingEditDir', '/ticketing/admin/tickets/edit/', 'Ticketing: a hibajegy szerkesztő oldal útvonala'),
(1, 'ZozEradoUrl', 'http://127.0.0.1:18080/zozerado/subs_data.php', 'Hálózat adminisztrációs oldal (ZozErado)'),
(1, 'HfcSoapEndpointURL', 'http://127.0.0.1:18081/ws/smartconnect', 'HFC (feltételes hozzáférés) SOAP végpont'),
(1, 'HfcSoapWSDL', 'http://127.0.0.1:18081/devel/smartconnect/smartconnect.wsdl', 'HFC SOAP szolgáltatás leírása (SOAPAction)'),
(1, 'HfcSmartConnectUrl', 'http://127.0.0.1:18081/ws/smartconnect', 'HFC üzenetek névtere'),
(1, 'KsaEndpointURL', 'http://127.0.0.1:18082/esr-middleware-peer-tsz/ESR112TelephonyService', 'KSA (112) elsődleges végpont'),
(1, 'KsaEndpointURL2', 'http://127.0.0.1:18083/esr-middleware-peer-tsz/ESR112TelephonyService', 'KSA (112) másodlagos végpont'),
(1, 'PdfQueueServerUrl', 'http://127.0.0.1:18084', 'PDF számla küldő (levelező sor) szerver'),
(3, 'ExtLoginUser', 'kelvos_ext', 'Külső adatbázis felhasználó'),
(3, 'ExtLoginPassword', 'Kx7-ext-Riport-2024q', 'Külső adatbázis jelszó'),
(3, 'TicketingLoginUser', 'kelvos_ticket', 'Ticketing adatbázis felhasználó'),
(3, 'TicketingLoginPassword', 'BEALLITANDO-20-KAR00', 'Ticketing adatbázis jelszó (20 karakter)'),
(3, 'TicketingTestLoginUser', 'kelvos_ticket', 'Ticketing teszt adatbázis felhasználó'),
(3, 'TicketingTestLoginPassword', 'Tk4-teszt-Jegy-2024q', 'Ticketing teszt adatbázis jelszó (20 karakter)'),
(3, 'TicketingPostUser', 'backoffice@kelvos.example', 'Ticketing web űrlap bejelentkezés'),
(3, 'TicketingPostPassword', 'Wb5-teszt-Urlap1', 'Ticketing web űrlap jelszó (16 karakter)'),
(3, 'HfcSoapUserName', 'kelvos_sms', 'HFC SOAP felhasználó'),
(3, 'HfcSmartConnPassWord', 'Hf6-teszt-Smart1', 'HFC SOAP jelszó (16 karakter)'),
(3, 'PdfSzlaIgenyUserName', 'backoffice@kelvos.example', 'Honlap (PDF számla igények, SimplePay) bejelentkezés'),
(3, 'PdfSzlaIgenyPassword', 'Pd7-teszt-Igeny1', 'Honlap jelszó'),
(3, 'PdfQueueUser', 'queue@kelvos.example', 'PDF számla küldő szerver bejelentkezés'),
(3, 'PdfQueuePassword', 'Pq8-teszt-Sorba1', 'PDF számla küldő szerver jelszó (16 karakter)');

-- Information texts (group 2): shown in the information viewer; the first
-- four are read by the program.
INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES
(2, 'PdfSzlaIgenyekUjak', 'http://127.0.0.1:18080/admin/pdfinvoicerequests/new', 'PDF számla igénylések listájának címe'),
(2, 'PdfSzlaIgenyekLemondasok', 'http://127.0.0.1:18080/admin/pdfinvoicerequests/cancelled', 'PDF számla lemondások listájának címe'),
(2, 'PdfSzlaIgenyUpdate', 'http://127.0.0.1:18080/admin/pdfinvoicerequests/update', 'PDF számla igény állapotának visszajelzése (alapcím)'),
(2, 'BehajtoSzamlaszamUzenet', 'Behajtás alatt álló tartozás csak a behajtó cég számlájára fizethető: Követelés Kezelő Zrt. 10918001-00000012-34560007', 'Behajtó cég bankszámlaszáma (üzenet)'),
(2, 'InfoNyitvatartas', 'H-Cs 8:00-16:00, P 8:00-13:00', 'Ügyfélszolgálat nyitvatartása'),
(2, 'InfoHibabejelento', '+36 69 555 0199', 'Hibabejelentő telefonszám (0-24)'),
(2, 'InfoHonlap', 'https://www.kelvos.example', 'Honlap'),
(2, 'InfoUgyeletesSzerelo', '+36 30 555 0142', 'Ügyeletes szerelő telefonszáma');
