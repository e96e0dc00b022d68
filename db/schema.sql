-- Kelvos database schema.
--
-- The file holds the tables of four databases. A marker line naming a role
-- starts the statements of one database: main (the business database),
-- netphone (exchange with the telephone provider), ticketing (help desk of
-- the operator's web site) and external (channel and industry reporting).
-- The loader creates the database of each role and runs the statements that
-- follow its marker in it.
--
-- Conventions kept by every table:
--   * InnoDB, utf8mb4 with Hungarian collation (accented letters are letters
--     of their own, "cs", "gy", "sz" ... sort as Hungarian letters, trailing
--     blanks do not count in comparisons).
--   * an AUTO_INCREMENT primary key "id" (Id in banks, products and
--     rendszer, ktid in koztertip). References are named after the table in
--     the singular with "_id" and are not enforced by foreign keys (the
--     program deletes dependants itself).
--   * dates are DATE, date-times DATETIME; an empty date is NULL.
--   * texts default to '' and numbers to 0, so that inserts naming only some
--     columns succeed in strict mode; money is DECIMAL, exact.
--   * "storno" is ' ' (live) by default and 'F' for a voided document.

-- @database main
-- The session rules every statement of the program runs under (the program's
-- connections set the same): values that do not fit are refused, not cut.
SET SESSION sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION';

-- ---------------------------------------------------------------------------
-- Settings, users, event log
-- ---------------------------------------------------------------------------

-- Settings register: keyed texts in groups (1 company data, counters, service
-- addresses, tax authority data, code lists; 2 information texts; 3 logins
-- and passwords of outside services). Lists are stored as {a|b|c}. A key
-- exists once in its group, so a second counter row cannot restart a numbering.
CREATE TABLE rendszer (
  Id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  Csoport SMALLINT NOT NULL DEFAULT 1,
  Azonositonev VARCHAR(100) NOT NULL DEFAULT '',
  Ertek VARCHAR(1000) NOT NULL DEFAULT '',
  Leiras VARCHAR(1000) NOT NULL DEFAULT '',
  PRIMARY KEY (Id),
  UNIQUE KEY rendszer_csoport_kulcs (Csoport, Azonositonev),
  KEY rendszer_kulcs (Azonositonev)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Users of the program. jelszo is the salted HMAC-SHA-512 hash (128 hex
-- digits), jog the rights string (4-character blocks). modositva follows
-- every change of the row.
CREATE TABLE users (
  id INT NOT NULL AUTO_INCREMENT,
  usernev VARCHAR(30) NOT NULL DEFAULT '',
  jelszo VARCHAR(128) NOT NULL DEFAULT '',
  teljesnev VARCHAR(30) NOT NULL DEFAULT '',
  telefonmellek VARCHAR(20) NOT NULL DEFAULT '',
  emailcim VARCHAR(100) NOT NULL DEFAULT '',
  gepnev VARCHAR(30) NOT NULL DEFAULT '',
  jog VARCHAR(40) NOT NULL DEFAULT '',
  enabled TINYINT NOT NULL DEFAULT 1,
  admin TINYINT NOT NULL DEFAULT 0,
  modositva DATETIME NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  pw_update DATE NULL DEFAULT NULL,
  last_login DATETIME NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY users_usernev (usernev)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Event log. Types "default" and "hidden" are plain records, any other type
-- is an alert until resolved. Rows written without a type are "default".
CREATE TABLE system_events (
  id INT NOT NULL AUTO_INCREMENT,
  `date` DATETIME NULL DEFAULT CURRENT_TIMESTAMP,
  modul VARCHAR(100) NOT NULL DEFAULT '',
  msg TEXT NULL,
  `user` VARCHAR(30) NOT NULL DEFAULT '',
  sub_id VARCHAR(20) NOT NULL DEFAULT '',
  `type` VARCHAR(20) NOT NULL DEFAULT 'default',
  resolved DATETIME NULL DEFAULT NULL,
  resolver VARCHAR(30) NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY system_events_open (`type`, resolved),
  KEY system_events_sub (sub_id),
  KEY system_events_user_date (`user`, `date`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- ---------------------------------------------------------------------------
-- Master data registers
-- ---------------------------------------------------------------------------

-- Settlements with postal code, telephone area code and the typical invoice
-- delivery mode; eco_id and headstation_id point into the reporting database.
CREATE TABLE cities (
  id INT NOT NULL AUTO_INCREMENT,
  name VARCHAR(30) NOT NULL DEFAULT '',
  irsz VARCHAR(4) NOT NULL DEFAULT '',
  Phone_area VARCHAR(2) NOT NULL DEFAULT '',
  delivery VARCHAR(20) NOT NULL DEFAULT '',
  eco_id INT NOT NULL DEFAULT 0,
  headstation_id INT NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY cities_name (name),
  KEY cities_irsz (irsz)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Street (public place) types: utca, út, tér ...
CREATE TABLE koztertip (
  ktid INT NOT NULL AUTO_INCREMENT,
  ktnev VARCHAR(20) NOT NULL DEFAULT '',
  PRIMARY KEY (ktid)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Streets: name is kozterulet_neve + ' ' + kozterulet_tipusa.
CREATE TABLE streets (
  id INT NOT NULL AUTO_INCREMENT,
  name VARCHAR(60) NOT NULL DEFAULT '',
  kozterulet_neve VARCHAR(30) NOT NULL DEFAULT '',
  kozterulet_tipusa VARCHAR(20) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY streets_name (name),
  KEY streets_kozterulet_neve (kozterulet_neve)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Banks: the operator's account at the bank and its direct-debit initiator
-- code; also the subscribers' direct-debit bank (subs.bank_id).
CREATE TABLE banks (
  Id INT NOT NULL AUTO_INCREMENT,
  Name VARCHAR(30) NOT NULL DEFAULT '',
  Bankszla VARCHAR(40) NOT NULL DEFAULT '',
  BankUgiro VARCHAR(20) NOT NULL DEFAULT '',
  PRIMARY KEY (Id),
  KEY banks_name (Name)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Products and fee packages. Csoport is the 1-based position in the product
-- group list (4 telephone, 8 promotional package, 9 digital); Ft is the gross
-- base price; Itj "64.20" marks loyalty products, "64.20.16" the telephone
-- provider's packages (package code in ext_package).
CREATE TABLE products (
  Id INT NOT NULL AUTO_INCREMENT,
  Csoport INT NOT NULL DEFAULT 0,
  Nev VARCHAR(100) NOT NULL DEFAULT '',
  nice_name VARCHAR(150) NOT NULL DEFAULT '',
  Itj VARCHAR(20) NOT NULL DEFAULT '',
  Afa INT NOT NULL DEFAULT 0,
  Me VARCHAR(10) NOT NULL DEFAULT '',
  Ft DECIMAL(15,4) NOT NULL DEFAULT 0,
  Status TINYINT NOT NULL DEFAULT 1,
  ext_package VARCHAR(50) NOT NULL DEFAULT '',
  akcios_utod_id VARCHAR(50) NOT NULL DEFAULT '',
  comment VARCHAR(150) NOT NULL DEFAULT '',
  channels_package_id INT NULL DEFAULT NULL,
  jellemzo_akcio_honap INT NOT NULL DEFAULT 0,
  NavLineNatureIndicator VARCHAR(10) NOT NULL DEFAULT 'SERVICE',
  PRIMARY KEY (Id),
  KEY products_csoport (Csoport),
  KEY products_nev (Nev),
  KEY products_itj (Itj)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Recipe of a promotional package: its component products and the discount
-- (a negative gross amount) each component gets when the location has one,
-- two, or three or more of the package's services.
CREATE TABLE akcios (
  id INT NOT NULL AUTO_INCREMENT,
  focikk INT NOT NULL DEFAULT 0,
  cikk INT NOT NULL DEFAULT 0,
  akcios_kedv INT NOT NULL DEFAULT 0,
  duo_kedv INT NOT NULL DEFAULT 0,
  trio_kedv INT NOT NULL DEFAULT 0,
  status TINYINT NOT NULL DEFAULT 1,
  PRIMARY KEY (id),
  KEY akcios_focikk (focikk),
  KEY akcios_cikk (cikk)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Extra product texts used by the loyalty processing.
CREATE TABLE product_descs (
  id INT NOT NULL AUTO_INCREMENT,
  product_id INT NOT NULL DEFAULT 0,
  name VARCHAR(255) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY product_descs_product (product_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Box and card types; type is a device kind of the T_DigitType list
-- ("SMART", "BOX_PAIR", "CAM_PAIR", "SMART_PAIR" are digital television
-- devices, "WEBKOD" web access codes); connector flags are "1"/"0".
CREATE TABLE digit_types (
  id INT NOT NULL AUTO_INCREMENT,
  name VARCHAR(30) NOT NULL DEFAULT '',
  `type` VARCHAR(20) NOT NULL DEFAULT '',
  rca CHAR(1) NOT NULL DEFAULT '0',
  hdmi CHAR(1) NOT NULL DEFAULT '0',
  scart CHAR(1) NOT NULL DEFAULT '0',
  usb CHAR(1) NOT NULL DEFAULT '0',
  disk CHAR(1) NOT NULL DEFAULT '0',
  docsis CHAR(1) NOT NULL DEFAULT '0',
  lan CHAR(1) NOT NULL DEFAULT '0',
  PRIMARY KEY (id),
  KEY digit_types_name (name)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- ---------------------------------------------------------------------------
-- Subscribers, service locations, fee items
-- ---------------------------------------------------------------------------

-- Subscribers. aktiv: A active, S suspended, M terminated, L barred, U new
-- (not yet active). hsz is the composed house-number text. nyitoft is the
-- balance carried into the current year (positive overpayment, negative
-- arrears). ft_status is kept by P_ft_status.
CREATE TABLE subs (
  id INT NOT NULL AUTO_INCREMENT,
  name VARCHAR(40) NOT NULL DEFAULT '',
  name2 VARCHAR(40) NOT NULL DEFAULT '',
  city_id INT NOT NULL DEFAULT 0,
  street_id INT NOT NULL DEFAULT 0,
  kerulet VARCHAR(2) NOT NULL DEFAULT '',
  hazszam VARCHAR(5) NOT NULL DEFAULT '',
  epulet VARCHAR(5) NOT NULL DEFAULT '',
  lepcsohaz VARCHAR(4) NOT NULL DEFAULT '',
  szint VARCHAR(3) NOT NULL DEFAULT '',
  ajto VARCHAR(3) NOT NULL DEFAULT '',
  hrsz VARCHAR(20) NOT NULL DEFAULT '',
  hsz VARCHAR(50) NOT NULL DEFAULT '',
  tipus VARCHAR(30) NOT NULL DEFAULT '',
  tipus2 VARCHAR(20) NOT NULL DEFAULT '',
  fizmod VARCHAR(20) NOT NULL DEFAULT '',
  szla_kezbesites VARCHAR(20) NOT NULL DEFAULT '',
  circular_letter VARCHAR(30) NOT NULL DEFAULT '',
  billing_cycle VARCHAR(12) NOT NULL DEFAULT 'Havi',
  aktiv CHAR(1) NOT NULL DEFAULT 'U',
  anyanev VARCHAR(30) NOT NULL DEFAULT '',
  szulhely VARCHAR(30) NOT NULL DEFAULT '',
  szulido DATE NULL DEFAULT NULL,
  szigszam VARCHAR(15) NOT NULL DEFAULT '',
  adoszam VARCHAR(15) NOT NULL DEFAULT '',
  groupMemberTaxNumber VARCHAR(15) NOT NULL DEFAULT '',
  communityVatNumber VARCHAR(15) NOT NULL DEFAULT '',
  cegszam VARCHAR(15) NOT NULL DEFAULT '',
  email VARCHAR(100) NOT NULL DEFAULT '',
  tel VARCHAR(100) NOT NULL DEFAULT '',
  duma TEXT NULL,
  bankszla VARCHAR(30) NOT NULL DEFAULT '',
  bank_id INT NOT NULL DEFAULT 0,
  nyitoft DECIMAL(14,2) NOT NULL DEFAULT 0,
  szerzdat DATE NULL DEFAULT NULL,
  fiz_status VARCHAR(10) NOT NULL DEFAULT '',
  ft_status VARCHAR(20) NULL DEFAULT NULL,
  ugiro_start_date DATE NULL DEFAULT NULL,
  ugiro_end_date DATE NULL DEFAULT NULL,
  ugiro_limit DECIMAL(14,2) NOT NULL DEFAULT 0,
  web_pdfcb1 CHAR(1) NOT NULL DEFAULT '0',
  web_pdfcb2 CHAR(1) NOT NULL DEFAULT '0',
  web_pdfcb3 CHAR(1) NOT NULL DEFAULT '0',
  web_pdfcb4 CHAR(1) NOT NULL DEFAULT '0',
  web_pdfcb5 CHAR(1) NOT NULL DEFAULT '0',
  PRIMARY KEY (id),
  -- The desk's search reads subscribers in name order from this index alone
  -- (every column its conditions and its grid need but the id, which every
  -- index holds), so a search stops after the rows the limit can reach.
  KEY subs_desk (name, city_id, street_id, hsz, aktiv, billing_cycle),
  KEY subs_address (city_id, street_id),
  -- Covering for the desk's search by street (see subs_desk).
  KEY subs_street (street_id, name, city_id, hsz, aktiv, billing_cycle),
  KEY subs_aktiv_cycle (aktiv, billing_cycle),
  -- The desk's status filters read one status in name order (see subs_desk).
  KEY subs_status_desk (aktiv, name, city_id, street_id, hsz, billing_cycle),
  -- The desk's house-number box finds the few numbers beginning with the typed text here.
  KEY subs_hsz (hsz),
  KEY subs_bankszla (bankszla)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Service locations of a subscriber. oszlop holds the lot or pole number, or
-- the rest of the subscriber's address when the first location is made from
-- the subscriber form.
CREATE TABLE provlocations (
  id INT NOT NULL AUTO_INCREMENT,
  sub_id INT NOT NULL DEFAULT 0,
  provname VARCHAR(100) NOT NULL DEFAULT '',
  city_id INT NOT NULL DEFAULT 0,
  street_id INT NOT NULL DEFAULT 0,
  hsz VARCHAR(10) NOT NULL DEFAULT '',
  oszlop VARCHAR(40) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY provlocations_sub (sub_id),
  KEY provlocations_address (city_id, street_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Subscribed fee items. An item is in force while kezdete <= today <= lej.
-- Open-ended items carry 2050.01.02 (or 2050.01.01). eft 0 means the
-- product's own price. modified follows every change of the row.
CREATE TABLE rates (
  id INT NOT NULL AUTO_INCREMENT,
  provlocation_id INT NOT NULL DEFAULT 0,
  product_id INT NOT NULL DEFAULT 0,
  sub_id INT NOT NULL DEFAULT 0,
  db INT NOT NULL DEFAULT 1,
  eft DECIMAL(15,4) NOT NULL DEFAULT 0,
  kezdete DATE NULL DEFAULT NULL,
  lej DATE NULL DEFAULT '2050-01-02',
  huseg_lej DATE NULL DEFAULT NULL,
  huseg INT NOT NULL DEFAULT 0,
  state VARCHAR(50) NOT NULL DEFAULT '',
  comment VARCHAR(255) NULL DEFAULT NULL,
  mod_reason VARCHAR(255) NOT NULL DEFAULT '',
  modified DATETIME NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  KEY rates_location (provlocation_id, kezdete, lej),
  KEY rates_sub (sub_id),
  KEY rates_product (product_id),
  KEY rates_lej (lej),
  KEY rates_huseg_lej (huseg_lej),
  -- Individual prices are few: the desk's filter "Egyedi árasok" finds them
  -- and their subscribers here, from the index alone.
  KEY rates_individual (eft, lej, sub_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The desk's recently viewed subscribers, per user (name = login name).
CREATE TABLE subs_searchhistories (
  id INT NOT NULL AUTO_INCREMENT,
  sub_id INT NOT NULL DEFAULT 0,
  name VARCHAR(30) NOT NULL DEFAULT '',
  searched DATETIME NULL DEFAULT NULL,
  created DATETIME NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY subs_searchhistories_user (name, searched),
  KEY subs_searchhistories_user_sub (name, sub_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- ---------------------------------------------------------------------------
-- Devices and conditional access
-- ---------------------------------------------------------------------------

-- Devices: provlocation_id 0 = in stock; sold 1 = sold to the subscriber.
CREATE TABLE digits (
  id INT NOT NULL AUTO_INCREMENT,
  digit_type_id INT NOT NULL DEFAULT 0,
  serial VARCHAR(40) NOT NULL DEFAULT '',
  l_mac VARCHAR(20) NOT NULL DEFAULT '',
  d_mac VARCHAR(20) NOT NULL DEFAULT '',
  provlocation_id INT NOT NULL DEFAULT 0,
  sub_id INT NOT NULL DEFAULT 0,
  ch_date DATE NULL DEFAULT NULL,
  buy_date DATE NULL DEFAULT NULL,
  start_date DATE NULL DEFAULT NULL,
  end_date DATE NULL DEFAULT NULL,
  sold TINYINT NOT NULL DEFAULT 0,
  pin VARCHAR(10) NOT NULL DEFAULT '',
  comment TEXT NULL,
  PRIMARY KEY (id),
  KEY digits_serial (serial),
  KEY digits_location (provlocation_id),
  KEY digits_sub (sub_id),
  KEY digits_type (digit_type_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- A location's node at the conditional-access service.
CREATE TABLE digit_nodes (
  id INT NOT NULL AUTO_INCREMENT,
  provlocation_id INT NOT NULL DEFAULT 0,
  sub_id INT NOT NULL DEFAULT 0,
  nodehash VARCHAR(100) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY digit_nodes_location (provlocation_id),
  KEY digit_nodes_sub (sub_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Authorisation state of a digital package for a device at a location:
-- "1" authorised, "0" withdrawn because the fee item ended, "3" refused.
CREATE TABLE digit_states (
  id INT NOT NULL AUTO_INCREMENT,
  digit_id INT NOT NULL DEFAULT 0,
  provlocation_id INT NOT NULL DEFAULT 0,
  product_id INT NOT NULL DEFAULT 0,
  state VARCHAR(2) NULL DEFAULT NULL,
  aktiv_date DATETIME NULL DEFAULT NULL,
  end_date DATE NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY digit_states_location_product (provlocation_id, product_id),
  KEY digit_states_digit (digit_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- ---------------------------------------------------------------------------
-- Telephone service
-- ---------------------------------------------------------------------------

-- Telephone numbers (8 digits with area code). status "1" active at the
-- provider, blank when not; limits are net forints; vas1..vas17 are the
-- value-added services ("1" on, blank off).
CREATE TABLE phones (
  id INT NOT NULL AUTO_INCREMENT,
  telszam VARCHAR(9) NOT NULL DEFAULT '',
  szamhordoz CHAR(1) NOT NULL DEFAULT 'N',
  sub_id INT NOT NULL DEFAULT 0,
  provlocation_id INT NOT NULL DEFAULT 0,
  status CHAR(1) NOT NULL DEFAULT ' ',
  beszerelve DATE NULL DEFAULT NULL,
  kiszerelve DATE NULL DEFAULT NULL,
  elszamolva DATE NULL DEFAULT NULL,
  ftlimit DECIMAL(15,4) NOT NULL DEFAULT 0,
  ftlimit_fix DECIMAL(15,4) NOT NULL DEFAULT 0,
  limitstatus CHAR(1) NOT NULL DEFAULT '',
  limitosszeg DECIMAL(15,4) NULL DEFAULT NULL,
  jelszo VARCHAR(20) NOT NULL DEFAULT '',
  atiranyit VARCHAR(20) NOT NULL DEFAULT '',
  telkonyv CHAR(1) NOT NULL DEFAULT 'N',
  vas1 CHAR(1) NOT NULL DEFAULT ' ',
  vas2 CHAR(1) NOT NULL DEFAULT ' ',
  vas3 CHAR(1) NOT NULL DEFAULT ' ',
  vas4 CHAR(1) NOT NULL DEFAULT ' ',
  vas5 CHAR(1) NOT NULL DEFAULT ' ',
  vas6 CHAR(1) NOT NULL DEFAULT ' ',
  vas7 CHAR(1) NOT NULL DEFAULT ' ',
  vas8 CHAR(1) NOT NULL DEFAULT ' ',
  vas9 CHAR(1) NOT NULL DEFAULT ' ',
  vas10 CHAR(1) NOT NULL DEFAULT ' ',
  vas11 CHAR(1) NOT NULL DEFAULT ' ',
  vas12 CHAR(1) NOT NULL DEFAULT ' ',
  vas13 CHAR(1) NOT NULL DEFAULT ' ',
  vas14 CHAR(1) NOT NULL DEFAULT ' ',
  vas15 CHAR(1) NOT NULL DEFAULT ' ',
  vas16 CHAR(1) NOT NULL DEFAULT ' ',
  vas17 CHAR(1) NOT NULL DEFAULT ' ',
  netfone_package VARCHAR(50) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY phones_telszam (telszam),
  -- With status and number the desk's telephone filters test a subscriber's
  -- numbers from the index alone.
  KEY phones_sub (sub_id, status, telszam),
  -- The numbers without a status (the desk's "Deaktivált telefonok").
  KEY phones_status (status, telszam, sub_id),
  KEY phones_location (provlocation_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Telephone charge records to invoice: still open while szlazva IS NULL,
-- "I" with invoice_biz once billed. unit_price and netto are net amounts,
-- vat_key is a letter and the VAT rate (A27), quantity is in seconds.
CREATE TABLE nf_invoices (
  id INT NOT NULL AUTO_INCREMENT,
  sub_id INT NOT NULL DEFAULT 0,
  provlocation_id INT NOT NULL DEFAULT 0,
  telszam VARCHAR(15) NOT NULL DEFAULT '',
  a_number VARCHAR(20) NOT NULL DEFAULT '',
  description VARCHAR(255) NOT NULL DEFAULT '',
  quantity DECIMAL(14,3) NOT NULL DEFAULT 0,
  unit_price DECIMAL(15,6) NOT NULL DEFAULT 0,
  netto DECIMAL(15,4) NOT NULL DEFAULT 0,
  vat_key VARCHAR(5) NOT NULL DEFAULT '',
  szj_num VARCHAR(20) NOT NULL DEFAULT '',
  DATE_FROM DATE NULL DEFAULT NULL,
  DATE_TO DATE NULL DEFAULT NULL,
  INVOICE_GROUP_1 VARCHAR(10) NOT NULL DEFAULT '',
  TARIFF_PACKAGE VARCHAR(50) NOT NULL DEFAULT '',
  szlazva CHAR(1) NULL DEFAULT NULL,
  invoice_biz VARCHAR(20) NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY nf_invoices_open (sub_id, szlazva),
  KEY nf_invoices_biz (invoice_biz)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- One row per request and server sent to the emergency-number register.
CREATE TABLE ksa_logs (
  id INT NOT NULL AUTO_INCREMENT,
  provlocation_id INT NOT NULL DEFAULT 0,
  server TINYINT NOT NULL DEFAULT 0,
  action VARCHAR(20) NOT NULL DEFAULT '',
  req_id VARCHAR(10) NOT NULL DEFAULT '',
  telszam VARCHAR(15) NOT NULL DEFAULT '',
  status VARCHAR(5) NOT NULL DEFAULT '',
  varos VARCHAR(40) NOT NULL DEFAULT '',
  kozterulet_neve VARCHAR(40) NOT NULL DEFAULT '',
  kozterulet_tipusa VARCHAR(20) NOT NULL DEFAULT '',
  hsz VARCHAR(50) NOT NULL DEFAULT '',
  emelet_ajto VARCHAR(20) NOT NULL DEFAULT '',
  postcode VARCHAR(10) NOT NULL DEFAULT '',
  comment VARCHAR(100) NOT NULL DEFAULT '',
  send TEXT NULL,
  response TEXT NULL,
  created DATETIME NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY ksa_logs_location (provlocation_id),
  KEY ksa_logs_telszam (telszam)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- ---------------------------------------------------------------------------
-- Invoicing and payments
-- ---------------------------------------------------------------------------

-- Ledger of the current year: jel "S" invoice line, "B" payment document,
-- "Z" year-end balance (written by the year-end run). ft is the gross unit
-- price (or the payment amount) and keeps its decimals; a line's gross is
-- db * ft. The buyer columns are a snapshot taken at issue.
CREATE TABLE invoices (
  id INT NOT NULL AUTO_INCREMENT,
  db_time DATETIME NULL DEFAULT CURRENT_TIMESTAMP,
  sub_id INT NOT NULL DEFAULT 0,
  provlocation_id INT NOT NULL DEFAULT 0,
  product_id INT NOT NULL DEFAULT 0,
  biz VARCHAR(20) NOT NULL DEFAULT '',
  jel CHAR(1) NOT NULL DEFAULT '',
  tipus VARCHAR(10) NOT NULL DEFAULT '',
  storno CHAR(1) NOT NULL DEFAULT ' ',
  datum DATE NULL DEFAULT NULL,
  db DECIMAL(12,3) NOT NULL DEFAULT 0,
  ft DECIMAL(15,4) NOT NULL DEFAULT 0,
  afa INT NOT NULL DEFAULT 0,
  cikk VARCHAR(255) NOT NULL DEFAULT '',
  itj VARCHAR(20) NOT NULL DEFAULT '',
  me VARCHAR(10) NOT NULL DEFAULT '',
  forras CHAR(1) NOT NULL DEFAULT '',
  comment VARCHAR(255) NULL DEFAULT NULL,
  megj VARCHAR(100) NOT NULL DEFAULT '',
  kerekites INT NOT NULL DEFAULT 0,
  sztelj DATE NULL DEFAULT NULL,
  szhido DATE NULL DEFAULT NULL,
  fizmod VARCHAR(20) NOT NULL DEFAULT '',
  nev VARCHAR(40) NOT NULL DEFAULT '',
  nev1 VARCHAR(40) NOT NULL DEFAULT '',
  irsz VARCHAR(10) NOT NULL DEFAULT '',
  varos VARCHAR(30) NOT NULL DEFAULT '',
  kerulet VARCHAR(2) NOT NULL DEFAULT '',
  utca VARCHAR(60) NOT NULL DEFAULT '',
  hsz VARCHAR(50) NOT NULL DEFAULT '',
  kozterulet_neve VARCHAR(30) NOT NULL DEFAULT '',
  kozterulet_tipusa VARCHAR(20) NOT NULL DEFAULT '',
  hazszam VARCHAR(5) NOT NULL DEFAULT '',
  epulet VARCHAR(5) NOT NULL DEFAULT '',
  lepcsohaz VARCHAR(4) NOT NULL DEFAULT '',
  szint VARCHAR(3) NOT NULL DEFAULT '',
  ajto VARCHAR(3) NOT NULL DEFAULT '',
  hrsz VARCHAR(20) NOT NULL DEFAULT '',
  adoszam VARCHAR(15) NOT NULL DEFAULT '',
  ceg_bankszla VARCHAR(40) NOT NULL DEFAULT '',
  create_user VARCHAR(30) NOT NULL DEFAULT '',
  NavLineNatureIndicator VARCHAR(10) NOT NULL DEFAULT '',
  NavLineNumber INT NOT NULL DEFAULT 0,
  NavLineNumberReference INT NOT NULL DEFAULT 0,
  nyomtatva INT NOT NULL DEFAULT 0,
  PrintVersion TINYINT NOT NULL DEFAULT 3,
  PRIMARY KEY (id),
  KEY invoices_biz (biz, jel),
  -- With storno, db and ft a subscriber's balance is summed from the index
  -- alone (the desk's filter "Egyenlegek" sums it for every subscriber).
  KEY invoices_sub (sub_id, jel, storno, db, ft),
  KEY invoices_datum (datum),
  KEY invoices_location (provlocation_id),
  KEY invoices_product (product_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Ledger rows of earlier years, moved here by the year-end run.
CREATE TABLE invoices_archive LIKE invoices;

-- One summary row per invoice (bizszam = invoices.biz): totals, delivery,
-- print count and the state of its report to the tax authority. finished is
-- 0 while the lines are being written, 1 once the totals are filled.
CREATE TABLE invoiceheaders (
  id INT NOT NULL AUTO_INCREMENT,
  sub_id INT NOT NULL DEFAULT 0,
  bizszam INT NOT NULL DEFAULT 0,
  jel CHAR(1) NOT NULL DEFAULT 'S',
  tipus VARCHAR(10) NOT NULL DEFAULT 'SZAMLA',
  storno CHAR(1) NOT NULL DEFAULT ' ',
  kelt DATE NULL DEFAULT NULL,
  telj DATE NULL DEFAULT NULL,
  fizhat DATE NULL DEFAULT NULL,
  fizmod VARCHAR(20) NOT NULL DEFAULT '',
  megjegyzes VARCHAR(100) NOT NULL DEFAULT '',
  nev VARCHAR(40) NOT NULL DEFAULT '',
  nev1 VARCHAR(40) NOT NULL DEFAULT '',
  irsz VARCHAR(10) NOT NULL DEFAULT '',
  varos VARCHAR(30) NOT NULL DEFAULT '',
  kozterulet_neve VARCHAR(30) NOT NULL DEFAULT '',
  kozterulet_tipusa VARCHAR(20) NOT NULL DEFAULT '',
  hazszam VARCHAR(5) NOT NULL DEFAULT '',
  epulet VARCHAR(5) NOT NULL DEFAULT '',
  lepcsohaz VARCHAR(4) NOT NULL DEFAULT '',
  szint VARCHAR(3) NOT NULL DEFAULT '',
  ajto VARCHAR(3) NOT NULL DEFAULT '',
  hrsz VARCHAR(20) NOT NULL DEFAULT '',
  adoszam VARCHAR(15) NOT NULL DEFAULT '',
  sub_tipus VARCHAR(30) NOT NULL DEFAULT '',
  groupMemberTaxNumber VARCHAR(15) NOT NULL DEFAULT '',
  communityVatNumber VARCHAR(15) NOT NULL DEFAULT '',
  email VARCHAR(100) NOT NULL DEFAULT '',
  db DECIMAL(14,3) NOT NULL DEFAULT 0,
  netto DECIMAL(16,4) NOT NULL DEFAULT 0,
  afa DECIMAL(16,4) NOT NULL DEFAULT 0,
  brutto DECIMAL(16,4) NOT NULL DEFAULT 0,
  itemCount INT NOT NULL DEFAULT 0,
  nyomtatva INT NOT NULL DEFAULT 0,
  finished TINYINT NOT NULL DEFAULT 0,
  create_user VARCHAR(30) NOT NULL DEFAULT '',
  created DATETIME NULL DEFAULT CURRENT_TIMESTAMP,
  madetype VARCHAR(20) NOT NULL DEFAULT 'normal',
  keszites_mod VARCHAR(20) NOT NULL DEFAULT '',
  cities_for_invoices_id INT NOT NULL DEFAULT 0,
  szla_kezbesites VARCHAR(20) NOT NULL DEFAULT '',
  ceg_bankszla VARCHAR(40) NOT NULL DEFAULT '',
  HaveToUploadToNAV TINYINT NOT NULL DEFAULT 0,
  UploadedToNAV TINYINT NOT NULL DEFAULT 0,
  NavTransactionId VARCHAR(50) NULL DEFAULT NULL,
  NavInvoiceStatus VARCHAR(20) NULL DEFAULT NULL,
  NavValidationResultCode VARCHAR(1000) NULL DEFAULT NULL,
  NavError INT NOT NULL DEFAULT 0,
  NavRID VARCHAR(40) NULL DEFAULT NULL,
  NavTransactionIdAnnul VARCHAR(50) NULL DEFAULT NULL,
  NavInvoiceStatusAnnul VARCHAR(20) NULL DEFAULT NULL,
  NavValidationResultCodeAnnul VARCHAR(1000) NULL DEFAULT NULL,
  NavErrorAnnul INT NOT NULL DEFAULT 0,
  NavAnnulIndex INT NOT NULL DEFAULT 0,
  NavAnnul INT NOT NULL DEFAULT 0,
  NavOriginalInvoiceNumber INT NOT NULL DEFAULT 0,
  NavModifyWithoutMaster CHAR(1) NOT NULL DEFAULT '0',
  PdfInvoiceId INT NOT NULL DEFAULT 0,
  NavInvoiceAppearance VARCHAR(20) NOT NULL DEFAULT '',
  NavElectronicInvoiceHash VARCHAR(128) NOT NULL DEFAULT '',
  -- position of the invoice in the upload of NavTransactionId (batched uploads)
  NavInvoiceIndex INT NOT NULL DEFAULT 1,
  PRIMARY KEY (id),
  UNIQUE KEY invoiceheaders_bizszam (bizszam),
  KEY invoiceheaders_sub (sub_id),
  KEY invoiceheaders_kelt (kelt),
  KEY invoiceheaders_run (cities_for_invoices_id, szla_kezbesites),
  KEY invoiceheaders_upload (HaveToUploadToNAV, UploadedToNAV),
  KEY invoiceheaders_transaction (NavTransactionId),
  KEY invoiceheaders_transaction_annul (NavTransactionIdAnnul)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- One batch invoicing run of a settlement, year, month and billing cycle,
-- with the counts of subscribers and of invoices made and printed per
-- delivery mode. status 0 selected, 1 invoiced.
CREATE TABLE cities_for_invoices (
  id INT NOT NULL AUTO_INCREMENT,
  city_id INT NOT NULL DEFAULT 0,
  status TINYINT NOT NULL DEFAULT 0,
  year VARCHAR(4) NOT NULL DEFAULT '',
  month VARCHAR(2) NOT NULL DEFAULT '',
  billing_cycle VARCHAR(12) NOT NULL DEFAULT 'Havi',
  count_subs INT NOT NULL DEFAULT 0,
  count_invoices INT NOT NULL DEFAULT 0,
  invoiceheader_count INT NOT NULL DEFAULT 0,
  count_invoice_errors INT NOT NULL DEFAULT 0,
  count_status_A INT NOT NULL DEFAULT 0,
  count_status_M INT NOT NULL DEFAULT 0,
  count_status_S INT NOT NULL DEFAULT 0,
  count_status_L INT NOT NULL DEFAULT 0,
  szamlak TEXT NULL,
  jovairtak TEXT NULL,
  to_print TINYINT NOT NULL DEFAULT 0,
  created DATETIME NULL DEFAULT CURRENT_TIMESTAMP,
  count_inv_dijbeszedo INT NOT NULL DEFAULT 0,
  count_inv_kihordo INT NOT NULL DEFAULT 0,
  count_inv_posta INT NOT NULL DEFAULT 0,
  count_inv_email INT NOT NULL DEFAULT 0,
  count_inv_egyeb INT NOT NULL DEFAULT 0,
  count_inv_reszletes INT NOT NULL DEFAULT 0,
  count_inv_plusz1 INT NOT NULL DEFAULT 0,
  count_inv_plusz2 INT NOT NULL DEFAULT 0,
  count_inv_sargacsekk INT NOT NULL DEFAULT 0,
  count_prn_dijbeszedo INT NOT NULL DEFAULT 0,
  count_prn_kihordo INT NOT NULL DEFAULT 0,
  count_prn_posta INT NOT NULL DEFAULT 0,
  count_prn_email INT NOT NULL DEFAULT 0,
  count_prn_egyeb INT NOT NULL DEFAULT 0,
  count_prn_reszletes INT NOT NULL DEFAULT 0,
  count_prn_plusz1 INT NOT NULL DEFAULT 0,
  count_prn_plusz2 INT NOT NULL DEFAULT 0,
  count_prn_sargacsekk INT NOT NULL DEFAULT 0,
  count_prn_csopszlazva INT NOT NULL DEFAULT 0,
  count_prn_jovairtak INT NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY cities_for_invoices_period (year, month, billing_cycle),
  KEY cities_for_invoices_city (city_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- ---------------------------------------------------------------------------
-- Banking
-- ---------------------------------------------------------------------------

-- Imported payment records (bank statements, direct-debit answers, postal
-- cheques, card payments). hash is the MD5 of the raw record: a record whose
-- hash exists is not imported again, but a line repeated inside one file is
-- stored twice (the second as "already_payed"), so the index is not unique.
CREATE TABLE bank_deposits (
  id INT NOT NULL AUTO_INCREMENT,
  stm_record_id VARCHAR(50) NOT NULL DEFAULT '',
  bank_id INT NOT NULL DEFAULT 0,
  bank VARCHAR(30) NOT NULL DEFAULT '',
  csvrecord TEXT NULL,
  filename VARCHAR(255) NOT NULL DEFAULT '',
  hash CHAR(32) NOT NULL DEFAULT '',
  created DATETIME NULL DEFAULT CURRENT_TIMESTAMP,
  amount DECIMAL(14,2) NOT NULL DEFAULT 0,
  deposit_date DATE NULL DEFAULT NULL,
  sub_id INT NULL DEFAULT 0,
  status VARCHAR(30) NOT NULL DEFAULT 'new',
  creator VARCHAR(30) NOT NULL DEFAULT '',
  comment VARCHAR(255) NULL DEFAULT NULL,
  biz VARCHAR(20) NULL DEFAULT NULL,
  invoice_id INT NULL DEFAULT NULL,
  invoice_insert_date DATE NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY bank_deposits_hash (hash),
  KEY bank_deposits_stm_record (stm_record_id),
  KEY bank_deposits_status (status, deposit_date),
  KEY bank_deposits_date (deposit_date),
  KEY bank_deposits_sub (sub_id),
  KEY bank_deposits_invoice (invoice_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- ---------------------------------------------------------------------------
-- Debt recovery
-- ---------------------------------------------------------------------------

-- Debt recovery cases: snapshot of the debtor at opening, the amounts
-- claimed, the device to be returned, the status and the collection
-- agency's own data.
CREATE TABLE recuperations (
  id INT NOT NULL AUTO_INCREMENT,
  sub_id INT NOT NULL DEFAULT 0,
  datum DATE NULL DEFAULT NULL,
  name VARCHAR(100) NOT NULL DEFAULT '',
  irsz VARCHAR(10) NOT NULL DEFAULT '',
  city VARCHAR(40) NOT NULL DEFAULT '',
  address VARCHAR(120) NOT NULL DEFAULT '',
  tel VARCHAR(100) NOT NULL DEFAULT '',
  egyenleg DECIMAL(14,2) NOT NULL DEFAULT 0,
  status VARCHAR(30) NOT NULL DEFAULT 'uj',
  akcios_kedvezmeny DECIMAL(14,2) NOT NULL DEFAULT 0,
  eszkoz_tipusa VARCHAR(100) NOT NULL DEFAULT '',
  eszkoz_azonositoja VARCHAR(100) NOT NULL DEFAULT '',
  eszkoz_tartozeka VARCHAR(100) NOT NULL DEFAULT '',
  eszkoz_ara DECIMAL(14,2) NOT NULL DEFAULT 0,
  kamat DECIMAL(14,2) NOT NULL DEFAULT 0,
  kezelesi_ktg DECIMAL(14,2) NOT NULL DEFAULT 0,
  toke DECIMAL(14,2) NOT NULL DEFAULT 0,
  behajtandoFT DECIMAL(14,2) NOT NULL DEFAULT 0,
  behajtott_ft DECIMAL(14,2) NOT NULL DEFAULT 0,
  megjegyzes VARCHAR(500) NULL DEFAULT '',
  deleted TINYINT NOT NULL DEFAULT 0,
  kulso_id VARCHAR(50) NOT NULL DEFAULT '',
  ext_status VARCHAR(100) NULL DEFAULT NULL,
  ext_details VARCHAR(500) NULL DEFAULT NULL,
  ext_modified DATETIME NULL DEFAULT NULL,
  tmp VARCHAR(30) NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY recuperations_sub (sub_id, datum),
  KEY recuperations_status (status)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- ---------------------------------------------------------------------------
-- Loyalty campaigns
-- ---------------------------------------------------------------------------

-- One row per subscriber and campaign (campaign_id "YYYY-MM"): a snapshot of
-- the subscriber and the expiring promotional package, export marks and the
-- processing state (0 open, 1 processed, 2 set processed by hand).
CREATE TABLE campaigns (
  id INT NOT NULL AUTO_INCREMENT,
  campaign_id VARCHAR(20) NOT NULL DEFAULT '',
  sub_id INT NOT NULL DEFAULT 0,
  sub_name VARCHAR(100) NOT NULL DEFAULT '',
  city_irsz VARCHAR(10) NOT NULL DEFAULT '',
  city_name VARCHAR(40) NOT NULL DEFAULT '',
  street_name VARCHAR(60) NOT NULL DEFAULT '',
  sub_hsz VARCHAR(50) NOT NULL DEFAULT '',
  sub_hsz_num VARCHAR(10) NOT NULL DEFAULT '',
  sub_tel VARCHAR(500) NOT NULL DEFAULT '',
  sub_email VARCHAR(100) NOT NULL DEFAULT '',
  akcio_name VARCHAR(150) NOT NULL DEFAULT '',
  kezdete DATE NULL DEFAULT NULL,
  lej DATE NULL DEFAULT NULL,
  meglevo_csomag_neve VARCHAR(1000) NOT NULL DEFAULT '',
  sub_tipus VARCHAR(30) NOT NULL DEFAULT '',
  korlevel_tipus VARCHAR(30) NOT NULL DEFAULT '',
  created DATETIME NULL DEFAULT CURRENT_TIMESTAMP,
  to_export_csv TINYINT NOT NULL DEFAULT 0,
  exported_to_csv INT NOT NULL DEFAULT 0,
  exported_to_csv_datetime DATETIME NULL DEFAULT NULL,
  processed TINYINT NOT NULL DEFAULT 0,
  processed_datetime DATETIME NULL DEFAULT NULL,
  processed_user VARCHAR(30) NULL DEFAULT NULL,
  locked TINYINT NOT NULL DEFAULT 0,
  locked_user VARCHAR(30) NULL DEFAULT NULL,
  document_type_id INT NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY campaigns_sub (sub_id, processed),
  KEY campaigns_campaign (campaign_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Per-item descriptions of a campaign, passed on to the letter printing.
CREATE TABLE campaign_descr (
  id INT NOT NULL AUTO_INCREMENT,
  campaign_id VARCHAR(20) NOT NULL DEFAULT '',
  product_id INT NOT NULL DEFAULT 0,
  document_type_id INT NOT NULL DEFAULT 0,
  descr TEXT NULL,
  PRIMARY KEY (id),
  KEY campaign_descr_campaign (campaign_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Working table of the campaign collection: one row per subscriber with an
-- expiring promotional package, listaba 1 while it is still to be offered
-- (the collection recreates it as a temporary table of its session).
CREATE TABLE tmp_kampany (
  id INT NOT NULL AUTO_INCREMENT,
  listaba TINYINT NOT NULL DEFAULT 1,
  sub_id INT NOT NULL DEFAULT 0,
  provlocation_id INT NOT NULL DEFAULT 0,
  rate_id INT NOT NULL DEFAULT 0,
  product_id INT NOT NULL DEFAULT 0,
  akcio_name VARCHAR(150) NOT NULL DEFAULT '',
  kezdete DATE NULL DEFAULT NULL,
  lej DATE NULL DEFAULT NULL,
  huseg_lej DATE NULL DEFAULT NULL,
  sub_name VARCHAR(100) NOT NULL DEFAULT '',
  city_irsz VARCHAR(10) NOT NULL DEFAULT '',
  city_name VARCHAR(40) NOT NULL DEFAULT '',
  street_name VARCHAR(60) NOT NULL DEFAULT '',
  sub_hsz VARCHAR(50) NOT NULL DEFAULT '',
  sub_email VARCHAR(100) NOT NULL DEFAULT '',
  sub_tipus VARCHAR(30) NOT NULL DEFAULT '',
  korlevel_tipus VARCHAR(30) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY tmp_kampany_sub (sub_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- ---------------------------------------------------------------------------
-- Fault reports and work orders
-- ---------------------------------------------------------------------------

-- Fault reports: open while elhar (repair date) is NULL. Times are "hh:mm"
-- texts; jogos "I"/"N" tells whether the complaint was justified.
CREATE TABLE events (
  id INT NOT NULL AUTO_INCREMENT,
  sub_id INT NOT NULL DEFAULT 0,
  provlocation_id INT NOT NULL DEFAULT 0,
  product_id INT NOT NULL DEFAULT 0,
  DATUM DATE NULL DEFAULT NULL,
  ORA VARCHAR(8) NOT NULL DEFAULT '',
  PANASZ VARCHAR(60) NOT NULL DEFAULT '',
  PANASZKAT VARCHAR(40) NOT NULL DEFAULT '',
  JOGOS CHAR(1) NOT NULL DEFAULT '',
  C1 VARCHAR(40) NOT NULL DEFAULT '',
  C2 VARCHAR(40) NOT NULL DEFAULT '',
  C3 VARCHAR(40) NOT NULL DEFAULT '',
  C4 VARCHAR(100) NOT NULL DEFAULT '',
  C5 VARCHAR(100) NOT NULL DEFAULT '',
  C6 VARCHAR(100) NOT NULL DEFAULT '',
  C7 VARCHAR(20) NOT NULL DEFAULT '',
  HIBALEIR VARCHAR(255) NOT NULL DEFAULT '',
  OTHON VARCHAR(40) NOT NULL DEFAULT '',
  FELV VARCHAR(40) NOT NULL DEFAULT '',
  ERTDAT DATE NULL DEFAULT NULL,
  ERTORA VARCHAR(8) NOT NULL DEFAULT '',
  KISZAL DATE NULL DEFAULT NULL,
  KISZALORA VARCHAR(8) NOT NULL DEFAULT '',
  SZERELO VARCHAR(40) NOT NULL DEFAULT '',
  ELHAR DATE NULL DEFAULT NULL,
  ELHARORA VARCHAR(8) NOT NULL DEFAULT '',
  ELHARLEIR TEXT NULL,
  PRIMARY KEY (id),
  KEY events_sub (sub_id),
  KEY events_open (ELHAR),
  KEY events_datum (DATUM)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- What the desk's filters search by, kept per subscriber by the triggers of
-- routines.sql in the same statement as the change: egyenleg is the balance
-- F_Egyenleg returns (kelvos-admin check-balances compares and repairs it);
-- dijtetel_nelkul is the first day the subscriber may be without any fee item
-- in force (the day of the last computation when it had none, else the day
-- after the latest expiry of its items in force); aktiv copies subs.aktiv so
-- that the filter "Díjtétel nélküliek" reads a status and a date from one
-- index. kelvos-admin refresh-desk recomputes dijtetel_nelkul daily.
CREATE TABLE subs_desk_state (
  id INT NOT NULL AUTO_INCREMENT,
  sub_id INT NOT NULL,
  aktiv CHAR(1) NOT NULL DEFAULT '',
  egyenleg DECIMAL(30,7) NOT NULL DEFAULT 0,
  dijtetel_nelkul DATE NULL DEFAULT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY subs_desk_state_sub (sub_id),
  KEY subs_desk_state_egyenleg (egyenleg, sub_id),
  KEY subs_desk_state_dijtetel (aktiv, dijtetel_nelkul, sub_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The service locations without a subscriber (none given, or the subscriber
-- is gone), kept by the same triggers: the desk's filter "Szolg hely szerint"
-- lists them first without reading every location.
CREATE TABLE desk_orphan_locations (
  id INT NOT NULL AUTO_INCREMENT,
  provlocation_id INT NOT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY desk_orphan_locations_location (provlocation_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- The three-character pieces of every subscriber's name, for the desk's name
-- box, kept by the triggers of routines.sql. A piece is the collation weight
-- of each of its three characters in turn, the way LIKE compares a name with
-- the typed text character by character, so every name that contains the
-- text holds every piece of the text. Each row carries the name, so that the
-- desk reads the subscribers holding a piece in name order from the index and
-- tests LIKE there, stopping at the rows its limit can reach.
CREATE TABLE subs_name_grams (
  id INT NOT NULL AUTO_INCREMENT,
  gram VARBINARY(48) NOT NULL,
  sub_id INT NOT NULL,
  name VARCHAR(40) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  UNIQUE KEY subs_name_grams_gram (gram, sub_id),
  KEY subs_name_grams_name (gram, name, sub_id),
  KEY subs_name_grams_sub (sub_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- @database netphone

-- Command records sent to the telephone provider: filename is the 7-digit
-- transaction number, file_content the tab-separated record.
CREATE TABLE sgnf (
  id INT NOT NULL AUTO_INCREMENT,
  datum DATETIME NULL DEFAULT NULL,
  filename VARCHAR(7) NOT NULL DEFAULT '',
  file_content TEXT NULL,
  PRIMARY KEY (id),
  KEY sgnf_filename (filename)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Log of the commands; its auto-increment id is the transaction number.
CREATE TABLE sgnf_log (
  id INT NOT NULL AUTO_INCREMENT,
  `date` DATETIME NULL DEFAULT NULL,
  msg TEXT NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Numbers blocked by the provider for reaching their limit ("36" + number).
CREATE TABLE hotlimit (
  id INT NOT NULL AUTO_INCREMENT,
  phone_num VARCHAR(15) NOT NULL DEFAULT '',
  created DATETIME NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  KEY hotlimit_phone (phone_num)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Files from the provider; file_type 5 holds call detail records as
-- semicolon-separated lines.
CREATE TABLE nfsg (
  id INT NOT NULL AUTO_INCREMENT,
  datum DATETIME NULL DEFAULT NULL,
  file_type INT NOT NULL DEFAULT 0,
  filename VARCHAR(255) NOT NULL DEFAULT '',
  file_content LONGTEXT NULL,
  PRIMARY KEY (id),
  KEY nfsg_type_datum (file_type, datum)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Call records: durration in seconds, amount and fixed_amount net, period_id
-- "O" off-peak.
CREATE TABLE cdr_datas (
  id INT NOT NULL AUTO_INCREMENT,
  caller VARCHAR(20) NOT NULL DEFAULT '',
  called VARCHAR(30) NOT NULL DEFAULT '',
  `date` DATE NULL DEFAULT NULL,
  `time` TIME NULL DEFAULT NULL,
  call_type VARCHAR(30) NOT NULL DEFAULT '',
  durration INT NOT NULL DEFAULT 0,
  amount DECIMAL(15,4) NOT NULL DEFAULT 0,
  fixed_amount DECIMAL(15,4) NOT NULL DEFAULT 0,
  currency VARCHAR(5) NOT NULL DEFAULT 'HUF',
  period_id VARCHAR(2) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY cdr_datas_caller_date (caller, `date`, `time`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Limit traffic per number ("36" + number), net forints.
CREATE TABLE lm_data (
  id INT NOT NULL AUTO_INCREMENT,
  phone_num VARCHAR(15) NOT NULL DEFAULT '',
  osszeg DECIMAL(15,4) NOT NULL DEFAULT 0,
  datum DATETIME NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY lm_data_phone (phone_num)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- @database ticketing

-- Telephone numbers and e-mail addresses of subscribers known to the help
-- desk (customer_id = subs.id; phone in international form).
CREATE TABLE phonebooks (
  id INT NOT NULL AUTO_INCREMENT,
  customer_id INT NOT NULL DEFAULT 0,
  phone VARCHAR(20) NOT NULL DEFAULT '',
  email VARCHAR(100) NOT NULL DEFAULT '',
  Name VARCHAR(100) NOT NULL DEFAULT '',
  `date` DATETIME NULL DEFAULT NULL,
  lastcall DATETIME NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY phonebooks_customer (customer_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Help-desk tickets and work orders of the web site.
CREATE TABLE tickets (
  id INT NOT NULL AUTO_INCREMENT,
  name VARCHAR(255) NOT NULL DEFAULT '',
  customer_id INT NOT NULL DEFAULT 0,
  provlocation_id INT NOT NULL DEFAULT 0,
  owner_id INT NOT NULL DEFAULT 0,
  opener_id INT NOT NULL DEFAULT 0,
  queue_id INT NOT NULL DEFAULT 0,
  ticket_state_id INT NOT NULL DEFAULT 0,
  eventsource_id INT NOT NULL DEFAULT 0,
  template_id INT NOT NULL DEFAULT 0,
  story TEXT NULL,
  create_time DATETIME NULL DEFAULT CURRENT_TIMESTAMP,
  close_time DATETIME NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY tickets_customer (customer_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Services attached to a ticket.
CREATE TABLE tickets_services (
  id INT NOT NULL AUTO_INCREMENT,
  ticket_id INT NOT NULL DEFAULT 0,
  service_id INT NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY tickets_services_ticket (ticket_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Service names of tickets.
CREATE TABLE services (
  id INT NOT NULL AUTO_INCREMENT,
  name VARCHAR(100) NOT NULL DEFAULT '',
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Ticket state names.
CREATE TABLE ticket_states (
  id INT NOT NULL AUTO_INCREMENT,
  name VARCHAR(100) NOT NULL DEFAULT '',
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Queues (teams) tickets are assigned to.
CREATE TABLE queues (
  id INT NOT NULL AUTO_INCREMENT,
  name VARCHAR(100) NOT NULL DEFAULT '',
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Help-desk staff: ticket owners and openers, and the web site's form login.
CREATE TABLE users (
  id INT NOT NULL AUTO_INCREMENT,
  name VARCHAR(100) NOT NULL DEFAULT '',
  email VARCHAR(100) NOT NULL DEFAULT '',
  password VARCHAR(255) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY users_email (email)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- @database external

-- Export rows for the industry reporting system: one row per exported item
-- of a kind, with up to seven free columns.
CREATE TABLE eco_exports (
  id INT NOT NULL AUTO_INCREMENT,
  `type` VARCHAR(30) NOT NULL DEFAULT '',
  ext_id INT NOT NULL DEFAULT 0,
  col1 VARCHAR(255) NOT NULL DEFAULT '',
  col2 VARCHAR(255) NOT NULL DEFAULT '',
  col3 VARCHAR(255) NOT NULL DEFAULT '',
  col4 VARCHAR(255) NOT NULL DEFAULT '',
  col5 VARCHAR(255) NOT NULL DEFAULT '',
  col6 VARCHAR(255) NOT NULL DEFAULT '',
  col7 VARCHAR(255) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  KEY eco_exports_type (`type`, ext_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Monthly package counts per settlement for the channel reports.
CREATE TABLE to_reports (
  id INT NOT NULL AUTO_INCREMENT,
  eco_xml_csomag_ev VARCHAR(4) NOT NULL DEFAULT '',
  eco_xml_csomag_honap VARCHAR(2) NOT NULL DEFAULT '',
  eco_xml_csomag_city_id INT NOT NULL DEFAULT 0,
  eco_xml_csomag_city_eco_id INT NOT NULL DEFAULT 0,
  eco_xml_csomag_varos VARCHAR(40) NOT NULL DEFAULT '',
  eco_xml_csomag_name VARCHAR(150) NOT NULL DEFAULT '',
  eco_xml_csomag_itj VARCHAR(20) NOT NULL DEFAULT '',
  eco_xml_csomag_ar DECIMAL(15,4) NOT NULL DEFAULT 0,
  eco_xml_csomag_db INT NOT NULL DEFAULT 0,
  eco_xml_csomag_lakossagi_db INT NOT NULL DEFAULT 0,
  eco_xml_csomag_kozulet_db INT NOT NULL DEFAULT 0,
  channels_package_id INT NULL DEFAULT NULL,
  datum DATE NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY to_reports_period (eco_xml_csomag_ev, eco_xml_csomag_honap),
  KEY to_reports_package (channels_package_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Channel packages (products.channels_package_id points here).
CREATE TABLE packages (
  id INT NOT NULL AUTO_INCREMENT,
  name VARCHAR(150) NOT NULL DEFAULT '',
  code VARCHAR(50) NOT NULL DEFAULT '',
  digital TINYINT NOT NULL DEFAULT 0,
  active TINYINT NOT NULL DEFAULT 1,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Television programmes (channels).
CREATE TABLE programs (
  id INT NOT NULL AUTO_INCREMENT,
  name VARCHAR(150) NOT NULL DEFAULT '',
  short_name VARCHAR(50) NOT NULL DEFAULT '',
  broadcaster VARCHAR(150) NOT NULL DEFAULT '',
  active TINYINT NOT NULL DEFAULT 1,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Which programme is carried in which package at which head-end station,
-- and since when (end_date NULL while carried).
CREATE TABLE pp_announces (
  id INT NOT NULL AUTO_INCREMENT,
  package_id INT NOT NULL DEFAULT 0,
  program_id INT NOT NULL DEFAULT 0,
  headstation_id INT NOT NULL DEFAULT 0,
  position INT NOT NULL DEFAULT 0,
  start_date DATE NULL DEFAULT NULL,
  end_date DATE NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY pp_announces_package (package_id),
  KEY pp_announces_program (program_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;

-- Head-end stations (cities.headstation_id points here).
CREATE TABLE headstations (
  id INT NOT NULL AUTO_INCREMENT,
  name VARCHAR(100) NOT NULL DEFAULT '',
  city VARCHAR(40) NOT NULL DEFAULT '',
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
