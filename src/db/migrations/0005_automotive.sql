-- Automotive modules: membership plans, tyre replacement, labour commission, job-card
-- counters, and the bill lines behind membership washes and labour.

ALTER TABLE products ADD COLUMN membership_kind TEXT
    CHECK (membership_kind IS NULL OR membership_kind IN ('count', 'period'));
ALTER TABLE products ADD COLUMN membership_washes INTEGER;
ALTER TABLE products ADD COLUMN membership_days INTEGER;

-- The bill that replaced a tyre, so correcting or deleting that bill can put it back.
ALTER TABLE vehicle_tyres_fitted ADD COLUMN removed_by_invoice_id INTEGER REFERENCES invoices(id);
CREATE INDEX idx_tyres_fitted_vehicle ON vehicle_tyres_fitted (vehicle_id, removed_on);

ALTER TABLE shop_settings ADD COLUMN labour_commission_bp INTEGER NOT NULL DEFAULT 0;

-- Cards written earlier keep seq NULL.
ALTER TABLE job_cards ADD COLUMN seq INTEGER;
CREATE UNIQUE INDEX idx_job_cards_seq ON job_cards (seq) WHERE seq IS NOT NULL;

ALTER TABLE membership_usage ADD COLUMN invoice_item_id INTEGER REFERENCES invoice_items(id);

-- The mechanic of a labour line.
ALTER TABLE invoice_items ADD COLUMN staff_id INTEGER REFERENCES staff(id);
