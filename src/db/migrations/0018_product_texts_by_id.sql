-- A search text with a word too short for the full-text index (a letter or two) tests that word on
-- the name, second name and code of every product its longer words hit. A common word hits a few
-- products on nearly every page of the table, so that test read the whole table; this index holds
-- only those three texts, in the id order the full-text hits come in, on a third as many pages.
CREATE INDEX idx_products_texts ON products (id, name, name_2, code);
