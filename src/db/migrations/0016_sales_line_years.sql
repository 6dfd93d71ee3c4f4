-- The day sums of the invoice lines keep the lines' quantity too (qty_milli: the sum of their
-- stock quantities), and the same sums are kept per calendar year and product (sales_line_years),
-- so that a long period's sales per product are read from a row per product and year, the days
-- at its ends from the day rows, instead of from every line and its bill: a busy year sells each
-- of 100,000 products on a few days, as many day rows as lines. A step of a figure past 64 bits
-- clears the row's exact flag as the day rows' figures do. The views and triggers that move the
-- sums are made again with the quantity and the year rows.
DROP TRIGGER sales_line_days_invoice_changed;
DROP TRIGGER sales_line_days_invoice_leaving;
DROP TRIGGER sales_line_days_line_changed;
DROP TRIGGER sales_line_days_line_leaving;
DROP TRIGGER sales_line_days_line_removed;
DROP TRIGGER sales_line_days_line_added;
DROP TRIGGER sales_line_day_change;
DROP VIEW sales_line_day_changes;
DROP VIEW sales_line_day_parts;

ALTER TABLE sales_line_days ADD COLUMN qty_milli INTEGER NOT NULL DEFAULT 0;

-- The same sums per year ("YYYY") and product (0 for the lines without one), all kinds and variants
-- together.
CREATE TABLE sales_line_years (
    year             TEXT NOT NULL,
    product_id       INTEGER NOT NULL,
    lines            INTEGER NOT NULL,
    qty_milli        INTEGER NOT NULL,
    line_total_paisa INTEGER NOT NULL,
    cost_paisa       INTEGER NOT NULL,
    exact            INTEGER NOT NULL,
    PRIMARY KEY (year, product_id)
) WITHOUT ROWID;

-- Each line of a live invoice with its day, group and figures, as the tables hold them now.
CREATE VIEW sales_line_day_parts AS
SELECT it.id AS line_id, it.invoice_id AS invoice_id, i.business_date AS business_date, it.kind AS kind,
       COALESCE(it.product_id, 0) AS product_id, COALESCE(it.variant_id, 0) AS variant_id,
       it.qty_milli AS qty_milli, it.line_total_paisa AS line_total_paisa,
       CASE WHEN it.unit_price_paisa <> it.charged_price_paisa THEN
           CASE WHEN COALESCE(it.sale_qty_milli, it.qty_milli) * it.unit_price_paisa >= 0
                THEN (COALESCE(it.sale_qty_milli, it.qty_milli) * it.unit_price_paisa + 500) / 1000
                ELSE (COALESCE(it.sale_qty_milli, it.qty_milli) * it.unit_price_paisa - 500) / 1000 END
         - CASE WHEN COALESCE(it.sale_qty_milli, it.qty_milli) * it.charged_price_paisa >= 0
                THEN (COALESCE(it.sale_qty_milli, it.qty_milli) * it.charged_price_paisa + 500) / 1000
                ELSE (COALESCE(it.sale_qty_milli, it.qty_milli) * it.charged_price_paisa - 500) / 1000 END
       ELSE 0 END AS itemized_paisa,
       CASE WHEN it.kind <> 'product' THEN 0
            WHEN it.qty_milli * it.cost_paisa >= 0 THEN (it.qty_milli * it.cost_paisa + 500) / 1000
            ELSE (it.qty_milli * it.cost_paisa - 500) / 1000 END AS cost_paisa,
       it.line_discount_paisa AS line_discount_paisa
FROM invoice_items it JOIN invoices i ON i.id = it.invoice_id
WHERE i.deleted_at IS NULL;

-- Lines added to (sign 1) or taken from (sign -1) their day's group; a row inserted here moves the
-- stored sums. Written only by the triggers below.
CREATE VIEW sales_line_day_changes AS
SELECT 0 AS sign, '' AS business_date, '' AS kind, 0 AS product_id, 0 AS variant_id, 0 AS qty_milli,
       0 AS line_total_paisa, 0 AS itemized_paisa, 0 AS cost_paisa, 0 AS line_discount_paisa
WHERE 0;

CREATE TRIGGER sales_line_day_change INSTEAD OF INSERT ON sales_line_day_changes
BEGIN
    INSERT INTO sales_line_days (business_date, kind, product_id, variant_id, lines, qty_milli, line_total_paisa,
                                 itemized_paisa, cost_paisa, line_discount_paisa, exact)
    VALUES (NEW.business_date, NEW.kind, NEW.product_id, NEW.variant_id, NEW.sign, NEW.sign * NEW.qty_milli,
            NEW.sign * NEW.line_total_paisa, NEW.sign * NEW.itemized_paisa, NEW.sign * NEW.cost_paisa,
            NEW.sign * NEW.line_discount_paisa,
            typeof(NEW.sign * NEW.qty_milli) = 'integer' AND typeof(NEW.sign * NEW.line_total_paisa) = 'integer'
            AND typeof(NEW.sign * NEW.itemized_paisa) = 'integer' AND typeof(NEW.sign * NEW.cost_paisa) = 'integer'
            AND typeof(NEW.sign * NEW.line_discount_paisa) = 'integer')
    ON CONFLICT (business_date, kind, product_id, variant_id) DO UPDATE SET
        exact = exact AND excluded.exact
            AND typeof(qty_milli + excluded.qty_milli) = 'integer'
            AND typeof(line_total_paisa + excluded.line_total_paisa) = 'integer'
            AND typeof(itemized_paisa + excluded.itemized_paisa) = 'integer'
            AND typeof(cost_paisa + excluded.cost_paisa) = 'integer'
            AND typeof(line_discount_paisa + excluded.line_discount_paisa) = 'integer',
        lines = lines + excluded.lines,
        qty_milli = qty_milli + excluded.qty_milli,
        line_total_paisa = line_total_paisa + excluded.line_total_paisa,
        itemized_paisa = itemized_paisa + excluded.itemized_paisa,
        cost_paisa = cost_paisa + excluded.cost_paisa,
        line_discount_paisa = line_discount_paisa + excluded.line_discount_paisa;
    DELETE FROM sales_line_days
    WHERE business_date = NEW.business_date AND kind = NEW.kind AND product_id = NEW.product_id
      AND variant_id = NEW.variant_id AND lines = 0;
    INSERT INTO sales_line_years (year, product_id, lines, qty_milli, line_total_paisa, cost_paisa, exact)
    VALUES (substr(NEW.business_date, 1, 4), NEW.product_id, NEW.sign, NEW.sign * NEW.qty_milli,
            NEW.sign * NEW.line_total_paisa, NEW.sign * NEW.cost_paisa,
            typeof(NEW.sign * NEW.qty_milli) = 'integer' AND typeof(NEW.sign * NEW.line_total_paisa) = 'integer'
            AND typeof(NEW.sign * NEW.cost_paisa) = 'integer')
    ON CONFLICT (year, product_id) DO UPDATE SET
        exact = exact AND excluded.exact
            AND typeof(qty_milli + excluded.qty_milli) = 'integer'
            AND typeof(line_total_paisa + excluded.line_total_paisa) = 'integer'
            AND typeof(cost_paisa + excluded.cost_paisa) = 'integer',
        lines = lines + excluded.lines,
        qty_milli = qty_milli + excluded.qty_milli,
        line_total_paisa = line_total_paisa + excluded.line_total_paisa,
        cost_paisa = cost_paisa + excluded.cost_paisa;
    DELETE FROM sales_line_years
    WHERE year = substr(NEW.business_date, 1, 4) AND product_id = NEW.product_id AND lines = 0;
END;

CREATE TRIGGER sales_line_days_line_added AFTER INSERT ON invoice_items
BEGIN
    INSERT INTO sales_line_day_changes
    SELECT 1, business_date, kind, product_id, variant_id, qty_milli, line_total_paisa, itemized_paisa, cost_paisa,
           line_discount_paisa
    FROM sales_line_day_parts WHERE line_id = NEW.id;
END;

CREATE TRIGGER sales_line_days_line_removed BEFORE DELETE ON invoice_items
BEGIN
    INSERT INTO sales_line_day_changes
    SELECT -1, business_date, kind, product_id, variant_id, qty_milli, line_total_paisa, itemized_paisa, cost_paisa,
           line_discount_paisa
    FROM sales_line_day_parts WHERE line_id = OLD.id;
END;

CREATE TRIGGER sales_line_days_line_leaving BEFORE UPDATE OF invoice_id, kind, product_id, variant_id, qty_milli,
    sale_qty_milli, unit_price_paisa, charged_price_paisa, cost_paisa, line_discount_paisa, line_total_paisa
    ON invoice_items
BEGIN
    INSERT INTO sales_line_day_changes
    SELECT -1, business_date, kind, product_id, variant_id, qty_milli, line_total_paisa, itemized_paisa, cost_paisa,
           line_discount_paisa
    FROM sales_line_day_parts WHERE line_id = OLD.id;
END;

CREATE TRIGGER sales_line_days_line_changed AFTER UPDATE OF invoice_id, kind, product_id, variant_id, qty_milli,
    sale_qty_milli, unit_price_paisa, charged_price_paisa, cost_paisa, line_discount_paisa, line_total_paisa
    ON invoice_items
BEGIN
    INSERT INTO sales_line_day_changes
    SELECT 1, business_date, kind, product_id, variant_id, qty_milli, line_total_paisa, itemized_paisa, cost_paisa,
           line_discount_paisa
    FROM sales_line_day_parts WHERE line_id = NEW.id;
END;

-- A bill moved to another day, voided or brought back moves all its lines.
CREATE TRIGGER sales_line_days_invoice_leaving BEFORE UPDATE OF business_date, deleted_at ON invoices
WHEN OLD.business_date IS NOT NEW.business_date OR (OLD.deleted_at IS NULL) <> (NEW.deleted_at IS NULL)
BEGIN
    INSERT INTO sales_line_day_changes
    SELECT -1, business_date, kind, product_id, variant_id, qty_milli, line_total_paisa, itemized_paisa, cost_paisa,
           line_discount_paisa
    FROM sales_line_day_parts WHERE invoice_id = OLD.id;
END;

CREATE TRIGGER sales_line_days_invoice_changed AFTER UPDATE OF business_date, deleted_at ON invoices
WHEN OLD.business_date IS NOT NEW.business_date OR (OLD.deleted_at IS NULL) <> (NEW.deleted_at IS NULL)
BEGIN
    INSERT INTO sales_line_day_changes
    SELECT 1, business_date, kind, product_id, variant_id, qty_milli, line_total_paisa, itemized_paisa, cost_paisa,
           line_discount_paisa
    FROM sales_line_day_parts WHERE invoice_id = NEW.id;
END;

-- The lines written so far summed again with their quantities and per year, each through the
-- trigger's steps, so that a figure past 64 bits marks its row instead of failing the migration as
-- SUM would.
DELETE FROM sales_line_days;
INSERT INTO sales_line_day_changes
SELECT 1, business_date, kind, product_id, variant_id, qty_milli, line_total_paisa, itemized_paisa, cost_paisa,
       line_discount_paisa
FROM sales_line_day_parts ORDER BY business_date, kind, product_id, variant_id;
