-- More units, fixed conversions between them, and sale units on bill lines.
-- Everything here yields to what the shop already has: its own unit with a seeded code, or its
-- own shop-wide conversion between the same two units, is kept as it is.

-- The litre's symbol becomes "L", unless the shop has recoded it. Unit codes match ignoring
-- case, so nothing that refers to the litre changes.
UPDATE units SET code = 'L'
WHERE uuid = '01JA0SEED00000000000000009' AND code = 'l' COLLATE BINARY;

INSERT OR IGNORE INTO units (uuid, code, name, is_fractional, created_at, updated_at) VALUES
    ('01JA0UNIT00000000000000001', 'pack',   'Pack',                      0, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'),
    ('01JA0UNIT00000000000000002', 'bottle', 'Bottle',                    0, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'),
    ('01JA0UNIT00000000000000003', 'can',    'Can',                       0, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'),
    ('01JA0UNIT00000000000000004', 'tin',    'Tin',                       0, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'),
    ('01JA0UNIT00000000000000005', 'roll',   'Roll',                      0, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'),
    ('01JA0UNIT00000000000000006', 'sheet',  'Sheet',                     0, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'),
    ('01JA0UNIT00000000000000007', 'sachet', 'Sachet',                    0, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'),
    ('01JA0UNIT00000000000000008', 'tray',   'Tray',                      0, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'),
    ('01JA0UNIT00000000000000009', 'case',   'Case',                      0, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'),
    ('01JA0UNIT0000000000000000A', 'lb',     'Pound',                     1, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'),
    ('01JA0UNIT0000000000000000B', 'oz',     'Ounce',                     1, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'),
    ('01JA0UNIT0000000000000000C', 'fl_oz',  'Fluid ounce (US)',          1, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'),
    ('01JA0UNIT0000000000000000D', 'qt',     'Quart (US)',                1, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'),
    ('01JA0UNIT0000000000000000E', 'pt',     'Pint (US)',                 1, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'),
    ('01JA0UNIT0000000000000000F', 'gal_us', 'US gallon (3.785 L)',       1, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'),
    ('01JA0UNIT0000000000000000G', 'gal_uk', 'Imperial gallon (4.546 L)', 1, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'),
    ('01JA0UNIT0000000000000000H', 'yd',     'Yard',                      1, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'),
    ('01JA0UNIT0000000000000000J', 'in',     'Inch',                      1, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'),
    ('01JA0UNIT0000000000000000K', 'cm',     'Centimetre',                1, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'),
    ('01JA0UNIT0000000000000000M', 'mm',     'Millimetre',                0, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'),
    ('01JA0UNIT0000000000000000N', 'sqm',    'Square metre',              1, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'),
    ('01JA0UNIT0000000000000000P', 'sqft',   'Square foot',               1, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'),
    ('01JA0UNIT0000000000000000Q', 'hr',     'Hour',                      1, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z');

-- 1 from-unit = factor_milli / 1000 to-units, rounded half away from zero where the exact
-- measure needs more decimals. Units are found by code as they are now; a conversion whose
-- unit is missing is not added.
INSERT OR IGNORE INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, created_at, updated_at)
    SELECT '01JA0UCNV00000000000000001', NULL, f.id, t.id, 453592, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'
    FROM units AS f, units AS t WHERE f.code = 'lb' AND t.code = 'g';
INSERT OR IGNORE INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, created_at, updated_at)
    SELECT '01JA0UCNV00000000000000002', NULL, f.id, t.id, 28350, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'
    FROM units AS f, units AS t WHERE f.code = 'oz' AND t.code = 'g';
INSERT OR IGNORE INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, created_at, updated_at)
    SELECT '01JA0UCNV00000000000000003', NULL, f.id, t.id, 16000, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'
    FROM units AS f, units AS t WHERE f.code = 'lb' AND t.code = 'oz';
INSERT OR IGNORE INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, created_at, updated_at)
    SELECT '01JA0UCNV00000000000000004', NULL, f.id, t.id, 1000000, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'
    FROM units AS f, units AS t WHERE f.code = 'm' AND t.code = 'mm';
INSERT OR IGNORE INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, created_at, updated_at)
    SELECT '01JA0UCNV00000000000000005', NULL, f.id, t.id, 100000, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'
    FROM units AS f, units AS t WHERE f.code = 'm' AND t.code = 'cm';
INSERT OR IGNORE INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, created_at, updated_at)
    SELECT '01JA0UCNV00000000000000006', NULL, f.id, t.id, 10000, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'
    FROM units AS f, units AS t WHERE f.code = 'cm' AND t.code = 'mm';
INSERT OR IGNORE INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, created_at, updated_at)
    SELECT '01JA0UCNV00000000000000007', NULL, f.id, t.id, 304800, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'
    FROM units AS f, units AS t WHERE f.code = 'ft' AND t.code = 'mm';
INSERT OR IGNORE INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, created_at, updated_at)
    SELECT '01JA0UCNV00000000000000008', NULL, f.id, t.id, 25400, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'
    FROM units AS f, units AS t WHERE f.code = 'in' AND t.code = 'mm';
INSERT OR IGNORE INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, created_at, updated_at)
    SELECT '01JA0UCNV00000000000000009', NULL, f.id, t.id, 914400, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'
    FROM units AS f, units AS t WHERE f.code = 'yd' AND t.code = 'mm';
INSERT OR IGNORE INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, created_at, updated_at)
    SELECT '01JA0UCNV0000000000000000A', NULL, f.id, t.id, 12000, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'
    FROM units AS f, units AS t WHERE f.code = 'ft' AND t.code = 'in';
INSERT OR IGNORE INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, created_at, updated_at)
    SELECT '01JA0UCNV0000000000000000B', NULL, f.id, t.id, 3000, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'
    FROM units AS f, units AS t WHERE f.code = 'yd' AND t.code = 'ft';
INSERT OR IGNORE INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, created_at, updated_at)
    SELECT '01JA0UCNV0000000000000000C', NULL, f.id, t.id, 10764, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'
    FROM units AS f, units AS t WHERE f.code = 'sqm' AND t.code = 'sqft';
INSERT OR IGNORE INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, created_at, updated_at)
    SELECT '01JA0UCNV0000000000000000D', NULL, f.id, t.id, 3785412, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'
    FROM units AS f, units AS t WHERE f.code = 'gal_us' AND t.code = 'ml';
INSERT OR IGNORE INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, created_at, updated_at)
    SELECT '01JA0UCNV0000000000000000E', NULL, f.id, t.id, 4546090, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'
    FROM units AS f, units AS t WHERE f.code = 'gal_uk' AND t.code = 'ml';
INSERT OR IGNORE INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, created_at, updated_at)
    SELECT '01JA0UCNV0000000000000000F', NULL, f.id, t.id, 946353, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'
    FROM units AS f, units AS t WHERE f.code = 'qt' AND t.code = 'ml';
INSERT OR IGNORE INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, created_at, updated_at)
    SELECT '01JA0UCNV0000000000000000G', NULL, f.id, t.id, 473176, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'
    FROM units AS f, units AS t WHERE f.code = 'pt' AND t.code = 'ml';
INSERT OR IGNORE INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, created_at, updated_at)
    SELECT '01JA0UCNV0000000000000000H', NULL, f.id, t.id, 29574, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'
    FROM units AS f, units AS t WHERE f.code = 'fl_oz' AND t.code = 'ml';
INSERT OR IGNORE INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, created_at, updated_at)
    SELECT '01JA0UCNV0000000000000000J', NULL, f.id, t.id, 4000, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'
    FROM units AS f, units AS t WHERE f.code = 'gal_us' AND t.code = 'qt';
INSERT OR IGNORE INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, created_at, updated_at)
    SELECT '01JA0UCNV0000000000000000K', NULL, f.id, t.id, 2000, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'
    FROM units AS f, units AS t WHERE f.code = 'qt' AND t.code = 'pt';
INSERT OR IGNORE INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, created_at, updated_at)
    SELECT '01JA0UCNV0000000000000000M', NULL, f.id, t.id, 16000, '2026-10-18T00:00:00.000Z', '2026-10-18T00:00:00.000Z'
    FROM units AS f, units AS t WHERE f.code = 'pt' AND t.code = 'fl_oz';

-- Product units that the counter may also sell, optionally at their own price.
ALTER TABLE unit_conversions ADD COLUMN sellable INTEGER NOT NULL DEFAULT 0;
ALTER TABLE unit_conversions ADD COLUMN sale_price_paisa INTEGER
    CHECK (sale_price_paisa IS NULL OR sale_price_paisa >= 0);

-- What the customer bought; qty_milli stays in base units. Older lines count as sold in their
-- base unit.
ALTER TABLE invoice_items ADD COLUMN sale_unit_id INTEGER REFERENCES units(id);
ALTER TABLE invoice_items ADD COLUMN sale_qty_milli INTEGER;
ALTER TABLE invoice_items ADD COLUMN unit_factor_milli INTEGER NOT NULL DEFAULT 1000
    CHECK (unit_factor_milli > 0);
