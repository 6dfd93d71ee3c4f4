-- A language per user; NULL means the shop's language.
ALTER TABLE users ADD COLUMN language TEXT CHECK (language IS NULL OR language IN ('en', 'ur'));
