-- Rows every shop needs. Fixed identifiers and instants keep new databases identical.

INSERT INTO shop_settings (id) VALUES (1);
INSERT INTO business_profile (id) VALUES (1);

INSERT INTO payment_types (uuid, code, name, is_cash, is_system, is_active, sort_order, created_at, updated_at) VALUES
    ('01JA0SEED00000000000000001', 'cash',         'Cash',          1, 1, 1, 1, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
    ('01JA0SEED00000000000000002', 'card',         'Card',          0, 0, 1, 2, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
    ('01JA0SEED00000000000000003', 'jazzcash',     'JazzCash',      0, 0, 1, 3, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
    ('01JA0SEED00000000000000004', 'easypaisa',    'Easypaisa',     0, 0, 1, 4, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
    ('01JA0SEED00000000000000005', 'bank',         'Bank transfer', 0, 0, 1, 5, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
    ('01JA0SEED00000000000000006', 'cheque',       'Cheque',        0, 0, 1, 6, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
    ('01JA0SEED00000000000000007', 'store_credit', 'Store credit',  0, 1, 1, 7, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z');

INSERT INTO units (uuid, code, name, is_fractional, created_at, updated_at) VALUES
    ('01JA0SEED00000000000000008', 'pcs',    'Piece',      0, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
    ('01JA0SEED00000000000000009', 'l',      'Litre',      1, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
    ('01JA0SEED0000000000000000A', 'ml',     'Millilitre', 0, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
    ('01JA0SEED0000000000000000B', 'kg',     'Kilogram',   1, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
    ('01JA0SEED0000000000000000C', 'g',      'Gram',       0, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
    ('01JA0SEED0000000000000000D', 'm',      'Metre',      1, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
    ('01JA0SEED0000000000000000E', 'ft',     'Foot',       1, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
    ('01JA0SEED0000000000000000F', 'box',    'Box',        0, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
    ('01JA0SEED0000000000000000G', 'carton', 'Carton',     0, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
    ('01JA0SEED0000000000000000H', 'drum',   'Drum',       0, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
    ('01JA0SEED0000000000000000J', 'dozen',  'Dozen',      0, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
    ('01JA0SEED0000000000000000K', 'pair',   'Pair',       0, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
    ('01JA0SEED0000000000000000M', 'set',    'Set',        0, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
    ('01JA0SEED0000000000000000N', 'bag',    'Bag',        0, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
    ('01JA0SEED0000000000000000P', 'gallon', 'Gallon',     1, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z');

-- Shop-wide conversions; the units are found by code.
INSERT INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, created_at, updated_at)
    SELECT '01JA0SEED0000000000000000Q', NULL, f.id, t.id, 1000000, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'
    FROM units AS f, units AS t WHERE f.code = 'l' AND t.code = 'ml';
INSERT INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, created_at, updated_at)
    SELECT '01JA0SEED0000000000000000R', NULL, f.id, t.id, 1000000, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'
    FROM units AS f, units AS t WHERE f.code = 'kg' AND t.code = 'g';
INSERT INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, created_at, updated_at)
    SELECT '01JA0SEED0000000000000000S', NULL, f.id, t.id, 12000, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'
    FROM units AS f, units AS t WHERE f.code = 'dozen' AND t.code = 'pcs';
INSERT INTO unit_conversions (uuid, product_id, from_unit_id, to_unit_id, factor_milli, created_at, updated_at)
    SELECT '01JA0SEED0000000000000000T', NULL, f.id, t.id, 2000, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'
    FROM units AS f, units AS t WHERE f.code = 'pair' AND t.code = 'pcs';

INSERT INTO warehouses (uuid, name, is_default, is_active, created_at, updated_at) VALUES
    ('01JA0SEED0000000000000000V', 'Main', 1, 1, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z');

INSERT INTO expense_categories (uuid, kind, name, created_at, updated_at) VALUES
    ('01JA0SEED0000000000000000W', 'expense', 'Rent',                    '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
    ('01JA0SEED0000000000000000X', 'expense', 'Salaries',                '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
    ('01JA0SEED0000000000000000Y', 'expense', 'Electricity and bills',   '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
    ('01JA0SEED0000000000000000Z', 'expense', 'Generator fuel',          '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
    ('01JA0SEED00000000000000010', 'expense', 'Tea and meals',           '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
    ('01JA0SEED00000000000000011', 'expense', 'Repairs and maintenance', '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
    ('01JA0SEED00000000000000012', 'expense', 'Other expense',           '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
    ('01JA0SEED00000000000000013', 'income',  'Scrap sale',              '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'),
    ('01JA0SEED00000000000000014', 'income',  'Other income',            '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z');

-- The first-run setup adjusts these to the shop's industry.
INSERT INTO reminder_rules (kind, is_enabled, days_before, interval_days, interval_km, threshold_paisa, min_age_days, updated_at) VALUES
    ('service_due',  1, 2, 90,   NULL,  NULL,  NULL, '2026-01-01T00:00:00.000Z'),
    ('rotation_due', 0, 2, NULL, 10000, NULL,  NULL, '2026-01-01T00:00:00.000Z'),
    ('product_due',  1, 2, NULL, NULL,  NULL,  NULL, '2026-01-01T00:00:00.000Z'),
    ('dormant',      1, 0, 60,   NULL,  NULL,  NULL, '2026-01-01T00:00:00.000Z'),
    ('credit_due',   1, 0, NULL, NULL,  50000, 15,   '2026-01-01T00:00:00.000Z');
