-- The whole shop's stock figures (the dashboard's attention counts, the stock value), kept as one
-- stored row that triggers move with every write to what they are made of, so that reading them
-- never takes a pass over every variant. A variant counts when it and its product are live and
-- the product is a stock product; its stock is the sum of its levels' qty_milli (damaged stock
-- kept apart does not count), 0 without a level.
--   low_stock    active product (is_active 1), reorder point above 0, stock at or below it
--   below_zero   active product, stock below 0
--   value_paisa  Σ stock above 0 times the variant's cost, per variant / 1000 rounded half up
--   value_exact  0 once a step of the value passed 64 bits: value_paisa is then not kept, and
--                the value is summed from the tables instead
CREATE TABLE stock_figures (
    id          INTEGER PRIMARY KEY CHECK (id = 1),
    low_stock   INTEGER NOT NULL,
    below_zero  INTEGER NOT NULL,
    value_paisa INTEGER NOT NULL,
    value_exact INTEGER NOT NULL
);

-- Each variant with what its figures are made of, as the tables hold them now.
CREATE VIEW stock_figure_variants AS
SELECT v.id AS variant_id, v.product_id AS product_id, v.deleted_at IS NULL AS variant_live,
       v.deleted_at IS NULL AND p.deleted_at IS NULL AND p.kind = 'stock' AS counted, p.is_active = 1 AS active,
       p.reorder_point_milli AS reorder_point_milli, v.cost_paisa AS cost_paisa,
       (SELECT COALESCE(SUM(s.qty_milli), 0) FROM stock_levels s WHERE s.variant_id = v.id) AS on_hand_milli
FROM product_variants v JOIN products p ON p.id = v.product_id;

-- One variant's figures before and after a write; a row inserted here moves the stored figures
-- by the difference. Written only by the triggers below.
CREATE VIEW stock_figure_changes AS
SELECT 0 AS was_counted, 0 AS was_active, 0 AS was_reorder_point_milli, 0 AS was_cost_paisa,
       0 AS was_on_hand_milli, 0 AS counted, 0 AS active, 0 AS reorder_point_milli, 0 AS cost_paisa,
       0 AS on_hand_milli
WHERE 0;

-- SQLite turns an integer sum or product past 64 bits into a REAL: such a value step marks the
-- value as not kept instead of storing an inexact figure.
CREATE TRIGGER stock_figure_change INSTEAD OF INSERT ON stock_figure_changes
BEGIN
    UPDATE stock_figures SET
        low_stock = low_stock
            + (NEW.counted AND NEW.active AND NEW.reorder_point_milli > 0
               AND NEW.on_hand_milli <= NEW.reorder_point_milli)
            - (NEW.was_counted AND NEW.was_active AND NEW.was_reorder_point_milli > 0
               AND NEW.was_on_hand_milli <= NEW.was_reorder_point_milli),
        below_zero = below_zero
            + (NEW.counted AND NEW.active AND NEW.on_hand_milli < 0)
            - (NEW.was_counted AND NEW.was_active AND NEW.was_on_hand_milli < 0)
    WHERE id = 1;
    UPDATE stock_figures SET value_exact = 0
    WHERE id = 1 AND typeof(value_paisa
        + CASE WHEN NEW.counted AND NEW.on_hand_milli > 0
               THEN (NEW.on_hand_milli * NEW.cost_paisa + 500) / 1000 ELSE 0 END
        - CASE WHEN NEW.was_counted AND NEW.was_on_hand_milli > 0
               THEN (NEW.was_on_hand_milli * NEW.was_cost_paisa + 500) / 1000 ELSE 0 END) <> 'integer';
    UPDATE stock_figures SET value_paisa = value_paisa
        + CASE WHEN NEW.counted AND NEW.on_hand_milli > 0
               THEN (NEW.on_hand_milli * NEW.cost_paisa + 500) / 1000 ELSE 0 END
        - CASE WHEN NEW.was_counted AND NEW.was_on_hand_milli > 0
               THEN (NEW.was_on_hand_milli * NEW.was_cost_paisa + 500) / 1000 ELSE 0 END
    WHERE id = 1 AND value_exact = 1;
END;

CREATE TRIGGER stock_figures_level_added AFTER INSERT ON stock_levels
BEGIN
    INSERT INTO stock_figure_changes
    SELECT counted, active, reorder_point_milli, cost_paisa, on_hand_milli - NEW.qty_milli,
           counted, active, reorder_point_milli, cost_paisa, on_hand_milli
    FROM stock_figure_variants WHERE variant_id = NEW.variant_id;
END;

CREATE TRIGGER stock_figures_level_removed AFTER DELETE ON stock_levels
BEGIN
    INSERT INTO stock_figure_changes
    SELECT counted, active, reorder_point_milli, cost_paisa, on_hand_milli + OLD.qty_milli,
           counted, active, reorder_point_milli, cost_paisa, on_hand_milli
    FROM stock_figure_variants WHERE variant_id = OLD.variant_id;
END;

CREATE TRIGGER stock_figures_level_changed AFTER UPDATE OF variant_id, qty_milli ON stock_levels
WHEN OLD.qty_milli IS NOT NEW.qty_milli OR OLD.variant_id IS NOT NEW.variant_id
BEGIN
    INSERT INTO stock_figure_changes
    SELECT counted, active, reorder_point_milli, cost_paisa,
           on_hand_milli + OLD.qty_milli - CASE WHEN NEW.variant_id = OLD.variant_id THEN NEW.qty_milli ELSE 0 END,
           counted, active, reorder_point_milli, cost_paisa, on_hand_milli
    FROM stock_figure_variants WHERE variant_id = OLD.variant_id;
    INSERT INTO stock_figure_changes
    SELECT counted, active, reorder_point_milli, cost_paisa, on_hand_milli - NEW.qty_milli,
           counted, active, reorder_point_milli, cost_paisa, on_hand_milli
    FROM stock_figure_variants WHERE variant_id = NEW.variant_id AND NEW.variant_id <> OLD.variant_id;
END;

CREATE TRIGGER stock_figures_variant_added AFTER INSERT ON product_variants
BEGIN
    INSERT INTO stock_figure_changes
    SELECT 0, 0, 0, 0, 0, counted, active, reorder_point_milli, cost_paisa, on_hand_milli
    FROM stock_figure_variants WHERE variant_id = NEW.id;
END;

CREATE TRIGGER stock_figures_variant_removed AFTER DELETE ON product_variants
BEGIN
    INSERT INTO stock_figure_changes
    SELECT OLD.deleted_at IS NULL AND p.deleted_at IS NULL AND p.kind = 'stock', p.is_active = 1,
           p.reorder_point_milli, OLD.cost_paisa,
           (SELECT COALESCE(SUM(s.qty_milli), 0) FROM stock_levels s WHERE s.variant_id = OLD.id),
           0, 0, 0, 0, 0
    FROM products p WHERE p.id = OLD.product_id;
END;

CREATE TRIGGER stock_figures_variant_changed AFTER UPDATE OF product_id, cost_paisa, deleted_at ON product_variants
WHEN OLD.product_id IS NOT NEW.product_id OR OLD.cost_paisa IS NOT NEW.cost_paisa
     OR (OLD.deleted_at IS NULL) <> (NEW.deleted_at IS NULL)
BEGIN
    INSERT INTO stock_figure_changes
    SELECT OLD.deleted_at IS NULL AND p.deleted_at IS NULL AND p.kind = 'stock', p.is_active = 1,
           p.reorder_point_milli, OLD.cost_paisa, f.on_hand_milli,
           f.counted, f.active, f.reorder_point_milli, f.cost_paisa, f.on_hand_milli
    FROM stock_figure_variants f, products p WHERE f.variant_id = NEW.id AND p.id = OLD.product_id;
END;

CREATE TRIGGER stock_figures_product_changed
AFTER UPDATE OF kind, is_active, reorder_point_milli, deleted_at ON products
WHEN OLD.kind IS NOT NEW.kind OR OLD.is_active IS NOT NEW.is_active
     OR OLD.reorder_point_milli IS NOT NEW.reorder_point_milli OR (OLD.deleted_at IS NULL) <> (NEW.deleted_at IS NULL)
BEGIN
    INSERT INTO stock_figure_changes
    SELECT f.variant_live AND OLD.deleted_at IS NULL AND OLD.kind = 'stock', OLD.is_active = 1,
           OLD.reorder_point_milli, f.cost_paisa, f.on_hand_milli,
           f.counted, f.active, f.reorder_point_milli, f.cost_paisa, f.on_hand_milli
    FROM stock_figure_variants f WHERE f.product_id = NEW.id;
END;

-- The figures of the shop as it stands. The value is summed only when no step of it can pass 64
-- bits: every term is at least 0, so a total under 9e18 (counted in floating point) is safe.
INSERT INTO stock_figures (id, low_stock, below_zero, value_paisa, value_exact)
SELECT 1, COALESCE(SUM(counted AND active AND reorder_point_milli > 0 AND on_hand_milli <= reorder_point_milli), 0),
       COALESCE(SUM(counted AND active AND on_hand_milli < 0), 0), 0,
       TOTAL(CASE WHEN counted AND on_hand_milli > 0 THEN on_hand_milli * 1.0 * cost_paisa / 1000 ELSE 0 END) < 9e18
FROM stock_figure_variants;
UPDATE stock_figures SET value_paisa = (
    SELECT COALESCE(SUM(CASE WHEN counted AND on_hand_milli > 0 THEN (on_hand_milli * cost_paisa + 500) / 1000 ELSE 0 END), 0)
    FROM stock_figure_variants)
WHERE value_exact = 1;
