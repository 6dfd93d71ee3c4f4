-- A text search's count before the kept line index is in: every product a text hits lists one line,
-- its default variant's, unless it is among the few on these indexes (deleted or inactive, or with
-- another variant or a deleted default) or in products_without_variants, so the count need not
-- read the products hit.
CREATE INDEX idx_products_unlisted ON products (id) WHERE deleted_at IS NOT NULL OR is_active IS NOT 1;
CREATE INDEX idx_variants_not_plain ON product_variants (product_id)
    WHERE is_default IS NOT 1 OR deleted_at IS NOT NULL;

-- The products that have no variant row at all, and so list no line; kept by the triggers below in
-- the same statement as each write, as an index would be if one could hold an absence.
CREATE TABLE products_without_variants (
    product_id INTEGER PRIMARY KEY
);
INSERT INTO products_without_variants (product_id)
SELECT p.id FROM products p WHERE NOT EXISTS (SELECT 1 FROM product_variants v WHERE v.product_id = p.id);

CREATE TRIGGER products_without_variants_product_added AFTER INSERT ON products
WHEN NOT EXISTS (SELECT 1 FROM product_variants v WHERE v.product_id = new.id)
BEGIN
    INSERT OR IGNORE INTO products_without_variants (product_id) VALUES (new.id);
END;
CREATE TRIGGER products_without_variants_product_renumbered AFTER UPDATE OF id ON products
BEGIN
    DELETE FROM products_without_variants WHERE product_id = old.id;
    INSERT OR IGNORE INTO products_without_variants (product_id)
    SELECT new.id WHERE NOT EXISTS (SELECT 1 FROM product_variants v WHERE v.product_id = new.id);
END;
CREATE TRIGGER products_without_variants_product_removed AFTER DELETE ON products
BEGIN
    DELETE FROM products_without_variants WHERE product_id = old.id;
END;
CREATE TRIGGER products_without_variants_variant_added AFTER INSERT ON product_variants
BEGIN
    DELETE FROM products_without_variants WHERE product_id = new.product_id;
END;
CREATE TRIGGER products_without_variants_variant_moved AFTER UPDATE OF product_id ON product_variants
BEGIN
    DELETE FROM products_without_variants WHERE product_id = new.product_id;
    INSERT OR IGNORE INTO products_without_variants (product_id)
    SELECT old.product_id WHERE EXISTS (SELECT 1 FROM products p WHERE p.id = old.product_id)
        AND NOT EXISTS (SELECT 1 FROM product_variants v WHERE v.product_id = old.product_id);
END;
CREATE TRIGGER products_without_variants_variant_removed AFTER DELETE ON product_variants
BEGIN
    INSERT OR IGNORE INTO products_without_variants (product_id)
    SELECT old.product_id WHERE EXISTS (SELECT 1 FROM products p WHERE p.id = old.product_id)
        AND NOT EXISTS (SELECT 1 FROM product_variants v WHERE v.product_id = old.product_id);
END;
