-- Tarvio rate database (.dbx).
--
-- Every value reaches the database as a quoted literal ('12', '2.50'), so integer
-- columns must have INTEGER affinity and number columns REAL affinity: only then are
-- such literals stored as numbers, and do comparisons and ORDER BY on them work
-- numerically.
--
-- Ids are never reused (AUTOINCREMENT): a new row can never pick up rows that still
-- point at a deleted one.
--
-- The program deletes a carrier, tariff, zone or country with one DELETE of that row
-- and switches nothing on for the connection; the triggers at the end remove what
-- depends on it, on any plain connection to the file.

PRAGMA foreign_keys = OFF;

CREATE TABLE dbx_spedition (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    name     TEXT NOT NULL DEFAULT '',
    phone    TEXT NOT NULL DEFAULT '',
    fax      TEXT NOT NULL DEFAULT '',
    email    TEXT NOT NULL DEFAULT '',
    internet TEXT NOT NULL DEFAULT '',
    notes    TEXT NOT NULL DEFAULT ''
);

CREATE TABLE dbx_tarif (
    id             INTEGER PRIMARY KEY AUTOINCREMENT,
    spedition_id   INTEGER NOT NULL DEFAULT 0,
    name           TEXT NOT NULL DEFAULT '',
    notes          TEXT NOT NULL DEFAULT '',
    volumengewicht TEXT NOT NULL DEFAULT '',
    -- pricing rules; every default prices as a tariff without them
    pricing          INTEGER NOT NULL DEFAULT 0,
    round_up         REAL NOT NULL DEFAULT 0,
    price_per_weight INTEGER NOT NULL DEFAULT 0,
    max_piece_weight REAL NOT NULL DEFAULT 0,
    max_length       REAL NOT NULL DEFAULT 0,
    max_girth        REAL NOT NULL DEFAULT 0,
    valid_from       TEXT NOT NULL DEFAULT '',
    valid_to         TEXT NOT NULL DEFAULT ''
);

CREATE TABLE dbx_zone (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    tarif_id INTEGER NOT NULL DEFAULT 0,
    name     TEXT NOT NULL DEFAULT '',
    notes    TEXT NOT NULL DEFAULT '',
    laufzeit TEXT NOT NULL DEFAULT '',
    min_price    REAL NOT NULL DEFAULT 0,
    extra_weight REAL NOT NULL DEFAULT 0,
    extra_price  REAL NOT NULL DEFAULT 0
);

CREATE TABLE dbx_preis (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    zone_id INTEGER NOT NULL DEFAULT 0,
    gewicht REAL NOT NULL DEFAULT 0,
    preis   REAL NOT NULL DEFAULT 0
);

CREATE TABLE dbx_country (
    id   INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL DEFAULT ''
);

CREATE TABLE dbx_zone_has_country (
    zone_id    INTEGER NOT NULL,
    country_id INTEGER NOT NULL
);

CREATE TABLE dbx_spedition_has_fee (
    id           INTEGER PRIMARY KEY AUTOINCREMENT,
    spedition_id INTEGER NOT NULL DEFAULT 0,
    name         TEXT NOT NULL DEFAULT '',
    amount       REAL NOT NULL DEFAULT 0,
    unit         INTEGER NOT NULL DEFAULT 0,
    basis        INTEGER NOT NULL DEFAULT 0,
    sort         INTEGER NOT NULL DEFAULT 1,
    charge_per   INTEGER NOT NULL DEFAULT 0,
    min_amount   REAL NOT NULL DEFAULT 0,
    max_amount   REAL NOT NULL DEFAULT 0,
    valid_from   TEXT NOT NULL DEFAULT '',
    valid_to     TEXT NOT NULL DEFAULT ''
);

CREATE TABLE dbx_tarif_has_fee (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,
    tarif_id INTEGER NOT NULL DEFAULT 0,
    name     TEXT NOT NULL DEFAULT '',
    amount   REAL NOT NULL DEFAULT 0,
    unit     INTEGER NOT NULL DEFAULT 0,
    basis    INTEGER NOT NULL DEFAULT 0,
    sort     INTEGER NOT NULL DEFAULT 1,
    charge_per INTEGER NOT NULL DEFAULT 0,
    min_amount REAL NOT NULL DEFAULT 0,
    max_amount REAL NOT NULL DEFAULT 0,
    valid_from TEXT NOT NULL DEFAULT '',
    valid_to   TEXT NOT NULL DEFAULT ''
);

CREATE TABLE dbx_zone_has_fee (
    id      INTEGER PRIMARY KEY AUTOINCREMENT,
    zone_id INTEGER NOT NULL DEFAULT 0,
    name    TEXT NOT NULL DEFAULT '',
    amount  REAL NOT NULL DEFAULT 0,
    unit    INTEGER NOT NULL DEFAULT 0,
    basis   INTEGER NOT NULL DEFAULT 0,
    sort    INTEGER NOT NULL DEFAULT 1,
    charge_per INTEGER NOT NULL DEFAULT 0,
    min_amount REAL NOT NULL DEFAULT 0,
    max_amount REAL NOT NULL DEFAULT 0,
    valid_from TEXT NOT NULL DEFAULT '',
    valid_to   TEXT NOT NULL DEFAULT ''
);

CREATE TABLE dbx_paket (
    id     INTEGER PRIMARY KEY AUTOINCREMENT,
    name   TEXT NOT NULL DEFAULT '',
    length REAL NOT NULL DEFAULT 0,
    width  REAL NOT NULL DEFAULT 0,
    height REAL NOT NULL DEFAULT 0,
    weight REAL NOT NULL DEFAULT 0
);

CREATE TABLE dbx_config (
    unit_currency  TEXT NOT NULL DEFAULT '€',
    unit_weight    TEXT NOT NULL DEFAULT 'kg',
    unit_dimension TEXT NOT NULL DEFAULT 'cm'
);

INSERT INTO dbx_config ( unit_currency, unit_weight, unit_dimension ) VALUES ( '€', 'kg', 'cm' );

-- Every lookup the program sends goes through one of these.
CREATE INDEX idx_preis_zone_gewicht ON dbx_preis ( zone_id, gewicht );
CREATE INDEX idx_zone_has_country_country ON dbx_zone_has_country ( country_id );
CREATE INDEX idx_zone_has_country_zone ON dbx_zone_has_country ( zone_id, country_id );
CREATE INDEX idx_zone_tarif ON dbx_zone ( tarif_id );
CREATE INDEX idx_tarif_spedition ON dbx_tarif ( spedition_id );
CREATE INDEX idx_spedition_has_fee_owner ON dbx_spedition_has_fee ( spedition_id, sort );
CREATE INDEX idx_tarif_has_fee_owner ON dbx_tarif_has_fee ( tarif_id, sort );
CREATE INDEX idx_zone_has_fee_owner ON dbx_zone_has_fee ( zone_id, sort );
CREATE INDEX idx_country_name ON dbx_country ( name );
CREATE INDEX idx_spedition_name ON dbx_spedition ( name );

-- Delete cascade. A carrier takes its tariffs and fees; each tariff deleted that way
-- fires its own trigger and takes its zones and fees; each zone takes its price points,
-- fees and country assignments.
CREATE TRIGGER trg_spedition_delete AFTER DELETE ON dbx_spedition
BEGIN
    DELETE FROM dbx_tarif WHERE spedition_id = OLD.id;
    DELETE FROM dbx_spedition_has_fee WHERE spedition_id = OLD.id;
END;

CREATE TRIGGER trg_tarif_delete AFTER DELETE ON dbx_tarif
BEGIN
    DELETE FROM dbx_zone WHERE tarif_id = OLD.id;
    DELETE FROM dbx_tarif_has_fee WHERE tarif_id = OLD.id;
END;

CREATE TRIGGER trg_zone_delete AFTER DELETE ON dbx_zone
BEGIN
    DELETE FROM dbx_preis WHERE zone_id = OLD.id;
    DELETE FROM dbx_zone_has_fee WHERE zone_id = OLD.id;
    DELETE FROM dbx_zone_has_country WHERE zone_id = OLD.id;
END;

CREATE TRIGGER trg_country_delete AFTER DELETE ON dbx_country
BEGIN
    DELETE FROM dbx_zone_has_country WHERE country_id = OLD.id;
END;
