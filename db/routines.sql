-- Kelvos server-side functions and procedures of the main database.
--
-- The program calls these from its statements. The functions only read data
-- and are declared READS SQL DATA, as binary logging demands of functions;
-- the one procedure writes subs.ft_status.
--
-- Shared rules:
--   * A fee item (rates) is in force on a day while kezdete <= day <= lej.
--     An item without a start or an expiry date is never in force.
--   * A ledger row (invoices) with storno = 'F' is voided and counts nowhere.
--   * The balance of a subscriber covers the current year only: the opening
--     balance subs.nyitoft (what the year-end run carried over) plus the live
--     payments ('B' rows, sum of ft) minus the live invoice lines ('S' rows,
--     sum of db * ft) of the current ledger invoices. Rows of earlier years
--     (invoices_archive) and the year-end closing rows ('Z') are already
--     contained in the opening balance and are not counted again.

-- @database main

DELIMITER $$

-- Balance of a subscriber: positive overpayment, negative debt, 0 for an
-- unknown subscriber. The same figure the desk's account page, the payment
-- receipt and the debt recovery import show.
CREATE FUNCTION F_Egyenleg(p_sub_id INT)
RETURNS DECIMAL(20,4)
NOT DETERMINISTIC
READS SQL DATA
SQL SECURITY INVOKER
BEGIN
  DECLARE v_nyito DECIMAL(20,4);
  DECLARE v_befizetes DECIMAL(20,4);
  DECLARE v_szamla DECIMAL(20,4);

  SET v_nyito = IFNULL((SELECT s.nyitoft FROM subs AS s WHERE s.id = p_sub_id), 0);
  SET v_befizetes = IFNULL((SELECT SUM(i.ft) FROM invoices AS i
                            WHERE i.sub_id = p_sub_id AND i.jel = 'B' AND i.storno <> 'F'), 0);
  SET v_szamla = IFNULL((SELECT SUM(i.db * i.ft) FROM invoices AS i
                         WHERE i.sub_id = p_sub_id AND i.jel = 'S' AND i.storno <> 'F'), 0);
  RETURN v_nyito + v_befizetes - v_szamla;
END$$

-- Regrades every subscriber's ft_status from the balance above, rounded to
-- whole forints: "tulfizet" (overpaid), "nem tartozik" (owes nothing) or
-- "tartozik" (in debt). One pass over the ledger, so that it stays usable
-- with a hundred thousand subscribers.
CREATE PROCEDURE P_ft_status()
MODIFIES SQL DATA
SQL SECURITY INVOKER
BEGIN
  UPDATE subs AS s
  LEFT JOIN (SELECT i.sub_id,
                    SUM(CASE WHEN i.jel = 'B' THEN i.ft ELSE -(i.db * i.ft) END) AS mozgas
             FROM invoices AS i
             WHERE i.jel IN ('B', 'S') AND i.storno <> 'F'
             GROUP BY i.sub_id) AS m ON m.sub_id = s.id
  SET s.ft_status = CASE
        WHEN ROUND(s.nyitoft + IFNULL(m.mozgas, 0)) > 0 THEN 'tulfizet'
        WHEN ROUND(s.nyitoft + IFNULL(m.mozgas, 0)) = 0 THEN 'nem tartozik'
        ELSE 'tartozik'
      END;
END$$

-- Number of the subscriber's fee items in force today, over all the
-- subscriber's service locations.
CREATE FUNCTION F_hany_aktiv_dijtetele_van_subnak(p_sub_id INT)
RETURNS INT
NOT DETERMINISTIC
READS SQL DATA
SQL SECURITY INVOKER
BEGIN
  RETURN (SELECT COUNT(*)
          FROM provlocations AS pl
          JOIN rates AS r ON r.provlocation_id = pl.id
          WHERE pl.sub_id = p_sub_id
            AND r.kezdete <= CURDATE() AND r.lej >= CURDATE());
END$$

-- Number of the fee items in force today at one service location.
CREATE FUNCTION F_hany_aktiv_dijtetele_van_provnak(p_provlocation_id INT)
RETURNS INT
NOT DETERMINISTIC
READS SQL DATA
SQL SECURITY INVOKER
BEGIN
  RETURN (SELECT COUNT(*)
          FROM rates AS r
          WHERE r.provlocation_id = p_provlocation_id
            AND r.kezdete <= CURDATE() AND r.lej >= CURDATE());
END$$

-- Discount tier of a promotional package at a location: how many different
-- component products of the package's recipe (akcios) the location has in
-- force today. 0 gives no discount, 1 the single discount (akcios_kedv),
-- 2 the two-service discount (duo_kedv), 3 or more the three-service one
-- (trio_kedv).
CREATE FUNCTION F_akcios_csomagok(p_provlocation_id INT, p_package_id INT)
RETURNS INT
NOT DETERMINISTIC
READS SQL DATA
SQL SECURITY INVOKER
BEGIN
  RETURN (SELECT COUNT(DISTINCT r.product_id)
          FROM rates AS r
          JOIN akcios AS a ON a.cikk = r.product_id AND a.focikk = p_package_id
          WHERE r.provlocation_id = p_provlocation_id
            AND r.kezdete <= CURDATE() AND r.lej >= CURDATE());
END$$

-- Monthly amount of a promotional package (product group 8) at a location:
-- what the location's component items of the package cost a month as they
-- are invoiced, that is for each component item in force its quantity times
-- its price (the item's individual price, or the product's price when that
-- is 0), plus the discount line each such item gets at the package's current
-- tier. 0 when the location has none of the components.
CREATE FUNCTION F_akcio_kalk2(p_provlocation_id INT, p_package_id INT)
RETURNS DECIMAL(20,4)
NOT DETERMINISTIC
READS SQL DATA
SQL SECURITY INVOKER
BEGIN
  DECLARE v_tier INT;
  DECLARE v_dij DECIMAL(20,4);
  DECLARE v_kedvezmeny DECIMAL(20,4);

  SET v_tier = F_akcios_csomagok(p_provlocation_id, p_package_id);

  SET v_dij = IFNULL((SELECT SUM(r.db * IF(r.eft <> 0, r.eft, p.Ft))
                      FROM rates AS r
                      JOIN products AS p ON p.Id = r.product_id
                      WHERE r.provlocation_id = p_provlocation_id
                        AND r.kezdete <= CURDATE() AND r.lej >= CURDATE()
                        AND r.product_id IN (SELECT a.cikk FROM akcios AS a
                                             WHERE a.focikk = p_package_id)), 0);

  SET v_kedvezmeny = IFNULL((SELECT SUM(CASE
                                          WHEN v_tier = 0 THEN 0
                                          WHEN v_tier = 1 THEN a.akcios_kedv
                                          WHEN v_tier = 2 THEN a.duo_kedv
                                          ELSE a.trio_kedv
                                        END)
                             FROM rates AS r
                             JOIN akcios AS a ON a.cikk = r.product_id AND a.focikk = p_package_id
                             WHERE r.provlocation_id = p_provlocation_id
                               AND r.kezdete <= CURDATE() AND r.lej >= CURDATE()), 0);

  RETURN v_dij + v_kedvezmeny;
END$$

-- Promotional discounts a subscriber has received, to be repaid when the
-- loyalty contract is broken: the sum (db * ft, a negative amount) of the
-- subscriber's live discount lines (negative unit price; not telephone
-- traffic, product 11, and not lines of the old "SZJ" codes) dated within
-- the validity of any of the subscriber's promotional package items (product
-- group 8), in this year's ledger and in the archive. A line dated within
-- two such items counts twice, as the debt recovery's discount list shows
-- it.
CREATE FUNCTION F_akcio_igenybevett_kedvezmeny(p_sub_id INT)
RETURNS DECIMAL(20,4)
NOT DETERMINISTIC
READS SQL DATA
SQL SECURITY INVOKER
BEGIN
  DECLARE v_archiv DECIMAL(20,4);
  DECLARE v_idei DECIMAL(20,4);

  SET v_archiv = IFNULL((SELECT SUM(iv.db * iv.ft)
                         FROM rates AS r
                         JOIN products AS p ON p.Id = r.product_id
                         JOIN invoices_archive AS iv ON iv.sub_id = r.sub_id
                         WHERE r.sub_id = p_sub_id AND p.Csoport = 8
                           AND iv.jel = 'S' AND iv.storno <> 'F' AND iv.ft < 0
                           AND iv.product_id <> 11 AND iv.itj NOT LIKE 'SZJ%'
                           AND iv.datum BETWEEN r.kezdete AND r.lej), 0);

  SET v_idei = IFNULL((SELECT SUM(iv.db * iv.ft)
                       FROM rates AS r
                       JOIN products AS p ON p.Id = r.product_id
                       JOIN invoices AS iv ON iv.sub_id = r.sub_id
                       WHERE r.sub_id = p_sub_id AND p.Csoport = 8
                         AND iv.jel = 'S' AND iv.storno <> 'F' AND iv.ft < 0
                         AND iv.product_id <> 11 AND iv.itj NOT LIKE 'SZJ%'
                         AND iv.datum BETWEEN r.kezdete AND r.lej), 0);

  RETURN v_archiv + v_idei;
END$$

DELIMITER ;

-- ---------------------------------------------------------------------------
-- The desk's maintained values (tables subs_desk_state, desk_orphan_locations,
-- subs_name_grams)
--
-- Every change of the ledger (invoices), of a subscriber's opening balance or
-- status (subs), of a fee item (rates) or of a location's subscriber
-- (provlocations) updates the subscriber's row in the same statement, so
-- that the desk's filters "Egyenlegek" and "Díjtétel nélküliek" read an index
-- instead of summing the ledger of every subscriber. A bulk loader may set
-- @kelvos_bulk_load = 1 in its session to skip the triggers; it must then
-- recompute the table (kelvos-admin refresh-desk and check-balances --repair,
-- as the demo loader does when it ends).
-- ---------------------------------------------------------------------------

DELIMITER $$

-- What one ledger row adds to its subscriber's balance (see F_Egyenleg).
CREATE FUNCTION F_egyenleg_tetel(p_jel CHAR(1), p_storno CHAR(1), p_db DECIMAL(12,3), p_ft DECIMAL(15,4))
RETURNS DECIMAL(30,7)
DETERMINISTIC
NO SQL
SQL SECURITY INVOKER
BEGIN
  RETURN CASE
           WHEN p_storno = 'F' THEN 0
           WHEN p_jel = 'B' THEN p_ft
           WHEN p_jel = 'S' THEN -(p_db * p_ft)
           ELSE 0
         END;
END$$

-- The first day the subscriber may have no fee item in force: today when it
-- has none now, else the day after the latest expiry of its items in force
-- (until then the item that expires last keeps it covered).
CREATE FUNCTION F_dijtetel_nelkul(p_sub_id INT)
RETURNS DATE
NOT DETERMINISTIC
READS SQL DATA
SQL SECURITY INVOKER
BEGIN
  DECLARE v_ig DATE;
  SET v_ig = (SELECT MAX(r.lej)
              FROM provlocations AS pl
              JOIN rates AS r ON r.provlocation_id = pl.id
              WHERE pl.sub_id = p_sub_id
                AND r.kezdete <= CURDATE() AND r.lej >= CURDATE());
  RETURN IF(v_ig IS NULL, CURDATE(), v_ig + INTERVAL 1 DAY);
END$$

-- Recomputes one subscriber's row from the ledger and the fee items (or
-- removes it when the subscriber is gone).
CREATE PROCEDURE P_desk_state_sub(p_sub_id INT)
MODIFIES SQL DATA
SQL SECURITY INVOKER
BEGIN
  IF EXISTS (SELECT 1 FROM subs WHERE id = p_sub_id) THEN
    INSERT INTO subs_desk_state (sub_id, aktiv, egyenleg, dijtetel_nelkul)
    SELECT s.id, s.aktiv,
           s.nyitoft + IFNULL((SELECT SUM(F_egyenleg_tetel(i.jel, i.storno, i.db, i.ft))
                               FROM invoices AS i WHERE i.sub_id = s.id AND i.jel IN ('B', 'S')), 0),
           F_dijtetel_nelkul(s.id)
    FROM subs AS s WHERE s.id = p_sub_id
    ON DUPLICATE KEY UPDATE aktiv = VALUES(aktiv), egyenleg = VALUES(egyenleg),
                            dijtetel_nelkul = VALUES(dijtetel_nelkul);
  ELSE
    DELETE FROM subs_desk_state WHERE sub_id = p_sub_id;
  END IF;
END$$

-- The fee-item state of the subscriber a location belongs to.
CREATE PROCEDURE P_desk_state_location(p_provlocation_id INT)
MODIFIES SQL DATA
SQL SECURITY INVOKER
BEGIN
  UPDATE subs_desk_state AS d
  JOIN provlocations AS pl ON pl.sub_id = d.sub_id
  SET d.dijtetel_nelkul = F_dijtetel_nelkul(d.sub_id)
  WHERE pl.id = p_provlocation_id;
END$$

CREATE TRIGGER invoices_desk_state_insert AFTER INSERT ON invoices FOR EACH ROW
BEGIN
  IF @kelvos_bulk_load IS NULL THEN
    UPDATE subs_desk_state
    SET egyenleg = egyenleg + F_egyenleg_tetel(NEW.jel, NEW.storno, NEW.db, NEW.ft)
    WHERE sub_id = NEW.sub_id;
  END IF;
END$$

CREATE TRIGGER invoices_desk_state_update AFTER UPDATE ON invoices FOR EACH ROW
BEGIN
  IF @kelvos_bulk_load IS NULL THEN
    UPDATE subs_desk_state
    SET egyenleg = egyenleg - F_egyenleg_tetel(OLD.jel, OLD.storno, OLD.db, OLD.ft)
    WHERE sub_id = OLD.sub_id;
    UPDATE subs_desk_state
    SET egyenleg = egyenleg + F_egyenleg_tetel(NEW.jel, NEW.storno, NEW.db, NEW.ft)
    WHERE sub_id = NEW.sub_id;
  END IF;
END$$

CREATE TRIGGER invoices_desk_state_delete AFTER DELETE ON invoices FOR EACH ROW
BEGIN
  IF @kelvos_bulk_load IS NULL THEN
    UPDATE subs_desk_state
    SET egyenleg = egyenleg - F_egyenleg_tetel(OLD.jel, OLD.storno, OLD.db, OLD.ft)
    WHERE sub_id = OLD.sub_id;
  END IF;
END$$

-- The locations of a subscriber id: no longer without a subscriber when it
-- exists, listed as such when it does not.
CREATE PROCEDURE P_desk_orphans_of(p_sub_id INT)
MODIFIES SQL DATA
SQL SECURITY INVOKER
BEGIN
  IF EXISTS (SELECT 1 FROM subs WHERE id = p_sub_id) THEN
    DELETE o FROM desk_orphan_locations AS o
    JOIN provlocations AS pl ON pl.id = o.provlocation_id
    WHERE pl.sub_id = p_sub_id;
  ELSE
    INSERT IGNORE INTO desk_orphan_locations (provlocation_id)
    SELECT pl.id FROM provlocations AS pl WHERE pl.sub_id = p_sub_id;
  END IF;
END$$

-- One location: listed while its subscriber does not exist.
CREATE PROCEDURE P_desk_orphan_location(p_provlocation_id INT, p_sub_id INT)
MODIFIES SQL DATA
SQL SECURITY INVOKER
BEGIN
  IF EXISTS (SELECT 1 FROM subs WHERE id = p_sub_id) THEN
    DELETE FROM desk_orphan_locations WHERE provlocation_id = p_provlocation_id;
  ELSE
    INSERT IGNORE INTO desk_orphan_locations (provlocation_id) VALUES (p_provlocation_id);
  END IF;
END$$

-- A name's pieces for the desk's name box (table subs_name_grams).
CREATE PROCEDURE P_name_grams(p_sub_id INT, p_name VARCHAR(40) CHARACTER SET utf8mb4 COLLATE utf8mb4_hungarian_ci)
MODIFIES SQL DATA
SQL SECURITY INVOKER
BEGIN
  DECLARE i INT DEFAULT 1;
  DELETE FROM subs_name_grams WHERE sub_id = p_sub_id;
  WHILE i <= CHAR_LENGTH(p_name) - 2 DO
    INSERT IGNORE INTO subs_name_grams (gram, sub_id, name)
    VALUES (CONCAT(WEIGHT_STRING(SUBSTRING(p_name, i, 1) COLLATE utf8mb4_hungarian_ci),
                   WEIGHT_STRING(SUBSTRING(p_name, i + 1, 1) COLLATE utf8mb4_hungarian_ci),
                   WEIGHT_STRING(SUBSTRING(p_name, i + 2, 1) COLLATE utf8mb4_hungarian_ci)),
            p_sub_id, p_name);
    SET i = i + 1;
  END WHILE;
END$$

CREATE TRIGGER subs_desk_state_insert AFTER INSERT ON subs FOR EACH ROW
BEGIN
  IF @kelvos_bulk_load IS NULL THEN
    CALL P_desk_state_sub(NEW.id);
    CALL P_desk_orphans_of(NEW.id);
    CALL P_name_grams(NEW.id, NEW.name);
  END IF;
END$$

CREATE TRIGGER subs_desk_state_update AFTER UPDATE ON subs FOR EACH ROW
BEGIN
  IF @kelvos_bulk_load IS NULL THEN
    IF NEW.id <> OLD.id THEN
      DELETE FROM subs_name_grams WHERE sub_id = OLD.id;
    END IF;
    IF NEW.id <> OLD.id OR BINARY NEW.name <> BINARY OLD.name THEN
      CALL P_name_grams(NEW.id, NEW.name);  -- replaces the pieces of NEW.id
    END IF;
    IF NEW.id <> OLD.id THEN
      CALL P_desk_state_sub(OLD.id);
      CALL P_desk_state_sub(NEW.id);
      CALL P_desk_orphans_of(OLD.id);
      CALL P_desk_orphans_of(NEW.id);
    ELSEIF NEW.nyitoft <> OLD.nyitoft OR BINARY NEW.aktiv <> BINARY OLD.aktiv THEN
      UPDATE subs_desk_state
      SET egyenleg = egyenleg + (NEW.nyitoft - OLD.nyitoft), aktiv = NEW.aktiv
      WHERE sub_id = NEW.id;
    END IF;
  END IF;
END$$

CREATE TRIGGER subs_desk_state_delete AFTER DELETE ON subs FOR EACH ROW
BEGIN
  IF @kelvos_bulk_load IS NULL THEN
    DELETE FROM subs_desk_state WHERE sub_id = OLD.id;
    DELETE FROM subs_name_grams WHERE sub_id = OLD.id;
    CALL P_desk_orphans_of(OLD.id);
  END IF;
END$$

CREATE TRIGGER rates_desk_state_insert AFTER INSERT ON rates FOR EACH ROW
BEGIN
  IF @kelvos_bulk_load IS NULL THEN
    CALL P_desk_state_location(NEW.provlocation_id);
  END IF;
END$$

CREATE TRIGGER rates_desk_state_update AFTER UPDATE ON rates FOR EACH ROW
BEGIN
  IF @kelvos_bulk_load IS NULL
     AND (NEW.provlocation_id <> OLD.provlocation_id OR NOT (NEW.kezdete <=> OLD.kezdete)
          OR NOT (NEW.lej <=> OLD.lej)) THEN
    CALL P_desk_state_location(OLD.provlocation_id);
    CALL P_desk_state_location(NEW.provlocation_id);
  END IF;
END$$

CREATE TRIGGER rates_desk_state_delete AFTER DELETE ON rates FOR EACH ROW
BEGIN
  IF @kelvos_bulk_load IS NULL THEN
    CALL P_desk_state_location(OLD.provlocation_id);
  END IF;
END$$

CREATE TRIGGER provlocations_desk_state_insert AFTER INSERT ON provlocations FOR EACH ROW
BEGIN
  IF @kelvos_bulk_load IS NULL THEN
    CALL P_desk_state_location(NEW.id);
    CALL P_desk_orphan_location(NEW.id, NEW.sub_id);
  END IF;
END$$

CREATE TRIGGER provlocations_desk_state_update AFTER UPDATE ON provlocations FOR EACH ROW
BEGIN
  IF @kelvos_bulk_load IS NULL AND (NEW.sub_id <> OLD.sub_id OR NEW.id <> OLD.id) THEN
    UPDATE subs_desk_state SET dijtetel_nelkul = F_dijtetel_nelkul(sub_id)
    WHERE sub_id IN (OLD.sub_id, NEW.sub_id);
    DELETE FROM desk_orphan_locations WHERE provlocation_id = OLD.id;
    CALL P_desk_orphan_location(NEW.id, NEW.sub_id);
  END IF;
END$$

CREATE TRIGGER provlocations_desk_state_delete AFTER DELETE ON provlocations FOR EACH ROW
BEGIN
  IF @kelvos_bulk_load IS NULL THEN
    UPDATE subs_desk_state SET dijtetel_nelkul = F_dijtetel_nelkul(sub_id) WHERE sub_id = OLD.sub_id;
    DELETE FROM desk_orphan_locations WHERE provlocation_id = OLD.id;
  END IF;
END$$

DELIMITER ;
