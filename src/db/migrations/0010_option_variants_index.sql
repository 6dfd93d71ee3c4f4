-- The variants that are options of a product (not its default), found without reading every variant:
-- reports tell option sales apart from the rest on every run.
CREATE INDEX idx_variants_options ON product_variants (product_id) WHERE is_default = 0;
