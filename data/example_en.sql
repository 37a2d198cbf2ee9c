-- Tarvio example rate database, English names.
--
-- Run after schema.sql. Its twin beispiel_de.sql holds the same rows under the same ids
-- (which zone serves which country, every price and fee); only names, notes and transit
-- texts are translated, so the two files can be compared line by line.
--
-- Every carrier, telephone number and address is invented; web and mail addresses use
-- the reserved top-level domain .example.
--
-- Volumetric formulas contain no decimal numbers: the program reads a number in a
-- formula with the user's decimal separator, so "L*B*H/5000" works in every locale and
-- "0.5" would not. Function arguments are separated by ';' for the same reason.

-- Carriers
INSERT INTO dbx_spedition ( id, name, phone, fax, email, internet, notes ) VALUES
    ( 1, 'Blauwal Logistik GmbH',
      '+49 40 555 0100', '+49 40 555 0199',
      'service@blauwal-logistik.example', 'https://www.blauwal-logistik.example',
      'Parcel network throughout Germany and Europe.' || char(10) ||
      'Daily pickup until 6 pm, customer number 100-4711.' ),
    ( 2, 'Swiftline Parcel Ltd.',
      '+44 20 7946 0811', '+44 20 7946 0812',
      'sales@swiftline-parcel.example', 'https://www.swiftline-parcel.example',
      'Account manager: Ms Jane O''Connor, extension 23.' || char(10) ||
      'Invoices monthly, 30 days net.' ),
    ( 3, 'Lindwurm Kurier KG',
      '+49 89 555 0200', '+49 89 555 0299',
      'dispo@lindwurm-kurier.example', 'https://lindwurm-kurier.example',
      'Same-day and overnight courier. Book same-day jobs by phone before 11 am.' ),
    ( 4, 'Kestrel Freight Lines B.V.',
      '+31 20 555 0300', '+31 20 555 0399',
      'bookings@kestrel-freight.example', 'https://www.kestrel-freight.example',
      'Road and air freight for pallets and bulky goods.' || char(10) ||
      'Quotes for more than 1000 kg on request.' ),
    ( 5, 'Paketwerk Mitte GmbH',
      '+49 561 555 0400', '',
      'kontakt@paketwerk-mitte.example', 'https://paketwerk-mitte.example',
      'Regional budget parcel service; small parcels also to neighbouring countries. No fax.' );

-- Tariffs, each with its volumetric-weight formula over L, B (= W), H in cm
INSERT INTO dbx_tarif ( id, spedition_id, name, notes, volumengewicht ) VALUES
    ( 1, 1, 'Parcel Domestic', 'Up to 31.5 kg per parcel, length at most 120 cm.', 'L*B*H/5000' ),
    ( 2, 1, 'Parcel Europe', 'Up to 31.5 kg per parcel; delivery with tracking.', 'L*B*H/6000' ),
    ( 3, 2, 'Economy Parcel', 'Road network, no delivery guarantee.', 'L*W*H/5000' ),
    ( 4, 2, 'Express International', 'Delivery by noon to most business addresses; up to 70 kg.', 'L*B*H/4000' ),
    ( 5, 3, 'Same-Day Courier', 'Direct drive, one parcel per vehicle load.', 'POWER(L*B*H;1)/3000' ),
    ( 6, 3, 'Overnight Express', 'Pickup in the evening, delivery the next morning.', 'L*B*H/5000' ),
    ( 7, 4, 'Road Freight', 'Pallets and general cargo, 333 kg per cubic metre.', 'L*B*H/3000' ),
    ( 8, 4, 'Air Freight', 'Airport to door; 167 kg per cubic metre.', 'L*B*H*167/1000000' ),
    ( 9, 5, 'Small Parcel', 'Up to 2 kg, priced by weight only, without liability.', '0' ),
    ( 10, 5, 'Parcel', 'Up to 31.5 kg; generous volume rule.', '(L*B*H)/8000' );

-- Zones with their transit times
INSERT INTO dbx_zone ( id, tarif_id, name, notes, laufzeit ) VALUES
    ( 1, 1, 'Germany', 'Islands without surcharge.', '1-2 days' ),
    ( 2, 2, 'Zone 1 Neighbouring countries', '', '2-3 days' ),
    ( 3, 2, 'Zone 2 European Union', '', '3-5 days' ),
    ( 4, 2, 'Zone 3 Rest of Europe', 'Outside the EU: customs papers required.', '4-7 days' ),
    ( 5, 3, 'United Kingdom', '', '2-3 days' ),
    ( 6, 3, 'Europe 1', '', '3-4 days' ),
    ( 7, 3, 'Europe 2', '', '4-6 days' ),
    ( 8, 3, 'World', 'Delivery times are not guaranteed.', '7-12 days' ),
    ( 9, 4, 'Zone A Europe', '', '1-2 days' ),
    ( 10, 4, 'Zone B North America', '', '2-3 days' ),
    ( 11, 4, 'Zone C Asia and Pacific', '', '2-4 days' ),
    ( 12, 4, 'Zone D Rest of the world', 'Duties and taxes are advanced and charged on.', '3-5 days' ),
    ( 13, 5, 'Germany same day', 'Within 150 km of the pickup address.', 'same day' ),
    ( 14, 6, 'Germany', '', 'next working day by 10 am' ),
    ( 15, 6, 'Austria and Switzerland', 'Switzerland and Liechtenstein with customs declaration.', '1-2 days' ),
    ( 16, 7, 'Germany', 'Delivery to the kerb, tail-lift on request.', '1-3 days' ),
    ( 17, 7, 'Benelux', '', '2-3 days' ),
    ( 18, 7, 'Central Europe', '', '3-5 days' ),
    ( 19, 8, 'North America', '', '3-5 days' ),
    ( 20, 8, 'Asia', '', '3-6 days' ),
    ( 21, 8, 'Overseas', 'Delivery to the door only in major cities.', '5-8 days' ),
    ( 22, 9, 'Germany', '', '2-3 days' ),
    ( 23, 9, 'Neighbouring countries', '', '4-7 days' ),
    ( 24, 10, 'Germany', 'Not to parcel lockers.', '2-4 days' );

-- Countries. Greenland is served by no zone on purpose: an empty offer list.
INSERT INTO dbx_country ( id, name ) VALUES
    ( 1, 'Germany' ),
    ( 2, 'Austria' ),
    ( 3, 'Switzerland' ),
    ( 4, 'France' ),
    ( 5, 'Belgium' ),
    ( 6, 'Netherlands' ),
    ( 7, 'Luxembourg' ),
    ( 8, 'Denmark' ),
    ( 9, 'Poland' ),
    ( 10, 'Czech Republic' ),
    ( 11, 'Italy' ),
    ( 12, 'Spain' ),
    ( 13, 'Portugal' ),
    ( 14, 'United Kingdom' ),
    ( 15, 'Ireland' ),
    ( 16, 'Sweden' ),
    ( 17, 'Norway' ),
    ( 18, 'Finland' ),
    ( 19, 'Hungary' ),
    ( 20, 'Slovakia' ),
    ( 21, 'Slovenia' ),
    ( 22, 'Croatia' ),
    ( 23, 'Greece' ),
    ( 24, 'Romania' ),
    ( 25, 'Bulgaria' ),
    ( 26, 'Estonia' ),
    ( 27, 'Latvia' ),
    ( 28, 'Lithuania' ),
    ( 29, 'Turkey' ),
    ( 30, 'United States' ),
    ( 31, 'Canada' ),
    ( 32, 'Mexico' ),
    ( 33, 'Brazil' ),
    ( 34, 'Argentina' ),
    ( 35, 'China' ),
    ( 36, 'Japan' ),
    ( 37, 'South Korea' ),
    ( 38, 'India' ),
    ( 39, 'Australia' ),
    ( 40, 'New Zealand' ),
    ( 41, 'South Africa' ),
    ( 42, 'United Arab Emirates' ),
    ( 43, 'Singapore' ),
    ( 44, 'Iceland' ),
    ( 45, 'Liechtenstein' ),
    ( 46, 'Malta' ),
    ( 47, 'Cyprus' ),
    ( 48, 'Egypt' ),
    ( 49, 'Greenland' ),
    ( 50, 'Côte d''Ivoire' );

-- The countries' ISO 3166-1 codes.
UPDATE dbx_country SET iso_code = CASE id
    WHEN 1 THEN 'DE'
    WHEN 2 THEN 'AT'
    WHEN 3 THEN 'CH'
    WHEN 4 THEN 'FR'
    WHEN 5 THEN 'BE'
    WHEN 6 THEN 'NL'
    WHEN 7 THEN 'LU'
    WHEN 8 THEN 'DK'
    WHEN 9 THEN 'PL'
    WHEN 10 THEN 'CZ'
    WHEN 11 THEN 'IT'
    WHEN 12 THEN 'ES'
    WHEN 13 THEN 'PT'
    WHEN 14 THEN 'GB'
    WHEN 15 THEN 'IE'
    WHEN 16 THEN 'SE'
    WHEN 17 THEN 'NO'
    WHEN 18 THEN 'FI'
    WHEN 19 THEN 'HU'
    WHEN 20 THEN 'SK'
    WHEN 21 THEN 'SI'
    WHEN 22 THEN 'HR'
    WHEN 23 THEN 'GR'
    WHEN 24 THEN 'RO'
    WHEN 25 THEN 'BG'
    WHEN 26 THEN 'EE'
    WHEN 27 THEN 'LV'
    WHEN 28 THEN 'LT'
    WHEN 29 THEN 'TR'
    WHEN 30 THEN 'US'
    WHEN 31 THEN 'CA'
    WHEN 32 THEN 'MX'
    WHEN 33 THEN 'BR'
    WHEN 34 THEN 'AR'
    WHEN 35 THEN 'CN'
    WHEN 36 THEN 'JP'
    WHEN 37 THEN 'KR'
    WHEN 38 THEN 'IN'
    WHEN 39 THEN 'AU'
    WHEN 40 THEN 'NZ'
    WHEN 41 THEN 'ZA'
    WHEN 42 THEN 'AE'
    WHEN 43 THEN 'SG'
    WHEN 44 THEN 'IS'
    WHEN 45 THEN 'LI'
    WHEN 46 THEN 'MT'
    WHEN 47 THEN 'CY'
    WHEN 48 THEN 'EG'
    WHEN 49 THEN 'GL'
    WHEN 50 THEN 'CI'
    ELSE iso_code END;

-- Which zone serves which country. Germany is served by eight zones of five carriers.
INSERT INTO dbx_zone_has_country ( zone_id, country_id ) VALUES
    ( 1, 1 ),
    ( 2, 2 ), ( 2, 4 ), ( 2, 5 ), ( 2, 6 ), ( 2, 7 ), ( 2, 8 ), ( 2, 9 ), ( 2, 10 ),
    ( 3, 11 ), ( 3, 12 ), ( 3, 13 ), ( 3, 15 ), ( 3, 16 ), ( 3, 18 ), ( 3, 19 ), ( 3, 20 ), ( 3, 21 ),
    ( 3, 22 ), ( 3, 23 ), ( 3, 24 ), ( 3, 25 ), ( 3, 26 ), ( 3, 27 ), ( 3, 28 ), ( 3, 46 ), ( 3, 47 ),
    ( 4, 3 ), ( 4, 14 ), ( 4, 17 ), ( 4, 29 ), ( 4, 44 ), ( 4, 45 ),
    ( 5, 14 ),
    ( 6, 1 ), ( 6, 4 ), ( 6, 5 ), ( 6, 6 ), ( 6, 7 ), ( 6, 15 ),
    ( 7, 2 ), ( 7, 3 ), ( 7, 8 ), ( 7, 9 ), ( 7, 10 ), ( 7, 11 ), ( 7, 12 ), ( 7, 13 ), ( 7, 16 ),
    ( 7, 17 ), ( 7, 18 ), ( 7, 19 ), ( 7, 20 ), ( 7, 21 ), ( 7, 22 ), ( 7, 23 ),
    ( 8, 30 ), ( 8, 31 ), ( 8, 36 ), ( 8, 39 ), ( 8, 40 ), ( 8, 43 ),
    ( 9, 1 ), ( 9, 2 ), ( 9, 3 ), ( 9, 4 ), ( 9, 5 ), ( 9, 6 ), ( 9, 7 ), ( 9, 8 ), ( 9, 11 ),
    ( 9, 12 ), ( 9, 14 ), ( 9, 15 ), ( 9, 16 ),
    ( 10, 30 ), ( 10, 31 ), ( 10, 32 ),
    ( 11, 35 ), ( 11, 36 ), ( 11, 37 ), ( 11, 38 ), ( 11, 39 ), ( 11, 40 ), ( 11, 43 ),
    ( 12, 29 ), ( 12, 33 ), ( 12, 34 ), ( 12, 41 ), ( 12, 42 ), ( 12, 48 ), ( 12, 50 ),
    ( 13, 1 ),
    ( 14, 1 ),
    ( 15, 2 ), ( 15, 3 ), ( 15, 45 ),
    ( 16, 1 ),
    ( 17, 5 ), ( 17, 6 ), ( 17, 7 ),
    ( 18, 2 ), ( 18, 3 ), ( 18, 4 ), ( 18, 8 ), ( 18, 9 ), ( 18, 10 ), ( 18, 11 ),
    ( 19, 30 ), ( 19, 31 ), ( 19, 32 ),
    ( 20, 35 ), ( 20, 36 ), ( 20, 37 ), ( 20, 38 ), ( 20, 42 ), ( 20, 43 ),
    ( 21, 33 ), ( 21, 34 ), ( 21, 39 ), ( 21, 40 ), ( 21, 41 ), ( 21, 48 ),
    ( 22, 1 ),
    ( 23, 2 ), ( 23, 4 ), ( 23, 5 ), ( 23, 6 ), ( 23, 7 ), ( 23, 8 ), ( 23, 9 ), ( 23, 10 ),
    ( 24, 1 );

-- Price lists. Each price holds up to its weight: a consignment pays the first step at or
-- above its chargeable weight. A price point's id is its zone's id times 100 plus its step.
INSERT INTO dbx_preis ( id, zone_id, gewicht, preis ) VALUES
    -- Germany (Parcel Domestic)
    ( 101, 1, 0.5, 4.19 ),
    ( 102, 1, 1, 4.49 ),
    ( 103, 1, 2, 5.09 ),
    ( 104, 1, 3, 5.59 ),
    ( 105, 1, 5, 6.49 ),
    ( 106, 1, 10, 8.79 ),
    ( 107, 1, 15, 10.99 ),
    ( 108, 1, 20, 13.09 ),
    ( 109, 1, 25, 15.09 ),
    ( 110, 1, 31.5, 17.69 ),
    -- Zone 1 Neighbouring countries (Parcel Europe)
    ( 201, 2, 0.5, 8.99 ),
    ( 202, 2, 1, 9.49 ),
    ( 203, 2, 2, 10.29 ),
    ( 204, 2, 3, 11.09 ),
    ( 205, 2, 5, 12.49 ),
    ( 206, 2, 10, 15.99 ),
    ( 207, 2, 15, 19.39 ),
    ( 208, 2, 20, 22.59 ),
    ( 209, 2, 25, 25.69 ),
    ( 210, 2, 31.5, 29.69 ),
    -- Zone 2 European Union (Parcel Europe)
    ( 301, 3, 0.5, 12.09 ),
    ( 302, 3, 1, 12.69 ),
    ( 303, 3, 2, 13.69 ),
    ( 304, 3, 3, 14.69 ),
    ( 305, 3, 5, 16.59 ),
    ( 306, 3, 10, 20.99 ),
    ( 307, 3, 15, 25.19 ),
    ( 308, 3, 20, 29.29 ),
    ( 309, 3, 25, 33.19 ),
    ( 310, 3, 31.5, 38.29 ),
    -- Zone 3 Rest of Europe (Parcel Europe)
    ( 401, 4, 0.5, 16.79 ),
    ( 402, 4, 1, 17.49 ),
    ( 403, 4, 2, 18.89 ),
    ( 404, 4, 3, 20.19 ),
    ( 405, 4, 5, 22.69 ),
    ( 406, 4, 10, 28.59 ),
    ( 407, 4, 15, 34.19 ),
    ( 408, 4, 20, 39.59 ),
    ( 409, 4, 25, 44.89 ),
    ( 410, 4, 31.5, 51.59 ),
    -- United Kingdom (Economy Parcel)
    ( 501, 5, 0.5, 5.89 ),
    ( 502, 5, 1, 6.19 ),
    ( 503, 5, 2, 6.79 ),
    ( 504, 5, 3, 7.39 ),
    ( 505, 5, 5, 8.49 ),
    ( 506, 5, 10, 11.09 ),
    ( 507, 5, 15, 13.49 ),
    ( 508, 5, 20, 15.89 ),
    ( 509, 5, 25, 18.19 ),
    ( 510, 5, 31.5, 21.09 ),
    -- Europe 1 (Economy Parcel)
    ( 601, 6, 0.5, 10.39 ),
    ( 602, 6, 1, 10.79 ),
    ( 603, 6, 2, 11.49 ),
    ( 604, 6, 3, 12.19 ),
    ( 605, 6, 5, 13.49 ),
    ( 606, 6, 10, 16.69 ),
    ( 607, 6, 15, 19.59 ),
    ( 608, 6, 20, 22.49 ),
    ( 609, 6, 25, 25.29 ),
    ( 610, 6, 31.5, 28.89 ),
    -- Europe 2 (Economy Parcel)
    ( 701, 7, 0.5, 13.49 ),
    ( 702, 7, 1, 13.99 ),
    ( 703, 7, 2, 14.99 ),
    ( 704, 7, 3, 15.89 ),
    ( 705, 7, 5, 17.59 ),
    ( 706, 7, 10, 21.59 ),
    ( 707, 7, 15, 25.49 ),
    ( 708, 7, 20, 29.19 ),
    ( 709, 7, 25, 32.79 ),
    ( 710, 7, 31.5, 37.39 ),
    -- World (Economy Parcel)
    ( 801, 8, 0.5, 26.79 ),
    ( 802, 8, 1, 28.29 ),
    ( 803, 8, 2, 30.99 ),
    ( 804, 8, 3, 33.59 ),
    ( 805, 8, 5, 38.29 ),
    ( 806, 8, 10, 48.99 ),
    ( 807, 8, 15, 58.89 ),
    ( 808, 8, 20, 68.29 ),
    ( 809, 8, 25, 77.29 ),
    ( 810, 8, 31.5, 88.69 ),
    -- Zone A Europe (Express International)
    ( 901, 9, 0.5, 23.79 ),
    ( 902, 9, 1, 24.79 ),
    ( 903, 9, 2, 26.59 ),
    ( 904, 9, 3, 28.39 ),
    ( 905, 9, 5, 31.49 ),
    ( 906, 9, 10, 38.79 ),
    ( 907, 9, 15, 45.49 ),
    ( 908, 9, 20, 51.79 ),
    ( 909, 9, 25, 57.99 ),
    ( 910, 9, 31.5, 65.69 ),
    ( 911, 9, 40, 75.39 ),
    ( 912, 9, 50, 86.49 ),
    ( 913, 9, 70, 107.59 ),
    -- Zone B North America (Express International)
    ( 1001, 10, 0.5, 43.29 ),
    ( 1002, 10, 1, 46.09 ),
    ( 1003, 10, 2, 51.09 ),
    ( 1004, 10, 3, 55.69 ),
    ( 1005, 10, 5, 64.29 ),
    ( 1006, 10, 10, 83.79 ),
    ( 1007, 10, 15, 101.89 ),
    ( 1008, 10, 20, 118.99 ),
    ( 1009, 10, 25, 135.49 ),
    ( 1010, 10, 31.5, 156.29 ),
    ( 1011, 10, 40, 182.49 ),
    ( 1012, 10, 50, 212.00 ),
    ( 1013, 10, 70, 269.00 ),
    -- Zone C Asia and Pacific (Express International)
    ( 1101, 11, 0.5, 48.79 ),
    ( 1102, 11, 1, 51.99 ),
    ( 1103, 11, 2, 57.69 ),
    ( 1104, 11, 3, 62.99 ),
    ( 1105, 11, 5, 72.79 ),
    ( 1106, 11, 10, 95.19 ),
    ( 1107, 11, 15, 115.79 ),
    ( 1108, 11, 20, 135.49 ),
    ( 1109, 11, 25, 154.39 ),
    ( 1110, 11, 31.5, 178.19 ),
    ( 1111, 11, 40, 208.00 ),
    ( 1112, 11, 50, 242.00 ),
    ( 1113, 11, 70, 308.00 ),
    -- Zone D Rest of the world (Express International)
    ( 1201, 12, 0.5, 54.59 ),
    ( 1202, 12, 1, 58.29 ),
    ( 1203, 12, 2, 64.99 ),
    ( 1204, 12, 3, 71.29 ),
    ( 1205, 12, 5, 82.89 ),
    ( 1206, 12, 10, 109.39 ),
    ( 1207, 12, 15, 133.79 ),
    ( 1208, 12, 20, 157.09 ),
    ( 1209, 12, 25, 179.49 ),
    ( 1210, 12, 31.5, 208.00 ),
    ( 1211, 12, 40, 243.00 ),
    ( 1212, 12, 50, 283.00 ),
    ( 1213, 12, 70, 361.00 ),
    -- Germany same day (Same-Day Courier)
    ( 1301, 13, 0.5, 50.19 ),
    ( 1302, 13, 1, 51.09 ),
    ( 1303, 13, 2, 52.69 ),
    ( 1304, 13, 3, 54.09 ),
    ( 1305, 13, 5, 56.59 ),
    ( 1306, 13, 10, 62.29 ),
    ( 1307, 13, 15, 67.29 ),
    ( 1308, 13, 20, 72.09 ),
    ( 1309, 13, 25, 76.59 ),
    ( 1310, 13, 31.5, 82.19 ),
    -- Germany (Overnight Express)
    ( 1401, 14, 0.5, 15.49 ),
    ( 1402, 14, 1, 15.99 ),
    ( 1403, 14, 2, 16.79 ),
    ( 1404, 14, 3, 17.59 ),
    ( 1405, 14, 5, 18.99 ),
    ( 1406, 14, 10, 22.29 ),
    ( 1407, 14, 15, 25.39 ),
    ( 1408, 14, 20, 28.29 ),
    ( 1409, 14, 25, 31.09 ),
    ( 1410, 14, 31.5, 34.59 ),
    -- Austria and Switzerland (Overnight Express)
    ( 1501, 15, 0.5, 25.79 ),
    ( 1502, 15, 1, 26.49 ),
    ( 1503, 15, 2, 27.79 ),
    ( 1504, 15, 3, 28.99 ),
    ( 1505, 15, 5, 31.19 ),
    ( 1506, 15, 10, 36.19 ),
    ( 1507, 15, 15, 40.89 ),
    ( 1508, 15, 20, 45.29 ),
    ( 1509, 15, 25, 49.59 ),
    ( 1510, 15, 31.5, 54.89 ),
    -- Germany (Road Freight)
    ( 1601, 16, 30, 45.29 ),
    ( 1602, 16, 50, 49.49 ),
    ( 1603, 16, 75, 54.79 ),
    ( 1604, 16, 100, 59.99 ),
    ( 1605, 16, 150, 70.49 ),
    ( 1606, 16, 200, 80.99 ),
    ( 1607, 16, 300, 101.99 ),
    ( 1608, 16, 400, 122.99 ),
    ( 1609, 16, 500, 143.99 ),
    ( 1610, 16, 750, 196.49 ),
    ( 1611, 16, 1000, 249.00 ),
    -- Benelux (Road Freight)
    ( 1701, 17, 30, 56.79 ),
    ( 1702, 17, 50, 61.99 ),
    ( 1703, 17, 75, 68.49 ),
    ( 1704, 17, 100, 74.99 ),
    ( 1705, 17, 150, 87.99 ),
    ( 1706, 17, 200, 100.99 ),
    ( 1707, 17, 300, 126.99 ),
    ( 1708, 17, 400, 152.99 ),
    ( 1709, 17, 500, 178.99 ),
    ( 1710, 17, 750, 244.00 ),
    ( 1711, 17, 1000, 309.00 ),
    -- Central Europe (Road Freight)
    ( 1801, 18, 30, 79.19 ),
    ( 1802, 18, 50, 85.99 ),
    ( 1803, 18, 75, 94.49 ),
    ( 1804, 18, 100, 102.99 ),
    ( 1805, 18, 150, 119.99 ),
    ( 1806, 18, 200, 136.99 ),
    ( 1807, 18, 300, 170.99 ),
    ( 1808, 18, 400, 205.00 ),
    ( 1809, 18, 500, 239.00 ),
    ( 1810, 18, 750, 324.00 ),
    ( 1811, 18, 1000, 409.00 ),
    -- North America (Air Freight)
    ( 1901, 19, 5, 102.09 ),
    ( 1902, 19, 10, 117.39 ),
    ( 1903, 19, 20, 146.39 ),
    ( 1904, 19, 45, 214.00 ),
    ( 1905, 19, 100, 355.00 ),
    ( 1906, 19, 250, 712.00 ),
    ( 1907, 19, 500, 1271.00 ),
    ( 1908, 19, 1000, 2329.00 ),
    -- Asia (Air Freight)
    ( 2001, 20, 5, 113.89 ),
    ( 2002, 20, 10, 130.79 ),
    ( 2003, 20, 20, 162.69 ),
    ( 2004, 20, 45, 238.00 ),
    ( 2005, 20, 100, 392.00 ),
    ( 2006, 20, 250, 786.00 ),
    ( 2007, 20, 500, 1403.00 ),
    ( 2008, 20, 1000, 2569.00 ),
    -- Overseas (Air Freight)
    ( 2101, 21, 5, 132.89 ),
    ( 2102, 21, 10, 153.29 ),
    ( 2103, 21, 20, 191.79 ),
    ( 2104, 21, 45, 283.00 ),
    ( 2105, 21, 100, 470.00 ),
    ( 2106, 21, 250, 946.00 ),
    ( 2107, 21, 500, 1691.00 ),
    ( 2108, 21, 1000, 3102.00 ),
    -- Germany (Small Parcel)
    ( 2201, 22, 0.5, 3.69 ),
    ( 2202, 22, 1, 4.19 ),
    ( 2203, 22, 2, 5.09 ),
    -- Neighbouring countries (Small Parcel)
    ( 2301, 23, 0.5, 8.99 ),
    ( 2302, 23, 1, 10.09 ),
    ( 2303, 23, 2, 12.29 ),
    -- Germany (Parcel)
    ( 2401, 24, 0.5, 4.69 ),
    ( 2402, 24, 1, 4.99 ),
    ( 2403, 24, 2, 5.39 ),
    ( 2404, 24, 3, 5.79 ),
    ( 2405, 24, 5, 6.49 ),
    ( 2406, 24, 10, 8.29 ),
    ( 2407, 24, 15, 9.99 ),
    ( 2408, 24, 20, 11.59 ),
    ( 2409, 24, 25, 13.19 ),
    ( 2410, 24, 31.5, 15.19 );

-- Fees. unit: 0 fixed sum, 1 percentage. basis of a percentage: 0 list price, 1 goods value,
-- 2 running total (list price plus the fees applied before). Zone fees come first, then
-- tariff fees, then carrier fees, each group by sort.

-- Carrier fees
INSERT INTO dbx_spedition_has_fee ( id, spedition_id, name, amount, unit, basis, sort ) VALUES
    ( 1, 1, 'Fuel surcharge', 4.50, 1, 2, 1 ),
    ( 2, 1, 'Toll surcharge', 0.19, 0, 0, 2 ),
    ( 3, 2, 'Fuel surcharge', 11.25, 1, 2, 1 ),
    ( 4, 2, 'Liability cover', 0.50, 1, 1, 2 ),
    ( 5, 2, 'Service charge', 0.95, 0, 2, 3 ),
    ( 6, 3, 'Energy surcharge', 6.00, 1, 0, 1 ),
    ( 7, 3, 'Insurance', 0.30, 1, 1, 2 ),
    ( 8, 3, 'Insurance handling fee', 1.50, 0, 1, 3 ),
    ( 9, 4, 'Diesel surcharge', 9.80, 1, 2, 1 ),
    ( 10, 4, 'Toll', 3.20, 0, 0, 2 ),
    ( 11, 4, 'Documentation fee', 4.50, 0, 2, 3 ),
    ( 12, 5, 'Energy surcharge', 2.50, 1, 0, 1 );

-- Tariff fees
INSERT INTO dbx_tarif_has_fee ( id, tarif_id, name, amount, unit, basis, sort ) VALUES
    ( 1, 1, 'Toll surcharge', 0.15, 0, 0, 1 ),
    ( 2, 2, 'Toll surcharge', 0.30, 0, 0, 1 ),
    ( 3, 2, 'Transport insurance', 0.50, 1, 1, 2 ),
    ( 4, 4, 'Express surcharge', 5.00, 1, 2, 1 ),
    ( 5, 4, 'Customs handling', 1.00, 1, 1, 2 ),
    ( 6, 4, 'Duty paid service', 8.00, 0, 1, 3 ),
    ( 7, 5, 'Pickup fee', 7.50, 0, 0, 1 ),
    ( 8, 7, 'Security surcharge', 2.00, 1, 0, 1 ),
    ( 9, 7, 'Delivery notice by phone', 6.50, 0, 2, 2 ),
    ( 10, 8, 'Security surcharge', 3.50, 1, 0, 1 ),
    ( 11, 8, 'Airport handling', 25.00, 0, 2, 2 ),
    ( 12, 8, 'Cargo insurance', 0.35, 1, 1, 3 );

-- Zone fees
INSERT INTO dbx_zone_has_fee ( id, zone_id, name, amount, unit, basis, sort ) VALUES
    ( 1, 4, 'Customs clearance', 12.00, 0, 1, 1 ),
    ( 2, 4, 'Import duty advance fee', 2.00, 1, 1, 2 ),
    ( 3, 8, 'Long-distance surcharge', 10.00, 1, 0, 1 ),
    ( 4, 12, 'Duties and taxes advance fee', 2.50, 1, 1, 1 ),
    ( 5, 12, 'Customs clearance', 15.00, 0, 1, 2 ),
    ( 6, 12, 'Security surcharge', 1.50, 1, 2, 3 ),
    ( 7, 13, 'City centre access', 3.00, 0, 0, 1 ),
    ( 8, 15, 'Customs declaration', 9.50, 0, 1, 1 ),
    ( 9, 17, 'Toll Belgium', 4.20, 0, 0, 1 ),
    ( 10, 21, 'Remote area surcharge', 7.50, 1, 0, 1 ),
    ( 11, 21, 'Terminal handling', 18.00, 0, 2, 2 );

-- Package templates: length, width, height in cm, weight in kg
INSERT INTO dbx_paket ( id, name, length, width, height, weight ) VALUES
    ( 1, 'Document envelope', 32, 23, 2, 0.25 ),
    ( 2, 'Shoe box', 35, 25, 15, 1.2 ),
    ( 3, 'Book parcel', 30, 21, 10, 3.5 ),
    ( 4, 'Moving box', 60, 40, 40, 12 ),
    ( 5, 'Large carton', 80, 60, 50, 15.75 ),
    ( 6, 'Euro pallet', 120, 80, 150, 250 );

-- A carrier that uses the pricing rules. Its parcels are priced one by one, each rounded
-- up to the next half kilogram, none above 31.5 kg or beyond 120 cm length and 300 cm
-- girth, never below the zone's minimum, with a delivery fee per parcel and a fuel
-- surcharge that changes in the middle of the year. Its express tariff adds the rated
-- weights of the pieces; its general cargo continues beyond 1000 kg at 12.00 for each
-- further 100 kg.
INSERT INTO dbx_spedition ( id, name, phone, fax, email, internet, notes ) VALUES
    ( 6, 'Rotfuchs Paketdienst GmbH',
      '+49 30 555 0600', '',
      'service@rotfuchs-paket.example', 'https://www.rotfuchs-paket.example',
      'Prices each parcel on its own; fuel surcharge adjusted every half year.' );
INSERT INTO dbx_tarif ( id, spedition_id, name, notes, volumengewicht, pricing, round_up, max_piece_weight,
                        max_length, max_girth ) VALUES
    ( 11, 6, 'Parcel per piece', 'Each parcel up to 31.5 kg, 120 cm long, 300 cm girth.', 'L*B*H/5000',
      2, 0.5, 31.5, 120, 300 );
INSERT INTO dbx_tarif ( id, spedition_id, name, notes, volumengewicht, pricing, round_up ) VALUES
    ( 12, 6, 'Express by piece weight', 'The greater of real and volumetric weight of each piece, added up.',
      'L*B*H/5000', 1, 0.5 );
INSERT INTO dbx_tarif ( id, spedition_id, name, notes, volumengewicht ) VALUES
    ( 13, 6, 'General cargo', 'Above 1000 kg: 12.00 for each further 100 kg.', 'L*B*H/3000' );
INSERT INTO dbx_zone ( id, tarif_id, name, notes, laufzeit, min_price, extra_weight, extra_price ) VALUES
    ( 25, 11, 'Germany', 'Minimum charge 4.50.', '1-2 days', 4.50, 0, 0 ),
    ( 26, 12, 'Germany', '', 'next working day', 0, 0, 0 ),
    ( 27, 13, 'Germany', '', '2-4 days', 0, 100, 12.00 );
INSERT INTO dbx_preis ( id, zone_id, gewicht, preis ) VALUES
    ( 2501, 25, 1, 4.49 ), ( 2502, 25, 2, 4.99 ), ( 2503, 25, 5, 5.99 ), ( 2504, 25, 10, 7.49 ),
    ( 2505, 25, 20, 11.88 ), ( 2506, 25, 31.5, 15.90 ),
    ( 2601, 26, 0.5, 9.90 ), ( 2602, 26, 1, 10.90 ), ( 2603, 26, 5, 14.90 ), ( 2604, 26, 10, 19.90 ),
    ( 2605, 26, 20, 27.90 ), ( 2606, 26, 31.5, 35.90 ), ( 2607, 26, 50, 49.90 ), ( 2608, 26, 70, 64.90 ),
    ( 2701, 27, 100, 59.00 ), ( 2702, 27, 300, 95.00 ), ( 2703, 27, 500, 129.00 ), ( 2704, 27, 1000, 199.00 );
INSERT INTO dbx_zone_has_country ( zone_id, country_id ) VALUES ( 25, 1 ), ( 26, 1 ), ( 27, 1 );
INSERT INTO dbx_tarif_has_fee ( id, tarif_id, name, amount, unit, basis, sort, charge_per ) VALUES
    ( 13, 11, 'Delivery per parcel', 0.40, 0, 2, 1, 1 );
INSERT INTO dbx_spedition_has_fee ( id, spedition_id, name, amount, unit, basis, sort, valid_from, valid_to ) VALUES
    ( 13, 6, 'Fuel surcharge', 8.50, 1, 2, 1, '', '2026-06-30' ),
    ( 14, 6, 'Fuel surcharge from July', 9.25, 1, 2, 2, '2026-07-01', '' );
