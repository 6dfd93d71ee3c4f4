-- The stock list's first pages read straight from the tables, before the kept order is in, without
-- a pass over every variant: the listed variants counted in the stored stock figures (moved by the
-- same triggers as the other figures), the page walked in name order on an index of the products'
-- lowered names, and the low-stock filter walked on an index of only the products with a reorder point.
--   listed  variants counted by the other figures (live, of a live stock product)
ALTER TABLE stock_figures ADD COLUMN listed INTEGER NOT NULL DEFAULT 0;

CREATE TRIGGER stock_figure_listed INSTEAD OF INSERT ON stock_figure_changes
WHEN NEW.counted IS NOT NEW.was_counted
BEGIN
    UPDATE stock_figures SET listed = listed + NEW.counted - NEW.was_counted WHERE id = 1;
END;

UPDATE stock_figures SET listed = (
    SELECT COUNT(*) FROM product_variants v JOIN products p ON p.id = v.product_id
    WHERE v.deleted_at IS NULL AND p.deleted_at IS NULL AND p.kind = 'stock')
WHERE id = 1;

-- On the lowered name, which only the list's walk orders by: an index with the live stock
-- products' condition would be taken by every statement that reads them all, in place of the
-- quicker pass over the variants.
CREATE INDEX idx_products_lower_name ON products (lower(name));
CREATE INDEX idx_products_stock_reorder ON products (reorder_point_milli)
    WHERE reorder_point_milli > 0 AND deleted_at IS NULL AND kind = 'stock';
