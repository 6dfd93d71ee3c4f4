-- The customers whose reminders may no longer match what the schedule holds: every write to what
-- the reminder rebuild reads marks the customer it concerns, in the same statement, and a rebuild
-- of a customer (or of the whole shop) clears what it covered. Customer 0 stands for the whole
-- shop: a rule, a module switch, a tyre product or a product's name changed, which may move any
-- customer's reminders. The rebuild reads no clock, so a schedule with nothing marked is the one a
-- rebuild would write now, and the due list and the start-up need not rebuild it. The marks use
-- ON CONFLICT DO NOTHING, which holds whatever conflict clause the statement that fired them has.
CREATE TABLE reminder_pending (
    customer_id INTEGER PRIMARY KEY
);
-- A shop brought to this version has never been marked: its first refresh rebuilds it whole.
INSERT INTO reminder_pending (customer_id) VALUES (0);

-- The whole shop.
CREATE TRIGGER reminder_pending_rule_added AFTER INSERT ON reminder_rules
BEGIN INSERT INTO reminder_pending (customer_id) VALUES (0) ON CONFLICT DO NOTHING; END;
CREATE TRIGGER reminder_pending_rule_changed AFTER UPDATE ON reminder_rules
BEGIN INSERT INTO reminder_pending (customer_id) VALUES (0) ON CONFLICT DO NOTHING; END;
CREATE TRIGGER reminder_pending_rule_removed AFTER DELETE ON reminder_rules
BEGIN INSERT INTO reminder_pending (customer_id) VALUES (0) ON CONFLICT DO NOTHING; END;
CREATE TRIGGER reminder_pending_module_added AFTER INSERT ON business_modules
BEGIN INSERT INTO reminder_pending (customer_id) VALUES (0) ON CONFLICT DO NOTHING; END;
CREATE TRIGGER reminder_pending_module_changed AFTER UPDATE OF module, enabled ON business_modules
BEGIN INSERT INTO reminder_pending (customer_id) VALUES (0) ON CONFLICT DO NOTHING; END;
CREATE TRIGGER reminder_pending_module_removed AFTER DELETE ON business_modules
BEGIN INSERT INTO reminder_pending (customer_id) VALUES (0) ON CONFLICT DO NOTHING; END;
CREATE TRIGGER reminder_pending_tyre_added AFTER INSERT ON tyre_specs
BEGIN INSERT INTO reminder_pending (customer_id) VALUES (0) ON CONFLICT DO NOTHING; END;
CREATE TRIGGER reminder_pending_tyre_changed AFTER UPDATE OF product_id ON tyre_specs
BEGIN INSERT INTO reminder_pending (customer_id) VALUES (0) ON CONFLICT DO NOTHING; END;
CREATE TRIGGER reminder_pending_tyre_removed AFTER DELETE ON tyre_specs
BEGIN INSERT INTO reminder_pending (customer_id) VALUES (0) ON CONFLICT DO NOTHING; END;
CREATE TRIGGER reminder_pending_product_renamed AFTER UPDATE OF id, name ON products
BEGIN INSERT INTO reminder_pending (customer_id) VALUES (0) ON CONFLICT DO NOTHING; END;
CREATE TRIGGER reminder_pending_product_removed AFTER DELETE ON products
BEGIN INSERT INTO reminder_pending (customer_id) VALUES (0) ON CONFLICT DO NOTHING; END;
CREATE TRIGGER reminder_pending_payment_type_changed AFTER UPDATE OF id, code ON payment_types
BEGIN INSERT INTO reminder_pending (customer_id) VALUES (0) ON CONFLICT DO NOTHING; END;
CREATE TRIGGER reminder_pending_payment_type_removed AFTER DELETE ON payment_types
BEGIN INSERT INTO reminder_pending (customer_id) VALUES (0) ON CONFLICT DO NOTHING; END;

-- Customers.
CREATE TRIGGER reminder_pending_customer_added AFTER INSERT ON customers
BEGIN INSERT INTO reminder_pending (customer_id) VALUES (new.id) ON CONFLICT DO NOTHING; END;
CREATE TRIGGER reminder_pending_customer_changed
AFTER UPDATE OF id, last_visit_date, is_active, deleted_at, balance_paisa ON customers
BEGIN
    INSERT INTO reminder_pending (customer_id) VALUES (old.id) ON CONFLICT DO NOTHING;
    INSERT INTO reminder_pending (customer_id) VALUES (new.id) ON CONFLICT DO NOTHING;
END;
CREATE TRIGGER reminder_pending_customer_removed AFTER DELETE ON customers
BEGIN INSERT INTO reminder_pending (customer_id) VALUES (old.id) ON CONFLICT DO NOTHING; END;

-- Vehicles: their owner.
CREATE TRIGGER reminder_pending_vehicle_added AFTER INSERT ON vehicles
WHEN new.customer_id IS NOT NULL
BEGIN INSERT INTO reminder_pending (customer_id) VALUES (new.customer_id) ON CONFLICT DO NOTHING; END;
CREATE TRIGGER reminder_pending_vehicle_changed AFTER UPDATE ON vehicles
BEGIN
    INSERT INTO reminder_pending (customer_id) SELECT old.customer_id WHERE old.customer_id IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO reminder_pending (customer_id) SELECT new.customer_id WHERE new.customer_id IS NOT NULL ON CONFLICT DO NOTHING;
END;
CREATE TRIGGER reminder_pending_vehicle_removed AFTER DELETE ON vehicles
WHEN old.customer_id IS NOT NULL
BEGIN INSERT INTO reminder_pending (customer_id) VALUES (old.customer_id) ON CONFLICT DO NOTHING; END;

-- Invoices: their customer, and the owner of their vehicle (a tyre rotation follows the vehicle's
-- invoices, whoever was billed).
CREATE VIEW reminder_invoice_parties AS
SELECT i.id AS invoice_id, i.customer_id AS customer_id FROM invoices i WHERE i.customer_id IS NOT NULL
UNION ALL
SELECT i.id, v.customer_id FROM invoices i JOIN vehicles v ON v.id = i.vehicle_id WHERE v.customer_id IS NOT NULL;

CREATE TRIGGER reminder_pending_invoice_added AFTER INSERT ON invoices
BEGIN
    INSERT INTO reminder_pending (customer_id)
    SELECT customer_id FROM reminder_invoice_parties WHERE invoice_id = new.id ON CONFLICT DO NOTHING;
END;
CREATE TRIGGER reminder_pending_invoice_changed AFTER UPDATE ON invoices
BEGIN
    INSERT INTO reminder_pending (customer_id) SELECT old.customer_id WHERE old.customer_id IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO reminder_pending (customer_id)
    SELECT v.customer_id FROM vehicles v WHERE v.id = old.vehicle_id AND v.customer_id IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO reminder_pending (customer_id)
    SELECT customer_id FROM reminder_invoice_parties WHERE invoice_id = new.id ON CONFLICT DO NOTHING;
END;
CREATE TRIGGER reminder_pending_invoice_removed AFTER DELETE ON invoices
BEGIN
    INSERT INTO reminder_pending (customer_id) SELECT old.customer_id WHERE old.customer_id IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO reminder_pending (customer_id)
    SELECT v.customer_id FROM vehicles v WHERE v.id = old.vehicle_id AND v.customer_id IS NOT NULL ON CONFLICT DO NOTHING;
END;

-- An invoice's lines and payments: the invoice's parties.
CREATE TRIGGER reminder_pending_line_added AFTER INSERT ON invoice_items
BEGIN
    INSERT INTO reminder_pending (customer_id)
    SELECT customer_id FROM reminder_invoice_parties WHERE invoice_id = new.invoice_id ON CONFLICT DO NOTHING;
END;
CREATE TRIGGER reminder_pending_line_changed AFTER UPDATE ON invoice_items
BEGIN
    INSERT INTO reminder_pending (customer_id)
    SELECT customer_id FROM reminder_invoice_parties WHERE invoice_id IN (old.invoice_id, new.invoice_id) ON CONFLICT DO NOTHING;
END;
CREATE TRIGGER reminder_pending_line_removed AFTER DELETE ON invoice_items
BEGIN
    INSERT INTO reminder_pending (customer_id)
    SELECT customer_id FROM reminder_invoice_parties WHERE invoice_id = old.invoice_id ON CONFLICT DO NOTHING;
END;
CREATE TRIGGER reminder_pending_invoice_payment_added AFTER INSERT ON invoice_payments
BEGIN
    INSERT INTO reminder_pending (customer_id)
    SELECT customer_id FROM invoices WHERE id = new.invoice_id AND customer_id IS NOT NULL ON CONFLICT DO NOTHING;
END;
CREATE TRIGGER reminder_pending_invoice_payment_changed AFTER UPDATE ON invoice_payments
BEGIN
    INSERT INTO reminder_pending (customer_id)
    SELECT customer_id FROM invoices WHERE id IN (old.invoice_id, new.invoice_id) AND customer_id IS NOT NULL ON CONFLICT DO NOTHING;
END;
CREATE TRIGGER reminder_pending_invoice_payment_removed AFTER DELETE ON invoice_payments
BEGIN
    INSERT INTO reminder_pending (customer_id)
    SELECT customer_id FROM invoices WHERE id = old.invoice_id AND customer_id IS NOT NULL ON CONFLICT DO NOTHING;
END;

-- The customer's statement: receipts and charges, opening balances, returns and exchanges.
CREATE TRIGGER reminder_pending_account_entry_added AFTER INSERT ON customer_payments
BEGIN INSERT INTO reminder_pending (customer_id) VALUES (new.customer_id) ON CONFLICT DO NOTHING; END;
CREATE TRIGGER reminder_pending_account_entry_changed AFTER UPDATE ON customer_payments
BEGIN
    INSERT INTO reminder_pending (customer_id) VALUES (old.customer_id) ON CONFLICT DO NOTHING;
    INSERT INTO reminder_pending (customer_id) VALUES (new.customer_id) ON CONFLICT DO NOTHING;
END;
CREATE TRIGGER reminder_pending_account_entry_removed AFTER DELETE ON customer_payments
BEGIN INSERT INTO reminder_pending (customer_id) VALUES (old.customer_id) ON CONFLICT DO NOTHING; END;
CREATE TRIGGER reminder_pending_opening_balance_added AFTER INSERT ON customer_opening_balances
BEGIN INSERT INTO reminder_pending (customer_id) VALUES (new.customer_id) ON CONFLICT DO NOTHING; END;
CREATE TRIGGER reminder_pending_opening_balance_changed AFTER UPDATE ON customer_opening_balances
BEGIN
    INSERT INTO reminder_pending (customer_id) VALUES (old.customer_id) ON CONFLICT DO NOTHING;
    INSERT INTO reminder_pending (customer_id) VALUES (new.customer_id) ON CONFLICT DO NOTHING;
END;
CREATE TRIGGER reminder_pending_opening_balance_removed AFTER DELETE ON customer_opening_balances
BEGIN INSERT INTO reminder_pending (customer_id) VALUES (old.customer_id) ON CONFLICT DO NOTHING; END;
CREATE TRIGGER reminder_pending_return_added AFTER INSERT ON returns
WHEN new.customer_id IS NOT NULL
BEGIN INSERT INTO reminder_pending (customer_id) VALUES (new.customer_id) ON CONFLICT DO NOTHING; END;
CREATE TRIGGER reminder_pending_return_changed AFTER UPDATE ON returns
BEGIN
    INSERT INTO reminder_pending (customer_id) SELECT old.customer_id WHERE old.customer_id IS NOT NULL ON CONFLICT DO NOTHING;
    INSERT INTO reminder_pending (customer_id) SELECT new.customer_id WHERE new.customer_id IS NOT NULL ON CONFLICT DO NOTHING;
END;
CREATE TRIGGER reminder_pending_return_removed AFTER DELETE ON returns
WHEN old.customer_id IS NOT NULL
BEGIN INSERT INTO reminder_pending (customer_id) VALUES (old.customer_id) ON CONFLICT DO NOTHING; END;
CREATE TRIGGER reminder_pending_exchange_added AFTER INSERT ON exchanges
BEGIN
    INSERT INTO reminder_pending (customer_id)
    SELECT customer_id FROM returns WHERE id = new.return_id AND customer_id IS NOT NULL ON CONFLICT DO NOTHING;
END;
CREATE TRIGGER reminder_pending_exchange_changed AFTER UPDATE ON exchanges
BEGIN
    INSERT INTO reminder_pending (customer_id)
    SELECT customer_id FROM returns WHERE id IN (old.return_id, new.return_id) AND customer_id IS NOT NULL ON CONFLICT DO NOTHING;
END;
CREATE TRIGGER reminder_pending_exchange_removed AFTER DELETE ON exchanges
BEGIN
    INSERT INTO reminder_pending (customer_id)
    SELECT customer_id FROM returns WHERE id = old.return_id AND customer_id IS NOT NULL ON CONFLICT DO NOTHING;
END;
