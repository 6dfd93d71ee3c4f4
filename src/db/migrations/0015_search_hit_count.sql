-- A text search's count before the kept line index is in: every product a text hits lists one line,
-- its default variant's, unless it is among the few on these indexes (deleted or inactive, or with
-- another variant or a deleted default), so the count need not read the products hit.
CREATE INDEX idx_products_unlisted ON products (id) WHERE deleted_at IS NOT NULL OR is_active IS NOT 1;
CREATE INDEX idx_variants_not_plain ON product_variants (product_id)
    WHERE is_default IS NOT 1 OR deleted_at IS NOT NULL;
