-- Retail modules: exchanges, the quick-sale grid, and lookups that let a corrected, deleted
-- or returned bill find its warranties, coupon uses and loyalty entries.

-- Books the value of goods brought back in an exchange. Inactive: the counter never offers it.
INSERT INTO payment_types (uuid, code, name, is_cash, is_system, is_active, sort_order, created_at, updated_at) VALUES
    ('01JA0SEED0000000000000EXCH', 'exchange', 'Exchange', 0, 1, 0, 99, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z');

ALTER TABLE products ADD COLUMN quick_sale INTEGER NOT NULL DEFAULT 0;
CREATE INDEX idx_products_quick_sale ON products (quick_sale) WHERE quick_sale = 1;

CREATE UNIQUE INDEX idx_exchanges_return ON exchanges (return_id);
CREATE INDEX idx_exchanges_new_invoice ON exchanges (new_invoice_id);
CREATE INDEX idx_exchanges_date ON exchanges (business_date);

CREATE INDEX idx_warranties_item ON warranties (invoice_item_id);
CREATE INDEX idx_warranties_serial ON warranties (serial_id);

CREATE INDEX idx_coupon_redemptions_invoice ON coupon_redemptions (invoice_id);
CREATE INDEX idx_loyalty_tx_invoice ON loyalty_transactions (invoice_id);

CREATE INDEX idx_variants_product_options
    ON product_variants (product_id, option1_value, option2_value) WHERE deleted_at IS NULL;
