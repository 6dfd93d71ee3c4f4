-- The full schema of every module. Released migrations never change: later schema changes
-- are new migrations appended after this one.

-- Configuration ------------------------------------------------------------------------------

CREATE TABLE app_meta (
    key   TEXT PRIMARY KEY,
    value TEXT NOT NULL
);

CREATE TABLE shop_settings (
    id                         INTEGER PRIMARY KEY CHECK (id = 1),
    setup_complete             INTEGER NOT NULL DEFAULT 0,
    shop_name                  TEXT NOT NULL DEFAULT '',
    owner_name                 TEXT NOT NULL DEFAULT '',
    branch_name                TEXT NOT NULL DEFAULT '',
    city                       TEXT NOT NULL DEFAULT '',
    address                    TEXT NOT NULL DEFAULT '',
    phone                      TEXT NOT NULL DEFAULT '',
    phone2                     TEXT NOT NULL DEFAULT '',
    email                      TEXT NOT NULL DEFAULT '',
    ntn                        TEXT NOT NULL DEFAULT '',
    gst_number                 TEXT NOT NULL DEFAULT '',
    logo                       BLOB,
    logo_mime                  TEXT,
    tagline                    TEXT NOT NULL DEFAULT '',
    footer_text                TEXT NOT NULL DEFAULT '',
    bank_details               TEXT NOT NULL DEFAULT '',
    theme_colors               TEXT NOT NULL DEFAULT '',
    language                   TEXT NOT NULL DEFAULT 'en',
    timezone                   TEXT NOT NULL DEFAULT 'Asia/Karachi',
    business_day_start_hour    INTEGER NOT NULL DEFAULT 0
                               CHECK (business_day_start_hour BETWEEN 0 AND 23),
    idle_lock_minutes          INTEGER NOT NULL DEFAULT 15
                               CHECK (idle_lock_minutes BETWEEN 1 AND 1440),
    page_size                  TEXT NOT NULL DEFAULT 'a5'
                               CHECK (page_size IN ('a4', 'a5', 'a6', 'thermal80')),
    invoice_prefix             TEXT NOT NULL DEFAULT 'INV',
    invoice_number_format      TEXT NOT NULL DEFAULT '{PREFIX}-{YY}{MM}-{SEQ:5}',
    gst_invoice_number_format  TEXT NOT NULL DEFAULT '',
    gst_rate_bp                INTEGER NOT NULL DEFAULT 1800 CHECK (gst_rate_bp BETWEEN 0 AND 10000),
    gst_mode                   TEXT NOT NULL DEFAULT 'inclusive'
                               CHECK (gst_mode IN ('inclusive', 'exclusive')),
    round_to_rupee             INTEGER NOT NULL DEFAULT 1,
    price_edit_mode            TEXT NOT NULL DEFAULT 'catalog'
                               CHECK (price_edit_mode IN ('catalog', 'editable')),
    itemized_discounts         INTEGER NOT NULL DEFAULT 1,
    product_based_discounts    INTEGER NOT NULL DEFAULT 0,
    sales_person_enabled       INTEGER NOT NULL DEFAULT 0,
    card_fields                INTEGER NOT NULL DEFAULT 0,
    cheque_fields              INTEGER NOT NULL DEFAULT 0,
    service_charges_enabled    INTEGER NOT NULL DEFAULT 0,
    shipping_enabled           INTEGER NOT NULL DEFAULT 0,
    shipping_default_paisa     INTEGER NOT NULL DEFAULT 0,
    dock_stations              INTEGER NOT NULL DEFAULT 0 CHECK (dock_stations BETWEEN 0 AND 50),
    walkin_dock_men            INTEGER NOT NULL DEFAULT 0,
    cnic_on_invoice            INTEGER NOT NULL DEFAULT 0,
    additional_text_enabled    INTEGER NOT NULL DEFAULT 0,
    additional_text_caption    TEXT NOT NULL DEFAULT '',
    additional_text_on_invoice INTEGER NOT NULL DEFAULT 0,
    sell_zero_stock            INTEGER NOT NULL DEFAULT 1,
    inventory_inline_edit      INTEGER NOT NULL DEFAULT 0,
    auto_print                 INTEGER NOT NULL DEFAULT 0,
    default_credit_limit_paisa INTEGER,
    return_policy_days         INTEGER NOT NULL DEFAULT 7,
    scale_barcode_prefix       TEXT NOT NULL DEFAULT '',
    scale_item_digits          INTEGER NOT NULL DEFAULT 5,
    scale_value_kind           TEXT NOT NULL DEFAULT 'weight'
                               CHECK (scale_value_kind IN ('weight', 'price')),
    scale_value_digits         INTEGER NOT NULL DEFAULT 5,
    loyalty_rupees_per_point   INTEGER NOT NULL DEFAULT 100,
    loyalty_point_value_paisa  INTEGER NOT NULL DEFAULT 100,
    loyalty_min_redeem_points  INTEGER NOT NULL DEFAULT 100,
    loyalty_expiry_days        INTEGER NOT NULL DEFAULT 0,
    auto_backup_enabled        INTEGER NOT NULL DEFAULT 1,
    backup_folder              TEXT NOT NULL DEFAULT '',
    updated_at                 TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    updated_by                 INTEGER REFERENCES users(id)
);

CREATE TABLE business_profile (
    id              INTEGER PRIMARY KEY CHECK (id = 1),
    industry        TEXT NOT NULL DEFAULT '',
    profile_version INTEGER NOT NULL DEFAULT 0,
    updated_at      TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    updated_by      INTEGER REFERENCES users(id)
);

CREATE TABLE business_modules (
    module     TEXT PRIMARY KEY,
    enabled    INTEGER NOT NULL DEFAULT 0,
    updated_at TEXT NOT NULL,
    updated_by INTEGER REFERENCES users(id)
);

-- Audit log: a hash chain, so rows are only ever appended --------------------------------------

CREATE TABLE audit_log (
    id          INTEGER PRIMARY KEY,
    at          TEXT NOT NULL,
    user_id     INTEGER REFERENCES users(id),
    action      TEXT NOT NULL,
    entity      TEXT NOT NULL,
    entity_id   TEXT,
    before_json TEXT,
    after_json  TEXT,
    reason      TEXT,
    prev_hash   TEXT NOT NULL,
    hash        TEXT NOT NULL
);
CREATE INDEX idx_audit_entity ON audit_log (entity, entity_id);
CREATE INDEX idx_audit_at ON audit_log (at);

CREATE TRIGGER audit_log_no_update BEFORE UPDATE ON audit_log
BEGIN
    SELECT RAISE(ABORT, 'audit_log is append-only');
END;
CREATE TRIGGER audit_log_no_delete BEFORE DELETE ON audit_log
BEGIN
    SELECT RAISE(ABORT, 'audit_log is append-only');
END;

-- Users and staff ----------------------------------------------------------------------------

CREATE TABLE users (
    id              INTEGER PRIMARY KEY,
    uuid            TEXT NOT NULL UNIQUE,
    name            TEXT NOT NULL,
    username        TEXT NOT NULL COLLATE NOCASE UNIQUE,
    role            TEXT NOT NULL CHECK (role IN ('admin', 'manager', 'cashier')),
    auth_kind       TEXT NOT NULL DEFAULT 'pin' CHECK (auth_kind IN ('pin', 'password')),
    secret_hash     TEXT NOT NULL,
    is_active       INTEGER NOT NULL DEFAULT 1,
    failed_attempts INTEGER NOT NULL DEFAULT 0,
    locked_until    TEXT,
    font_scale_pct  INTEGER NOT NULL DEFAULT 100,
    last_login_at   TEXT,
    created_at      TEXT NOT NULL,
    updated_at      TEXT NOT NULL,
    created_by      INTEGER REFERENCES users(id),
    updated_by      INTEGER REFERENCES users(id)
);

-- The defaults are the flags of a cashier.
CREATE TABLE user_permissions (
    user_id                INTEGER PRIMARY KEY REFERENCES users(id),
    can_add_inventory      INTEGER NOT NULL DEFAULT 0,
    can_edit_invoice       INTEGER NOT NULL DEFAULT 1,
    can_delete_invoice     INTEGER NOT NULL DEFAULT 0,
    can_delete_supplier    INTEGER NOT NULL DEFAULT 0,
    can_see_analytics      INTEGER NOT NULL DEFAULT 0,
    can_see_expenses       INTEGER NOT NULL DEFAULT 1,
    can_see_reports        INTEGER NOT NULL DEFAULT 0,
    can_edit_expense       INTEGER NOT NULL DEFAULT 0,
    can_delete_expense     INTEGER NOT NULL DEFAULT 0,
    can_download_products  INTEGER NOT NULL DEFAULT 0,
    can_download_sales     INTEGER NOT NULL DEFAULT 0,
    can_download_purchases INTEGER NOT NULL DEFAULT 0,
    show_dashboard_graphs  INTEGER NOT NULL DEFAULT 0,
    show_dashboard_stats   INTEGER NOT NULL DEFAULT 0,
    max_discount_kind      TEXT NOT NULL DEFAULT 'none'
                           CHECK (max_discount_kind IN ('none', 'amount', 'percent')),
    max_discount_value     INTEGER NOT NULL DEFAULT 0 CHECK (max_discount_value >= 0),
    updated_at             TEXT NOT NULL
);

CREATE TABLE staff (
    id            INTEGER PRIMARY KEY,
    uuid          TEXT NOT NULL UNIQUE,
    name          TEXT NOT NULL,
    role          TEXT NOT NULL DEFAULT 'service_man'
                  CHECK (role IN ('sales_person', 'service_man', 'mechanic', 'washer', 'other')),
    phone         TEXT NOT NULL DEFAULT '',
    phone_key     TEXT NOT NULL DEFAULT '',
    cnic          TEXT NOT NULL DEFAULT '',
    user_id       INTEGER REFERENCES users(id),
    joining_date  TEXT,
    is_active     INTEGER NOT NULL DEFAULT 1,
    created_at    TEXT NOT NULL,
    updated_at    TEXT NOT NULL,
    created_by    INTEGER REFERENCES users(id),
    updated_by    INTEGER REFERENCES users(id),
    deleted_at    TEXT,
    deleted_by    INTEGER REFERENCES users(id),
    delete_reason TEXT
);
CREATE INDEX idx_staff_phone ON staff (phone_key);

-- Catalogue ----------------------------------------------------------------------------------

CREATE TABLE categories (
    id                            INTEGER PRIMARY KEY,
    uuid                          TEXT NOT NULL UNIQUE,
    parent_id                     INTEGER REFERENCES categories(id),
    code                          TEXT NOT NULL DEFAULT '',
    name                          TEXT NOT NULL,
    name_2                        TEXT NOT NULL DEFAULT '',
    color                         TEXT NOT NULL DEFAULT '',
    allow_purchase                INTEGER NOT NULL DEFAULT 0,
    commission_kind               TEXT NOT NULL DEFAULT 'none'
                                  CHECK (commission_kind IN ('none', 'fixed', 'percent')),
    commission_value              INTEGER NOT NULL DEFAULT 0,
    loyalty_points_per_100_rupees INTEGER NOT NULL DEFAULT 1,
    sort_order                    INTEGER NOT NULL DEFAULT 0,
    is_active                     INTEGER NOT NULL DEFAULT 1,
    created_at                    TEXT NOT NULL,
    updated_at                    TEXT NOT NULL,
    created_by                    INTEGER REFERENCES users(id),
    updated_by                    INTEGER REFERENCES users(id),
    deleted_at                    TEXT,
    deleted_by                    INTEGER REFERENCES users(id),
    delete_reason                 TEXT
);
CREATE INDEX idx_categories_parent ON categories (parent_id);

CREATE TABLE brands (
    id            INTEGER PRIMARY KEY,
    uuid          TEXT NOT NULL UNIQUE,
    name          TEXT NOT NULL,
    is_active     INTEGER NOT NULL DEFAULT 1,
    created_at    TEXT NOT NULL,
    updated_at    TEXT NOT NULL,
    deleted_at    TEXT,
    deleted_by    INTEGER REFERENCES users(id),
    delete_reason TEXT
);
-- A deleted brand's name is free again.
CREATE UNIQUE INDEX idx_brands_name ON brands (name COLLATE NOCASE) WHERE deleted_at IS NULL;

CREATE TABLE units (
    id            INTEGER PRIMARY KEY,
    uuid          TEXT NOT NULL UNIQUE,
    code          TEXT NOT NULL COLLATE NOCASE UNIQUE,
    name          TEXT NOT NULL,
    is_fractional INTEGER NOT NULL DEFAULT 0,
    is_active     INTEGER NOT NULL DEFAULT 1,
    created_at    TEXT NOT NULL,
    updated_at    TEXT NOT NULL
);

-- 1 from-unit = factor_milli / 1000 to-units; product_id NULL = for every product.
CREATE TABLE unit_conversions (
    id           INTEGER PRIMARY KEY,
    uuid         TEXT NOT NULL UNIQUE,
    product_id   INTEGER REFERENCES products(id),
    from_unit_id INTEGER NOT NULL REFERENCES units(id),
    to_unit_id   INTEGER NOT NULL REFERENCES units(id),
    factor_milli INTEGER NOT NULL CHECK (factor_milli > 0),
    created_at   TEXT NOT NULL,
    updated_at   TEXT NOT NULL
);
CREATE UNIQUE INDEX idx_unit_conv
    ON unit_conversions (COALESCE(product_id, 0), from_unit_id, to_unit_id);

CREATE TABLE products (
    id                    INTEGER PRIMARY KEY,
    uuid                  TEXT NOT NULL UNIQUE,
    kind                  TEXT NOT NULL DEFAULT 'stock'
                          CHECK (kind IN ('stock', 'service', 'package', 'membership')),
    name                  TEXT NOT NULL,
    name_2                TEXT NOT NULL DEFAULT '',
    code                  TEXT NOT NULL DEFAULT '',
    brand_id              INTEGER REFERENCES brands(id),
    category_id           INTEGER REFERENCES categories(id),
    details               TEXT NOT NULL DEFAULT '',
    image                 BLOB,
    image_mime            TEXT,
    unit_id               INTEGER REFERENCES units(id),
    purchase_unit_id      INTEGER REFERENCES units(id),
    sale_unit_id          INTEGER REFERENCES units(id),
    reorder_point_milli   INTEGER NOT NULL DEFAULT 0,
    auto_reorder          INTEGER NOT NULL DEFAULT 0,
    preferred_supplier_id INTEGER REFERENCES suppliers(id),
    reminder_days         INTEGER,
    reminder_km           INTEGER,
    commission_kind       TEXT NOT NULL DEFAULT 'inherit'
                          CHECK (commission_kind IN ('inherit', 'none', 'fixed', 'percent')),
    commission_value      INTEGER NOT NULL DEFAULT 0,
    parent_product_id     INTEGER REFERENCES products(id),
    is_serialized         INTEGER NOT NULL DEFAULT 0,
    has_batches           INTEGER NOT NULL DEFAULT 0,
    warranty_months       INTEGER NOT NULL DEFAULT 0,
    rack_location         TEXT NOT NULL DEFAULT '',
    oil_grade             TEXT NOT NULL DEFAULT '',
    is_active             INTEGER NOT NULL DEFAULT 1,
    created_at            TEXT NOT NULL,
    updated_at            TEXT NOT NULL,
    created_by            INTEGER REFERENCES users(id),
    updated_by            INTEGER REFERENCES users(id),
    deleted_at            TEXT,
    deleted_by            INTEGER REFERENCES users(id),
    delete_reason         TEXT
);
CREATE INDEX idx_products_category ON products (category_id);
CREATE INDEX idx_products_brand ON products (brand_id);
CREATE INDEX idx_products_code ON products (code COLLATE NOCASE);
CREATE INDEX idx_products_parent ON products (parent_product_id);

CREATE TABLE product_variants (
    id                    INTEGER PRIMARY KEY,
    uuid                  TEXT NOT NULL UNIQUE,
    product_id            INTEGER NOT NULL REFERENCES products(id),
    is_default            INTEGER NOT NULL DEFAULT 0,
    sku                   TEXT NOT NULL DEFAULT '',
    barcode               TEXT NOT NULL DEFAULT '',
    option1_value         TEXT NOT NULL DEFAULT '',
    option2_value         TEXT NOT NULL DEFAULT '',
    retail_price_paisa    INTEGER NOT NULL DEFAULT 0 CHECK (retail_price_paisa >= 0),
    discounted_price_paisa INTEGER
                          CHECK (discounted_price_paisa IS NULL OR discounted_price_paisa >= 0),
    cost_paisa            INTEGER NOT NULL DEFAULT 0 CHECK (cost_paisa >= 0),
    is_active             INTEGER NOT NULL DEFAULT 1,
    created_at            TEXT NOT NULL,
    updated_at            TEXT NOT NULL,
    deleted_at            TEXT,
    deleted_by            INTEGER REFERENCES users(id),
    delete_reason         TEXT
);
CREATE INDEX idx_variants_product ON product_variants (product_id);
CREATE INDEX idx_variants_barcode ON product_variants (barcode) WHERE barcode <> '';
CREATE INDEX idx_variants_sku ON product_variants (sku COLLATE NOCASE) WHERE sku <> '';
CREATE UNIQUE INDEX idx_variants_one_default ON product_variants (product_id) WHERE is_default = 1;

CREATE TABLE product_options (
    id          INTEGER PRIMARY KEY,
    product_id  INTEGER NOT NULL REFERENCES products(id),
    position    INTEGER NOT NULL CHECK (position IN (1, 2)),
    name        TEXT NOT NULL,
    values_json TEXT NOT NULL DEFAULT '[]',
    UNIQUE (product_id, position)
);

CREATE TABLE product_attributes (
    product_id INTEGER NOT NULL REFERENCES products(id),
    key        TEXT NOT NULL,
    value      TEXT NOT NULL,
    PRIMARY KEY (product_id, key)
);

CREATE TABLE product_prices_history (
    id          INTEGER PRIMARY KEY,
    uuid        TEXT NOT NULL UNIQUE,
    variant_id  INTEGER NOT NULL REFERENCES product_variants(id),
    field       TEXT NOT NULL CHECK (field IN ('retail', 'discounted', 'cost')),
    old_paisa   INTEGER,
    new_paisa   INTEGER,
    source_type TEXT NOT NULL,
    source_id   INTEGER,
    at          TEXT NOT NULL,
    user_id     INTEGER REFERENCES users(id)
);
CREATE INDEX idx_price_history_variant ON product_prices_history (variant_id, at);

CREATE TABLE free_services (
    id         INTEGER PRIMARY KEY,
    uuid       TEXT NOT NULL UNIQUE,
    name       TEXT NOT NULL,
    sort_order INTEGER NOT NULL DEFAULT 0,
    is_active  INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);

-- Codes compare exactly: "cash", "store_credit" and "exchange" have fixed meanings.
CREATE TABLE payment_types (
    id         INTEGER PRIMARY KEY,
    uuid       TEXT NOT NULL UNIQUE,
    code       TEXT NOT NULL UNIQUE,
    name       TEXT NOT NULL,
    is_cash    INTEGER NOT NULL DEFAULT 0,
    is_system  INTEGER NOT NULL DEFAULT 0,
    is_active  INTEGER NOT NULL DEFAULT 1,
    sort_order INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);

-- Stock --------------------------------------------------------------------------------------

CREATE TABLE warehouses (
    id         INTEGER PRIMARY KEY,
    uuid       TEXT NOT NULL UNIQUE,
    name       TEXT NOT NULL,
    is_default INTEGER NOT NULL DEFAULT 0,
    is_active  INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
CREATE UNIQUE INDEX idx_warehouses_one_default ON warehouses (is_default) WHERE is_default = 1;

CREATE TABLE batches (
    id          INTEGER PRIMARY KEY,
    uuid        TEXT NOT NULL UNIQUE,
    variant_id  INTEGER NOT NULL REFERENCES product_variants(id),
    batch_no    TEXT NOT NULL DEFAULT '',
    mfg_date    TEXT,
    expiry_date TEXT,
    cost_paisa  INTEGER NOT NULL DEFAULT 0,
    created_at  TEXT NOT NULL,
    updated_at  TEXT NOT NULL
);
CREATE INDEX idx_batches_variant ON batches (variant_id);
CREATE INDEX idx_batches_expiry ON batches (expiry_date) WHERE expiry_date IS NOT NULL;

-- Projection of inventory_log per variant, warehouse and batch (NULL batch = outside batches).
CREATE TABLE stock_levels (
    id            INTEGER PRIMARY KEY,
    variant_id    INTEGER NOT NULL REFERENCES product_variants(id),
    warehouse_id  INTEGER NOT NULL REFERENCES warehouses(id),
    batch_id      INTEGER REFERENCES batches(id),
    qty_milli     INTEGER NOT NULL DEFAULT 0,
    damaged_milli INTEGER NOT NULL DEFAULT 0,
    updated_at    TEXT NOT NULL
);
CREATE UNIQUE INDEX idx_stock_levels_key
    ON stock_levels (variant_id, warehouse_id, COALESCE(batch_id, 0));

CREATE TABLE serials (
    id                     INTEGER PRIMARY KEY,
    uuid                   TEXT NOT NULL UNIQUE,
    variant_id             INTEGER NOT NULL REFERENCES product_variants(id),
    serial                 TEXT NOT NULL,
    serial_key             TEXT NOT NULL,
    warehouse_id           INTEGER REFERENCES warehouses(id),
    status                 TEXT NOT NULL DEFAULT 'in_stock'
                           CHECK (status IN ('in_stock', 'sold', 'returned', 'written_off',
                                             'transferred')),
    purchase_order_item_id INTEGER REFERENCES purchase_order_items(id),
    invoice_item_id        INTEGER REFERENCES invoice_items(id),
    created_at             TEXT NOT NULL,
    updated_at             TEXT NOT NULL
);
CREATE UNIQUE INDEX idx_serials_key ON serials (variant_id, serial_key);
CREATE INDEX idx_serials_search ON serials (serial_key);

CREATE TABLE warranties (
    id              INTEGER PRIMARY KEY,
    uuid            TEXT NOT NULL UNIQUE,
    serial_id       INTEGER REFERENCES serials(id),
    invoice_item_id INTEGER NOT NULL REFERENCES invoice_items(id),
    customer_id     INTEGER REFERENCES customers(id),
    starts_on       TEXT NOT NULL,
    ends_on         TEXT NOT NULL,
    status          TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'claimed', 'void')),
    notes           TEXT NOT NULL DEFAULT '',
    created_at      TEXT NOT NULL,
    updated_at      TEXT NOT NULL
);
CREATE INDEX idx_warranties_customer ON warranties (customer_id);

-- Every stock movement, signed; the source of truth behind stock_levels, so append-only.
CREATE TABLE inventory_log (
    id                  INTEGER PRIMARY KEY,
    uuid                TEXT NOT NULL UNIQUE,
    at                  TEXT NOT NULL,
    business_date       TEXT NOT NULL,
    variant_id          INTEGER NOT NULL REFERENCES product_variants(id),
    warehouse_id        INTEGER NOT NULL REFERENCES warehouses(id),
    batch_id            INTEGER REFERENCES batches(id),
    serial_id           INTEGER REFERENCES serials(id),
    kind                TEXT NOT NULL
                        CHECK (kind IN ('opening', 'sale', 'sale_reversal', 'purchase',
                                        'purchase_reversal', 'return_in', 'return_out', 'buyback',
                                        'adjustment', 'damage', 'transfer_in', 'transfer_out',
                                        'open_pack_in', 'open_pack_out', 'supply_use', 'write_off',
                                        'job_card_issue')),
    qty_milli           INTEGER NOT NULL,
    unit_cost_paisa     INTEGER NOT NULL DEFAULT 0,
    balance_after_milli INTEGER NOT NULL,
    source_type         TEXT NOT NULL DEFAULT '',
    source_id           INTEGER,
    reason              TEXT NOT NULL DEFAULT '',
    user_id             INTEGER REFERENCES users(id)
);
CREATE INDEX idx_inventory_log_variant ON inventory_log (variant_id, warehouse_id, id);
CREATE INDEX idx_inventory_log_date ON inventory_log (business_date);
CREATE INDEX idx_inventory_log_source ON inventory_log (source_type, source_id);

CREATE TRIGGER inventory_log_no_delete BEFORE DELETE ON inventory_log
BEGIN
    SELECT RAISE(ABORT, 'inventory_log is append-only');
END;
CREATE TRIGGER inventory_log_no_update BEFORE UPDATE ON inventory_log
BEGIN
    SELECT RAISE(ABORT, 'inventory_log is append-only');
END;

CREATE TABLE stock_transfers (
    id                INTEGER PRIMARY KEY,
    uuid              TEXT NOT NULL UNIQUE,
    transfer_no       TEXT NOT NULL UNIQUE,
    kind              TEXT NOT NULL CHECK (kind IN ('internal', 'branch_out', 'branch_in')),
    from_warehouse_id INTEGER REFERENCES warehouses(id),
    to_warehouse_id   INTEGER REFERENCES warehouses(id),
    branch_name       TEXT NOT NULL DEFAULT '',
    file_id           TEXT,
    business_date     TEXT NOT NULL,
    status            TEXT NOT NULL DEFAULT 'done' CHECK (status IN ('draft', 'done', 'cancelled')),
    notes             TEXT NOT NULL DEFAULT '',
    created_at        TEXT NOT NULL,
    updated_at        TEXT NOT NULL,
    created_by        INTEGER REFERENCES users(id),
    updated_by        INTEGER REFERENCES users(id)
);
CREATE UNIQUE INDEX idx_transfers_file ON stock_transfers (kind, file_id) WHERE file_id IS NOT NULL;

CREATE TABLE stock_transfer_items (
    id              INTEGER PRIMARY KEY,
    transfer_id     INTEGER NOT NULL REFERENCES stock_transfers(id),
    variant_id      INTEGER NOT NULL REFERENCES product_variants(id),
    batch_id        INTEGER REFERENCES batches(id),
    qty_milli       INTEGER NOT NULL CHECK (qty_milli > 0),
    unit_cost_paisa INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX idx_transfer_items ON stock_transfer_items (transfer_id);

-- Purchasing ---------------------------------------------------------------------------------

CREATE TABLE suppliers (
    id             INTEGER PRIMARY KEY,
    uuid           TEXT NOT NULL UNIQUE,
    company_name   TEXT NOT NULL,
    contact_person TEXT NOT NULL DEFAULT '',
    phone          TEXT NOT NULL DEFAULT '',
    phone_key      TEXT NOT NULL DEFAULT '',
    phone2         TEXT NOT NULL DEFAULT '',
    email          TEXT NOT NULL DEFAULT '',
    address        TEXT NOT NULL DEFAULT '',
    city           TEXT NOT NULL DEFAULT '',
    ntn            TEXT NOT NULL DEFAULT '',
    notes          TEXT NOT NULL DEFAULT '',
    balance_paisa  INTEGER NOT NULL DEFAULT 0,
    is_active      INTEGER NOT NULL DEFAULT 1,
    created_at     TEXT NOT NULL,
    updated_at     TEXT NOT NULL,
    created_by     INTEGER REFERENCES users(id),
    updated_by     INTEGER REFERENCES users(id),
    deleted_at     TEXT,
    deleted_by     INTEGER REFERENCES users(id),
    delete_reason  TEXT
);
CREATE INDEX idx_suppliers_phone ON suppliers (phone_key);

CREATE TABLE supplier_opening_balances (
    id            INTEGER PRIMARY KEY,
    uuid          TEXT NOT NULL UNIQUE,
    supplier_id   INTEGER NOT NULL REFERENCES suppliers(id),
    amount_paisa  INTEGER NOT NULL,
    as_of_date    TEXT NOT NULL,
    note          TEXT NOT NULL DEFAULT '',
    created_at    TEXT NOT NULL,
    updated_at    TEXT NOT NULL,
    created_by    INTEGER REFERENCES users(id),
    deleted_at    TEXT,
    deleted_by    INTEGER REFERENCES users(id),
    delete_reason TEXT
);
CREATE INDEX idx_supplier_ob ON supplier_opening_balances (supplier_id);

CREATE TABLE purchase_orders (
    id                  INTEGER PRIMARY KEY,
    uuid                TEXT NOT NULL UNIQUE,
    po_no               TEXT NOT NULL UNIQUE,
    supplier_id         INTEGER REFERENCES suppliers(id),
    warehouse_id        INTEGER NOT NULL REFERENCES warehouses(id),
    supplier_invoice_no TEXT NOT NULL DEFAULT '',
    bill_image          BLOB,
    bill_image_mime     TEXT,
    status              TEXT NOT NULL DEFAULT 'draft'
                        CHECK (status IN ('draft', 'ordered', 'partial', 'received', 'cancelled')),
    order_date          TEXT NOT NULL,
    received_date       TEXT,
    subtotal_paisa      INTEGER NOT NULL DEFAULT 0,
    discount_paisa      INTEGER NOT NULL DEFAULT 0,
    other_charges_paisa INTEGER NOT NULL DEFAULT 0,
    total_paisa         INTEGER NOT NULL DEFAULT 0,
    paid_paisa          INTEGER NOT NULL DEFAULT 0,
    notes               TEXT NOT NULL DEFAULT '',
    created_at          TEXT NOT NULL,
    updated_at          TEXT NOT NULL,
    created_by          INTEGER REFERENCES users(id),
    updated_by          INTEGER REFERENCES users(id),
    deleted_at          TEXT,
    deleted_by          INTEGER REFERENCES users(id),
    delete_reason       TEXT
);
CREATE INDEX idx_po_supplier ON purchase_orders (supplier_id);
CREATE INDEX idx_po_date ON purchase_orders (order_date);

-- Quantities and price are in the line's purchase unit.
CREATE TABLE purchase_order_items (
    id                     INTEGER PRIMARY KEY,
    uuid                   TEXT NOT NULL UNIQUE,
    po_id                  INTEGER NOT NULL REFERENCES purchase_orders(id),
    variant_id             INTEGER NOT NULL REFERENCES product_variants(id),
    unit_id                INTEGER REFERENCES units(id),
    qty_ordered_milli      INTEGER NOT NULL CHECK (qty_ordered_milli > 0),
    qty_received_milli     INTEGER NOT NULL DEFAULT 0,
    purchase_price_paisa   INTEGER NOT NULL CHECK (purchase_price_paisa >= 0),
    retail_price_paisa     INTEGER,
    discounted_price_paisa INTEGER,
    old_cost_paisa         INTEGER,
    old_retail_paisa       INTEGER,
    update_prices          INTEGER NOT NULL DEFAULT 1,
    batch_no               TEXT NOT NULL DEFAULT '',
    mfg_date               TEXT,
    expiry_date            TEXT
);
CREATE UNIQUE INDEX idx_po_items_variant ON purchase_order_items (po_id, variant_id, batch_no);

CREATE TABLE supplier_payments (
    id              INTEGER PRIMARY KEY,
    uuid            TEXT NOT NULL UNIQUE,
    supplier_id     INTEGER NOT NULL REFERENCES suppliers(id),
    po_id           INTEGER REFERENCES purchase_orders(id),
    business_date   TEXT NOT NULL,
    amount_paisa    INTEGER NOT NULL CHECK (amount_paisa > 0),
    payment_type_id INTEGER NOT NULL REFERENCES payment_types(id),
    reference       TEXT NOT NULL DEFAULT '',
    note            TEXT NOT NULL DEFAULT '',
    created_at      TEXT NOT NULL,
    updated_at      TEXT NOT NULL,
    created_by      INTEGER REFERENCES users(id),
    deleted_at      TEXT,
    deleted_by      INTEGER REFERENCES users(id),
    delete_reason   TEXT
);
CREATE INDEX idx_supplier_payments ON supplier_payments (supplier_id, business_date);
CREATE INDEX idx_supplier_payments_date ON supplier_payments (business_date);

-- Customers, vehicles and the automotive modules ---------------------------------------------

CREATE TABLE customers (
    id                 INTEGER PRIMARY KEY,
    uuid               TEXT NOT NULL UNIQUE,
    kind               TEXT NOT NULL DEFAULT 'individual'
                       CHECK (kind IN ('individual', 'company', 'walkin')),
    name               TEXT NOT NULL,
    company_name       TEXT NOT NULL DEFAULT '',
    phone              TEXT NOT NULL DEFAULT '',
    phone_key          TEXT NOT NULL DEFAULT '',
    phone2             TEXT NOT NULL DEFAULT '',
    email              TEXT NOT NULL DEFAULT '',
    address            TEXT NOT NULL DEFAULT '',
    area               TEXT NOT NULL DEFAULT '',
    city               TEXT NOT NULL DEFAULT '',
    cnic               TEXT NOT NULL DEFAULT '',
    ntn                TEXT NOT NULL DEFAULT '',
    gst_number         TEXT NOT NULL DEFAULT '',
    sales_person_id    INTEGER REFERENCES staff(id),
    discount_kind      TEXT NOT NULL DEFAULT 'none'
                       CHECK (discount_kind IN ('none', 'amount', 'percent')),
    max_discount_value INTEGER NOT NULL DEFAULT 0,
    credit_limit_paisa INTEGER,
    notes              TEXT NOT NULL DEFAULT '',
    first_visit_date   TEXT,
    last_visit_date    TEXT,
    balance_paisa      INTEGER NOT NULL DEFAULT 0,
    merged_into_id     INTEGER REFERENCES customers(id),
    is_active          INTEGER NOT NULL DEFAULT 1,
    created_at         TEXT NOT NULL,
    updated_at         TEXT NOT NULL,
    created_by         INTEGER REFERENCES users(id),
    updated_by         INTEGER REFERENCES users(id),
    deleted_at         TEXT,
    deleted_by         INTEGER REFERENCES users(id),
    delete_reason      TEXT
);
CREATE INDEX idx_customers_phone ON customers (phone_key);
CREATE INDEX idx_customers_last_visit ON customers (last_visit_date);
CREATE INDEX idx_customers_sales_person ON customers (sales_person_id);

CREATE TABLE vehicles (
    id                  INTEGER PRIMARY KEY,
    uuid                TEXT NOT NULL UNIQUE,
    customer_id         INTEGER REFERENCES customers(id),
    reg_no              TEXT NOT NULL,
    vehicle_key         TEXT NOT NULL,
    vehicle_type        TEXT NOT NULL DEFAULT 'car'
                        CHECK (vehicle_type IN ('bike', 'car', 'suv', 'van', 'pickup', 'truck',
                                                'rickshaw', 'other')),
    make                TEXT NOT NULL DEFAULT '',
    model               TEXT NOT NULL DEFAULT '',
    model_year          INTEGER,
    color               TEXT NOT NULL DEFAULT '',
    last_odometer_km    INTEGER,
    daily_km            INTEGER,
    interval_km         INTEGER,
    next_due_km         INTEGER,
    expected_visit_date TEXT,
    last_visit_date     TEXT,
    last_oil_variant_id INTEGER REFERENCES product_variants(id),
    notes               TEXT NOT NULL DEFAULT '',
    is_active           INTEGER NOT NULL DEFAULT 1,
    created_at          TEXT NOT NULL,
    updated_at          TEXT NOT NULL,
    created_by          INTEGER REFERENCES users(id),
    updated_by          INTEGER REFERENCES users(id),
    deleted_at          TEXT,
    deleted_by          INTEGER REFERENCES users(id),
    delete_reason       TEXT
);
CREATE INDEX idx_vehicles_customer ON vehicles (customer_id);
CREATE INDEX idx_vehicles_key ON vehicles (vehicle_key);
CREATE UNIQUE INDEX idx_vehicles_key_active ON vehicles (vehicle_key) WHERE deleted_at IS NULL;
CREATE INDEX idx_vehicles_expected ON vehicles (expected_visit_date);

CREATE TABLE vehicle_mileage_log (
    id            INTEGER PRIMARY KEY,
    vehicle_id    INTEGER NOT NULL REFERENCES vehicles(id),
    business_date TEXT NOT NULL,
    odometer_km   INTEGER NOT NULL CHECK (odometer_km >= 0),
    source_type   TEXT NOT NULL DEFAULT 'invoice',
    source_id     INTEGER,
    created_at    TEXT NOT NULL
);
CREATE INDEX idx_mileage_vehicle ON vehicle_mileage_log (vehicle_id, business_date);

CREATE TABLE tyre_specs (
    product_id   INTEGER PRIMARY KEY REFERENCES products(id),
    width        INTEGER,
    profile      INTEGER,
    construction TEXT NOT NULL DEFAULT 'R',
    rim          INTEGER,
    size_key     TEXT NOT NULL DEFAULT '',
    load_index   TEXT NOT NULL DEFAULT '',
    speed_rating TEXT NOT NULL DEFAULT '',
    pattern      TEXT NOT NULL DEFAULT '',
    tyre_type    TEXT NOT NULL DEFAULT '',
    dot_week     INTEGER,
    dot_year     INTEGER
);
CREATE INDEX idx_tyre_size ON tyre_specs (size_key);

CREATE TABLE vehicle_tyres_fitted (
    id              INTEGER PRIMARY KEY,
    uuid            TEXT NOT NULL UNIQUE,
    vehicle_id      INTEGER NOT NULL REFERENCES vehicles(id),
    invoice_id      INTEGER REFERENCES invoices(id),
    invoice_item_id INTEGER REFERENCES invoice_items(id),
    position        TEXT NOT NULL CHECK (position IN ('FL', 'FR', 'RL', 'RR', 'SPARE', 'F', 'R')),
    variant_id      INTEGER REFERENCES product_variants(id),
    odometer_km     INTEGER,
    fitted_on       TEXT NOT NULL,
    removed_on      TEXT,
    created_at      TEXT NOT NULL
);
CREATE INDEX idx_tyres_vehicle ON vehicle_tyres_fitted (vehicle_id, fitted_on);

CREATE TABLE part_numbers (
    id         INTEGER PRIMARY KEY,
    product_id INTEGER NOT NULL REFERENCES products(id),
    kind       TEXT NOT NULL CHECK (kind IN ('part', 'oem', 'alternate', 'superseded_by')),
    number     TEXT NOT NULL,
    number_key TEXT NOT NULL,
    created_at TEXT NOT NULL
);
CREATE INDEX idx_part_numbers_key ON part_numbers (number_key);
CREATE INDEX idx_part_numbers_product ON part_numbers (product_id);

CREATE TABLE part_compatibility (
    id         INTEGER PRIMARY KEY,
    product_id INTEGER NOT NULL REFERENCES products(id),
    make       TEXT NOT NULL,
    model      TEXT NOT NULL DEFAULT '',
    year_from  INTEGER,
    year_to    INTEGER,
    notes      TEXT NOT NULL DEFAULT '',
    created_at TEXT NOT NULL
);
CREATE INDEX idx_part_compat_vehicle
    ON part_compatibility (make COLLATE NOCASE, model COLLATE NOCASE);
CREATE INDEX idx_part_compat_product ON part_compatibility (product_id);

CREATE TABLE wash_packages (
    product_id   INTEGER PRIMARY KEY REFERENCES products(id),
    duration_min INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE package_prices (
    product_id   INTEGER NOT NULL REFERENCES products(id),
    vehicle_type TEXT NOT NULL,
    price_paisa  INTEGER NOT NULL CHECK (price_paisa >= 0),
    PRIMARY KEY (product_id, vehicle_type)
);

CREATE TABLE package_supplies (
    product_id        INTEGER NOT NULL REFERENCES products(id),
    supply_variant_id INTEGER NOT NULL REFERENCES product_variants(id),
    qty_milli         INTEGER NOT NULL CHECK (qty_milli > 0),
    PRIMARY KEY (product_id, supply_variant_id)
);

CREATE TABLE memberships (
    id              INTEGER PRIMARY KEY,
    uuid            TEXT NOT NULL UNIQUE,
    customer_id     INTEGER NOT NULL REFERENCES customers(id),
    vehicle_id      INTEGER REFERENCES vehicles(id),
    plan_product_id INTEGER NOT NULL REFERENCES products(id),
    kind            TEXT NOT NULL CHECK (kind IN ('count', 'period')),
    washes_total    INTEGER,
    washes_used     INTEGER NOT NULL DEFAULT 0,
    starts_on       TEXT NOT NULL,
    ends_on         TEXT,
    invoice_id      INTEGER REFERENCES invoices(id),
    status          TEXT NOT NULL DEFAULT 'active'
                    CHECK (status IN ('active', 'used_up', 'expired', 'cancelled')),
    created_at      TEXT NOT NULL,
    updated_at      TEXT NOT NULL
);
CREATE INDEX idx_memberships_customer ON memberships (customer_id, status);

CREATE TABLE membership_usage (
    id            INTEGER PRIMARY KEY,
    membership_id INTEGER NOT NULL REFERENCES memberships(id),
    invoice_id    INTEGER REFERENCES invoices(id),
    used_on       TEXT NOT NULL,
    count         INTEGER NOT NULL DEFAULT 1,
    reversed_at   TEXT
);
CREATE INDEX idx_membership_usage ON membership_usage (membership_id);

-- Name search: external-content trigram indexes, kept in step by the triggers below. The
-- delete command must repeat exactly the indexed values, hence the old.* values.

CREATE VIRTUAL TABLE products_fts USING fts5(
    name, name_2, code,
    content = 'products', content_rowid = 'id', tokenize = 'trigram'
);

CREATE TRIGGER products_fts_ai AFTER INSERT ON products
BEGIN
    INSERT INTO products_fts (rowid, name, name_2, code)
    VALUES (new.id, new.name, new.name_2, new.code);
END;
CREATE TRIGGER products_fts_ad AFTER DELETE ON products
BEGIN
    INSERT INTO products_fts (products_fts, rowid, name, name_2, code)
    VALUES ('delete', old.id, old.name, old.name_2, old.code);
END;
CREATE TRIGGER products_fts_au AFTER UPDATE OF name, name_2, code ON products
BEGIN
    INSERT INTO products_fts (products_fts, rowid, name, name_2, code)
    VALUES ('delete', old.id, old.name, old.name_2, old.code);
    INSERT INTO products_fts (rowid, name, name_2, code)
    VALUES (new.id, new.name, new.name_2, new.code);
END;

CREATE VIRTUAL TABLE customers_fts USING fts5(
    name, company_name,
    content = 'customers', content_rowid = 'id', tokenize = 'trigram'
);

CREATE TRIGGER customers_fts_ai AFTER INSERT ON customers
BEGIN
    INSERT INTO customers_fts (rowid, name, company_name)
    VALUES (new.id, new.name, new.company_name);
END;
CREATE TRIGGER customers_fts_ad AFTER DELETE ON customers
BEGIN
    INSERT INTO customers_fts (customers_fts, rowid, name, company_name)
    VALUES ('delete', old.id, old.name, old.company_name);
END;
CREATE TRIGGER customers_fts_au AFTER UPDATE OF name, company_name ON customers
BEGIN
    INSERT INTO customers_fts (customers_fts, rowid, name, company_name)
    VALUES ('delete', old.id, old.name, old.company_name);
    INSERT INTO customers_fts (rowid, name, company_name)
    VALUES (new.id, new.name, new.company_name);
END;

-- Sales --------------------------------------------------------------------------------------

-- Invoices are never removed: deleting one sets deleted_at and its number stays taken.
CREATE TABLE invoices (
    id                      INTEGER PRIMARY KEY,
    uuid                    TEXT NOT NULL UNIQUE,
    invoice_no              TEXT NOT NULL UNIQUE,
    seq                     INTEGER NOT NULL UNIQUE,
    gst_invoice_no          TEXT,
    layout                  TEXT NOT NULL DEFAULT 'retail' CHECK (layout IN ('service', 'retail')),
    business_date           TEXT NOT NULL,
    customer_id             INTEGER REFERENCES customers(id),
    walkin_name             TEXT NOT NULL DEFAULT '',
    walkin_phone            TEXT NOT NULL DEFAULT '',
    vehicle_id              INTEGER REFERENCES vehicles(id),
    odometer_km             INTEGER,
    interval_km             INTEGER,
    next_due_km             INTEGER,
    expected_visit_date     TEXT,
    warehouse_id            INTEGER NOT NULL REFERENCES warehouses(id),
    is_gst_invoice          INTEGER NOT NULL DEFAULT 0,
    gst_mode                TEXT NOT NULL DEFAULT 'inclusive'
                            CHECK (gst_mode IN ('inclusive', 'exclusive')),
    gst_rate_bp             INTEGER NOT NULL DEFAULT 0,
    subtotal_paisa          INTEGER NOT NULL DEFAULT 0,
    line_discount_paisa     INTEGER NOT NULL DEFAULT 0,
    invoice_discount_kind   TEXT NOT NULL DEFAULT 'none'
                            CHECK (invoice_discount_kind IN ('none', 'amount', 'percent')),
    invoice_discount_value  INTEGER NOT NULL DEFAULT 0,
    invoice_discount_paisa  INTEGER NOT NULL DEFAULT 0,
    coupon_id               INTEGER REFERENCES coupons(id),
    coupon_discount_paisa   INTEGER NOT NULL DEFAULT 0,
    loyalty_points_redeemed INTEGER NOT NULL DEFAULT 0,
    loyalty_discount_paisa  INTEGER NOT NULL DEFAULT 0,
    service_charges_paisa   INTEGER NOT NULL DEFAULT 0,
    shipping_paisa          INTEGER NOT NULL DEFAULT 0,
    tax_paisa               INTEGER NOT NULL DEFAULT 0,
    round_off_paisa         INTEGER NOT NULL DEFAULT 0,
    total_paisa             INTEGER NOT NULL DEFAULT 0,
    paid_paisa              INTEGER NOT NULL DEFAULT 0,
    credit_paisa            INTEGER NOT NULL DEFAULT 0,
    cash_tendered_paisa     INTEGER,
    change_paisa            INTEGER NOT NULL DEFAULT 0,
    previous_balance_paisa  INTEGER NOT NULL DEFAULT 0,
    promissory_date         TEXT,
    dock_station            INTEGER,
    additional_text         TEXT NOT NULL DEFAULT '',
    notes                   TEXT NOT NULL DEFAULT '',
    job_card_id             INTEGER REFERENCES job_cards(id),
    edit_count              INTEGER NOT NULL DEFAULT 0,
    created_at              TEXT NOT NULL,
    updated_at              TEXT NOT NULL,
    created_by              INTEGER REFERENCES users(id),
    updated_by              INTEGER REFERENCES users(id),
    deleted_at              TEXT,
    deleted_by              INTEGER REFERENCES users(id),
    delete_reason           TEXT
);
CREATE INDEX idx_invoices_date ON invoices (business_date);
CREATE INDEX idx_invoices_customer ON invoices (customer_id, business_date);
CREATE INDEX idx_invoices_vehicle ON invoices (vehicle_id, business_date);
-- A deleted invoice's registered tax number is free again.
CREATE UNIQUE INDEX idx_invoices_gst_no ON invoices (gst_invoice_no)
    WHERE gst_invoice_no IS NOT NULL AND deleted_at IS NULL;

CREATE TRIGGER invoices_no_delete BEFORE DELETE ON invoices
BEGIN
    SELECT RAISE(ABORT, 'invoices cannot be deleted; soft-delete instead');
END;

-- qty_milli is always in the product's base unit.
CREATE TABLE invoice_items (
    id                  INTEGER PRIMARY KEY,
    uuid                TEXT NOT NULL UNIQUE,
    invoice_id          INTEGER NOT NULL REFERENCES invoices(id),
    line_no             INTEGER NOT NULL,
    kind                TEXT NOT NULL DEFAULT 'product'
                        CHECK (kind IN ('product', 'service', 'package', 'membership',
                                        'free_service', 'buyback')),
    product_id          INTEGER REFERENCES products(id),
    variant_id          INTEGER REFERENCES product_variants(id),
    description         TEXT NOT NULL,
    batch_id            INTEGER REFERENCES batches(id),
    serial_id           INTEGER REFERENCES serials(id),
    unit_id             INTEGER REFERENCES units(id),
    qty_milli           INTEGER NOT NULL,
    unit_price_paisa    INTEGER NOT NULL DEFAULT 0,
    charged_price_paisa INTEGER NOT NULL DEFAULT 0,
    line_discount_paisa INTEGER NOT NULL DEFAULT 0,
    line_total_paisa    INTEGER NOT NULL DEFAULT 0,
    tax_paisa           INTEGER NOT NULL DEFAULT 0,
    cost_paisa          INTEGER NOT NULL DEFAULT 0,
    vehicle_type        TEXT,
    reminder_due_date   TEXT,
    reminder_due_km     INTEGER,
    notes               TEXT NOT NULL DEFAULT '',
    UNIQUE (invoice_id, line_no)
);
CREATE INDEX idx_invoice_items_variant ON invoice_items (variant_id);
CREATE INDEX idx_invoice_items_reminder ON invoice_items (reminder_due_date)
    WHERE reminder_due_date IS NOT NULL;

CREATE TABLE invoice_payments (
    id              INTEGER PRIMARY KEY,
    uuid            TEXT NOT NULL UNIQUE,
    invoice_id      INTEGER NOT NULL REFERENCES invoices(id),
    payment_type_id INTEGER NOT NULL REFERENCES payment_types(id),
    amount_paisa    INTEGER NOT NULL CHECK (amount_paisa > 0),
    reference       TEXT NOT NULL DEFAULT '',
    cheque_date     TEXT,
    created_at      TEXT NOT NULL
);
CREATE INDEX idx_invoice_payments ON invoice_payments (invoice_id);

CREATE TABLE invoice_staff (
    invoice_id INTEGER NOT NULL REFERENCES invoices(id),
    staff_id   INTEGER NOT NULL REFERENCES staff(id),
    role       TEXT NOT NULL CHECK (role IN ('sales_person', 'service_man')),
    PRIMARY KEY (invoice_id, staff_id, role)
);
CREATE INDEX idx_invoice_staff_staff ON invoice_staff (staff_id);

CREATE TABLE returns (
    id              INTEGER PRIMARY KEY,
    uuid            TEXT NOT NULL UNIQUE,
    return_no       TEXT NOT NULL UNIQUE,
    seq             INTEGER NOT NULL UNIQUE,
    invoice_id      INTEGER NOT NULL REFERENCES invoices(id),
    customer_id     INTEGER REFERENCES customers(id),
    business_date   TEXT NOT NULL,
    reason          TEXT NOT NULL DEFAULT '',
    refund_method   TEXT NOT NULL
                    CHECK (refund_method IN ('cash', 'account', 'store_credit', 'exchange')),
    payment_type_id INTEGER REFERENCES payment_types(id),
    subtotal_paisa  INTEGER NOT NULL DEFAULT 0,
    tax_paisa       INTEGER NOT NULL DEFAULT 0,
    total_paisa     INTEGER NOT NULL DEFAULT 0,
    cost_paisa      INTEGER NOT NULL DEFAULT 0,
    created_at      TEXT NOT NULL,
    updated_at      TEXT NOT NULL,
    created_by      INTEGER REFERENCES users(id),
    deleted_at      TEXT,
    deleted_by      INTEGER REFERENCES users(id),
    delete_reason   TEXT
);
CREATE INDEX idx_returns_invoice ON returns (invoice_id);
CREATE INDEX idx_returns_date ON returns (business_date);

CREATE TABLE return_items (
    id              INTEGER PRIMARY KEY,
    return_id       INTEGER NOT NULL REFERENCES returns(id),
    invoice_item_id INTEGER NOT NULL REFERENCES invoice_items(id),
    qty_milli       INTEGER NOT NULL CHECK (qty_milli > 0),
    refund_paisa    INTEGER NOT NULL DEFAULT 0,
    restock         INTEGER NOT NULL DEFAULT 1,
    batch_id        INTEGER REFERENCES batches(id),
    serial_id       INTEGER REFERENCES serials(id)
);
CREATE INDEX idx_return_items_item ON return_items (invoice_item_id);

CREATE TABLE exchanges (
    id                  INTEGER PRIMARY KEY,
    uuid                TEXT NOT NULL UNIQUE,
    original_invoice_id INTEGER NOT NULL REFERENCES invoices(id),
    return_id           INTEGER NOT NULL REFERENCES returns(id),
    new_invoice_id      INTEGER REFERENCES invoices(id),
    difference_paisa    INTEGER NOT NULL DEFAULT 0,
    settlement          TEXT NOT NULL
                        CHECK (settlement IN ('none', 'collected', 'refunded', 'store_credit')),
    business_date       TEXT NOT NULL,
    created_at          TEXT NOT NULL,
    updated_at          TEXT NOT NULL,
    created_by          INTEGER REFERENCES users(id)
);

CREATE TABLE held_bills (
    id           INTEGER PRIMARY KEY,
    uuid         TEXT NOT NULL UNIQUE,
    label        TEXT NOT NULL DEFAULT '',
    payload_json TEXT NOT NULL,
    created_at   TEXT NOT NULL,
    updated_at   TEXT NOT NULL,
    created_by   INTEGER REFERENCES users(id)
);

-- Customer money, expenses and the cash drawer -----------------------------------------------

CREATE TABLE customer_payments (
    id              INTEGER PRIMARY KEY,
    uuid            TEXT NOT NULL UNIQUE,
    customer_id     INTEGER NOT NULL REFERENCES customers(id),
    business_date   TEXT NOT NULL,
    kind            TEXT NOT NULL DEFAULT 'receipt'
                    CHECK (kind IN ('receipt', 'refund', 'adjustment')),
    amount_paisa    INTEGER NOT NULL,
    payment_type_id INTEGER REFERENCES payment_types(id),
    reference       TEXT NOT NULL DEFAULT '',
    note            TEXT NOT NULL DEFAULT '',
    invoice_id      INTEGER REFERENCES invoices(id),
    created_at      TEXT NOT NULL,
    updated_at      TEXT NOT NULL,
    created_by      INTEGER REFERENCES users(id),
    deleted_at      TEXT,
    deleted_by      INTEGER REFERENCES users(id),
    delete_reason   TEXT
);
CREATE INDEX idx_customer_payments ON customer_payments (customer_id, business_date);
CREATE INDEX idx_customer_payments_date ON customer_payments (business_date);

CREATE TABLE customer_opening_balances (
    id            INTEGER PRIMARY KEY,
    uuid          TEXT NOT NULL UNIQUE,
    customer_id   INTEGER NOT NULL REFERENCES customers(id),
    amount_paisa  INTEGER NOT NULL,
    as_of_date    TEXT NOT NULL,
    note          TEXT NOT NULL DEFAULT '',
    created_at    TEXT NOT NULL,
    updated_at    TEXT NOT NULL,
    created_by    INTEGER REFERENCES users(id),
    deleted_at    TEXT,
    deleted_by    INTEGER REFERENCES users(id),
    delete_reason TEXT
);
CREATE INDEX idx_customer_ob ON customer_opening_balances (customer_id);

CREATE TABLE expense_categories (
    id         INTEGER PRIMARY KEY,
    uuid       TEXT NOT NULL UNIQUE,
    kind       TEXT NOT NULL CHECK (kind IN ('expense', 'income')),
    name       TEXT NOT NULL,
    is_active  INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);

CREATE TABLE expenses (
    id                 INTEGER PRIMARY KEY,
    uuid               TEXT NOT NULL UNIQUE,
    business_date      TEXT NOT NULL,
    category_id        INTEGER NOT NULL REFERENCES expense_categories(id),
    amount_paisa       INTEGER NOT NULL CHECK (amount_paisa > 0),
    payment_type_id    INTEGER NOT NULL REFERENCES payment_types(id),
    reference          TEXT NOT NULL DEFAULT '',
    description        TEXT NOT NULL DEFAULT '',
    staff_id           INTEGER REFERENCES staff(id),
    recurring_interval TEXT NOT NULL DEFAULT 'none'
                       CHECK (recurring_interval IN ('none', 'daily', 'weekly', 'monthly',
                                                     'quarterly', 'yearly')),
    parent_id          INTEGER REFERENCES expenses(id),
    created_at         TEXT NOT NULL,
    updated_at         TEXT NOT NULL,
    created_by         INTEGER REFERENCES users(id),
    updated_by         INTEGER REFERENCES users(id),
    deleted_at         TEXT,
    deleted_by         INTEGER REFERENCES users(id),
    delete_reason      TEXT
);
CREATE INDEX idx_expenses_date ON expenses (business_date);
-- At most one copy of a recurring expense per business day.
CREATE UNIQUE INDEX idx_expenses_recurring ON expenses (parent_id, business_date)
    WHERE parent_id IS NOT NULL;

CREATE TABLE revenues (
    id              INTEGER PRIMARY KEY,
    uuid            TEXT NOT NULL UNIQUE,
    business_date   TEXT NOT NULL,
    category_id     INTEGER NOT NULL REFERENCES expense_categories(id),
    amount_paisa    INTEGER NOT NULL CHECK (amount_paisa > 0),
    payment_type_id INTEGER NOT NULL REFERENCES payment_types(id),
    reference       TEXT NOT NULL DEFAULT '',
    description     TEXT NOT NULL DEFAULT '',
    created_at      TEXT NOT NULL,
    updated_at      TEXT NOT NULL,
    created_by      INTEGER REFERENCES users(id),
    updated_by      INTEGER REFERENCES users(id),
    deleted_at      TEXT,
    deleted_by      INTEGER REFERENCES users(id),
    delete_reason   TEXT
);
CREATE INDEX idx_revenues_date ON revenues (business_date);

-- Only the drawer movements that no other table records; entries are voided, never changed.
CREATE TABLE cash_book (
    id            INTEGER PRIMARY KEY,
    uuid          TEXT NOT NULL UNIQUE,
    business_date TEXT NOT NULL,
    kind          TEXT NOT NULL
                  CHECK (kind IN ('opening', 'to_owner', 'from_owner', 'other_in', 'other_out')),
    amount_paisa  INTEGER NOT NULL CHECK (amount_paisa > 0),
    note          TEXT NOT NULL DEFAULT '',
    created_at    TEXT NOT NULL,
    updated_at    TEXT NOT NULL,
    created_by    INTEGER REFERENCES users(id),
    voided_at     TEXT,
    voided_by     INTEGER REFERENCES users(id),
    void_reason   TEXT
);
CREATE INDEX idx_cash_book_date ON cash_book (business_date);

CREATE TABLE day_closes (
    id                  INTEGER PRIMARY KEY,
    uuid                TEXT NOT NULL UNIQUE,
    business_date       TEXT NOT NULL UNIQUE,
    status              TEXT NOT NULL DEFAULT 'closed' CHECK (status IN ('closed', 'reopened')),
    opening_cash_paisa  INTEGER NOT NULL DEFAULT 0,
    expected_cash_paisa INTEGER NOT NULL,
    counted_cash_paisa  INTEGER NOT NULL,
    difference_paisa    INTEGER NOT NULL,
    denominations_json  TEXT,
    summary_json        TEXT NOT NULL,
    note                TEXT NOT NULL DEFAULT '',
    closed_at           TEXT NOT NULL,
    closed_by           INTEGER REFERENCES users(id),
    reopened_at         TEXT,
    reopened_by         INTEGER REFERENCES users(id),
    reopen_reason       TEXT
);

CREATE TABLE shifts (
    id                  INTEGER PRIMARY KEY,
    uuid                TEXT NOT NULL UNIQUE,
    business_date       TEXT NOT NULL,
    user_id             INTEGER NOT NULL REFERENCES users(id),
    started_at          TEXT NOT NULL,
    ended_at            TEXT,
    expected_cash_paisa INTEGER,
    counted_cash_paisa  INTEGER,
    handed_to_user_id   INTEGER REFERENCES users(id),
    note                TEXT NOT NULL DEFAULT ''
);
CREATE INDEX idx_shifts_date ON shifts (business_date);

CREATE TABLE tips (
    id            INTEGER PRIMARY KEY,
    uuid          TEXT NOT NULL UNIQUE,
    invoice_id    INTEGER NOT NULL REFERENCES invoices(id),
    staff_id      INTEGER NOT NULL REFERENCES staff(id),
    amount_paisa  INTEGER NOT NULL CHECK (amount_paisa > 0),
    paid_out_at   TEXT,
    paid_out_date TEXT,
    paid_out_by   INTEGER REFERENCES users(id),
    created_at    TEXT NOT NULL
);
CREATE INDEX idx_tips_staff ON tips (staff_id, paid_out_at);

-- Coupons, loyalty and staff results ---------------------------------------------------------

CREATE TABLE coupons (
    id                       INTEGER PRIMARY KEY,
    uuid                     TEXT NOT NULL UNIQUE,
    code                     TEXT NOT NULL,
    code_key                 TEXT NOT NULL,
    customer_id              INTEGER REFERENCES customers(id),
    discount_kind            TEXT NOT NULL CHECK (discount_kind IN ('amount', 'percent')),
    discount_value           INTEGER NOT NULL CHECK (discount_value > 0),
    max_discount_paisa       INTEGER,
    min_bill_paisa           INTEGER NOT NULL DEFAULT 0,
    starts_on                TEXT,
    expires_on               TEXT,
    usage_limit_total        INTEGER,
    usage_limit_per_customer INTEGER,
    is_active                INTEGER NOT NULL DEFAULT 1,
    created_at               TEXT NOT NULL,
    updated_at               TEXT NOT NULL,
    created_by               INTEGER REFERENCES users(id),
    deleted_at               TEXT,
    deleted_by               INTEGER REFERENCES users(id),
    delete_reason            TEXT
);
-- A deleted coupon's code is free again.
CREATE UNIQUE INDEX idx_coupons_code ON coupons (code_key) WHERE deleted_at IS NULL;

CREATE TABLE coupon_categories (
    coupon_id   INTEGER NOT NULL REFERENCES coupons(id),
    category_id INTEGER NOT NULL REFERENCES categories(id),
    PRIMARY KEY (coupon_id, category_id)
);

CREATE TABLE coupon_redemptions (
    id             INTEGER PRIMARY KEY,
    coupon_id      INTEGER NOT NULL REFERENCES coupons(id),
    invoice_id     INTEGER NOT NULL REFERENCES invoices(id),
    customer_id    INTEGER REFERENCES customers(id),
    discount_paisa INTEGER NOT NULL,
    created_at     TEXT NOT NULL,
    reversed_at    TEXT
);
CREATE INDEX idx_coupon_redemptions ON coupon_redemptions (coupon_id, customer_id);

CREATE TABLE loyalty_accounts (
    id             INTEGER PRIMARY KEY,
    uuid           TEXT NOT NULL UNIQUE,
    customer_id    INTEGER NOT NULL UNIQUE REFERENCES customers(id),
    card_no        TEXT,
    points_balance INTEGER NOT NULL DEFAULT 0,
    created_at     TEXT NOT NULL,
    updated_at     TEXT NOT NULL
);
CREATE UNIQUE INDEX idx_loyalty_card ON loyalty_accounts (card_no)
    WHERE card_no IS NOT NULL AND card_no <> '';

CREATE TABLE loyalty_transactions (
    id          INTEGER PRIMARY KEY,
    account_id  INTEGER NOT NULL REFERENCES loyalty_accounts(id),
    invoice_id  INTEGER REFERENCES invoices(id),
    kind        TEXT NOT NULL CHECK (kind IN ('earn', 'redeem', 'expire', 'adjust', 'reverse')),
    points      INTEGER NOT NULL,
    value_paisa INTEGER NOT NULL DEFAULT 0,
    expires_on  TEXT,
    note        TEXT NOT NULL DEFAULT '',
    at          TEXT NOT NULL,
    user_id     INTEGER REFERENCES users(id)
);
CREATE INDEX idx_loyalty_tx ON loyalty_transactions (account_id, at);

CREATE TABLE staff_commissions (
    id              INTEGER PRIMARY KEY,
    uuid            TEXT NOT NULL UNIQUE,
    invoice_id      INTEGER REFERENCES invoices(id),
    invoice_item_id INTEGER REFERENCES invoice_items(id),
    job_card_id     INTEGER REFERENCES job_cards(id),
    staff_id        INTEGER NOT NULL REFERENCES staff(id),
    business_date   TEXT NOT NULL,
    basis           TEXT NOT NULL CHECK (basis IN ('fixed', 'percent', 'labour')),
    amount_paisa    INTEGER NOT NULL,
    created_at      TEXT NOT NULL,
    reversed_at     TEXT
);
CREATE INDEX idx_commissions_staff ON staff_commissions (staff_id, business_date);
CREATE INDEX idx_commissions_invoice ON staff_commissions (invoice_id);

CREATE TABLE sales_targets (
    id           INTEGER PRIMARY KEY,
    uuid         TEXT NOT NULL UNIQUE,
    staff_id     INTEGER NOT NULL REFERENCES staff(id),
    year         INTEGER NOT NULL,
    month        INTEGER NOT NULL CHECK (month BETWEEN 1 AND 12),
    quarter      INTEGER NOT NULL CHECK (quarter BETWEEN 1 AND 4),
    target_paisa INTEGER NOT NULL CHECK (target_paisa >= 0),
    created_at   TEXT NOT NULL,
    updated_at   TEXT NOT NULL,
    UNIQUE (staff_id, year, month)
);

-- Job cards ----------------------------------------------------------------------------------

CREATE TABLE job_cards (
    id                INTEGER PRIMARY KEY,
    uuid              TEXT NOT NULL UNIQUE,
    job_no            TEXT NOT NULL UNIQUE,
    customer_id       INTEGER REFERENCES customers(id),
    vehicle_id        INTEGER REFERENCES vehicles(id),
    business_date     TEXT NOT NULL,
    odometer_km       INTEGER,
    fuel_level        TEXT NOT NULL DEFAULT '',
    complaints        TEXT NOT NULL DEFAULT '',
    checklist_json    TEXT NOT NULL DEFAULT '{}',
    estimate_paisa    INTEGER NOT NULL DEFAULT 0,
    estimate_status   TEXT NOT NULL DEFAULT 'none'
                      CHECK (estimate_status IN ('none', 'pending', 'approved', 'rejected')),
    status            TEXT NOT NULL DEFAULT 'open'
                      CHECK (status IN ('open', 'in_progress', 'ready', 'delivered', 'cancelled')),
    mechanic_staff_id INTEGER REFERENCES staff(id),
    bay               INTEGER,
    promised_at       TEXT,
    invoice_id        INTEGER REFERENCES invoices(id),
    notes             TEXT NOT NULL DEFAULT '',
    created_at        TEXT NOT NULL,
    updated_at        TEXT NOT NULL,
    created_by        INTEGER REFERENCES users(id),
    updated_by        INTEGER REFERENCES users(id),
    deleted_at        TEXT,
    deleted_by        INTEGER REFERENCES users(id),
    delete_reason     TEXT
);
CREATE INDEX idx_job_cards_status ON job_cards (status, business_date);
CREATE INDEX idx_job_cards_vehicle ON job_cards (vehicle_id);

CREATE TABLE job_card_items (
    id          INTEGER PRIMARY KEY,
    job_card_id INTEGER NOT NULL REFERENCES job_cards(id),
    variant_id  INTEGER NOT NULL REFERENCES product_variants(id),
    qty_milli   INTEGER NOT NULL CHECK (qty_milli > 0),
    price_paisa INTEGER NOT NULL DEFAULT 0,
    notes       TEXT NOT NULL DEFAULT ''
);
CREATE INDEX idx_job_card_items ON job_card_items (job_card_id);

CREATE TABLE job_card_labour (
    id                INTEGER PRIMARY KEY,
    job_card_id       INTEGER NOT NULL REFERENCES job_cards(id),
    description       TEXT NOT NULL,
    mechanic_staff_id INTEGER REFERENCES staff(id),
    hours_milli       INTEGER NOT NULL DEFAULT 0,
    amount_paisa      INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX idx_job_card_labour ON job_card_labour (job_card_id);

-- Reminders and daily figures ----------------------------------------------------------------

CREATE TABLE reminder_rules (
    kind            TEXT PRIMARY KEY
                    CHECK (kind IN ('service_due', 'rotation_due', 'product_due', 'dormant',
                                    'credit_due')),
    is_enabled      INTEGER NOT NULL DEFAULT 1,
    days_before     INTEGER NOT NULL DEFAULT 0,
    interval_days   INTEGER,
    interval_km     INTEGER,
    threshold_paisa INTEGER,
    min_age_days    INTEGER,
    updated_at      TEXT NOT NULL
);

-- Rebuilt from invoices, vehicles and customers; source_key lets a rebuild find its row again.
CREATE TABLE reminder_schedule (
    id              INTEGER PRIMARY KEY,
    uuid            TEXT NOT NULL UNIQUE,
    kind            TEXT NOT NULL,
    customer_id     INTEGER REFERENCES customers(id),
    vehicle_id      INTEGER REFERENCES vehicles(id),
    invoice_item_id INTEGER REFERENCES invoice_items(id),
    product_id      INTEGER REFERENCES products(id),
    due_date        TEXT NOT NULL,
    due_km          INTEGER,
    amount_paisa    INTEGER,
    status          TEXT NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'done', 'dismissed')),
    source_key      TEXT NOT NULL UNIQUE,
    created_at      TEXT NOT NULL,
    updated_at      TEXT NOT NULL
);
CREATE INDEX idx_reminder_due ON reminder_schedule (due_date, status);
CREATE INDEX idx_reminder_customer ON reminder_schedule (customer_id);

CREATE TABLE reminder_outcomes (
    id          INTEGER PRIMARY KEY,
    uuid        TEXT NOT NULL UNIQUE,
    schedule_id INTEGER NOT NULL REFERENCES reminder_schedule(id),
    outcome     TEXT NOT NULL
                CHECK (outcome IN ('called', 'will_come', 'not_interested', 'no_answer')),
    note        TEXT NOT NULL DEFAULT '',
    at          TEXT NOT NULL,
    user_id     INTEGER REFERENCES users(id)
);
CREATE INDEX idx_reminder_outcomes ON reminder_outcomes (schedule_id);

CREATE TABLE daily_stats (
    business_date            TEXT PRIMARY KEY,
    new_customers            INTEGER NOT NULL DEFAULT 0,
    returning_customers      INTEGER NOT NULL DEFAULT 0,
    invoices                 INTEGER NOT NULL DEFAULT 0,
    sales_paisa              INTEGER NOT NULL DEFAULT 0,
    returns_paisa            INTEGER NOT NULL DEFAULT 0,
    cost_paisa               INTEGER NOT NULL DEFAULT 0,
    other_income_paisa       INTEGER NOT NULL DEFAULT 0,
    expenses_paisa           INTEGER NOT NULL DEFAULT 0,
    profit_paisa             INTEGER NOT NULL DEFAULT 0,
    credit_outstanding_paisa INTEGER NOT NULL DEFAULT 0,
    stock_value_paisa        INTEGER NOT NULL DEFAULT 0,
    computed_at              TEXT NOT NULL
);
