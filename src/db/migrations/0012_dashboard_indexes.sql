-- The dashboard's counts, read through small indexes instead of a pass over years of rows: bills
-- promised for payment (few of every bill ever made), customers who owe, and the open reminders
-- of each kind due by a day.
CREATE INDEX idx_invoices_promised ON invoices (promissory_date)
    WHERE promissory_date IS NOT NULL AND deleted_at IS NULL;
CREATE INDEX idx_customers_owing ON customers (balance_paisa) WHERE balance_paisa > 0 AND deleted_at IS NULL;
CREATE INDEX idx_reminder_open_kind ON reminder_schedule (kind, due_date) WHERE status = 'open';
