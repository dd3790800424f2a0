-- The demo database bundled with Formquill: a small shop.
PRAGMA foreign_keys = ON;

CREATE TABLE customers (
    customer_id INTEGER PRIMARY KEY,
    name        VARCHAR(50) NOT NULL,
    email       VARCHAR(100),
    notes       TEXT,
    active      BOOLEAN NOT NULL DEFAULT 1,
    joined_on   DATE,
    credit      DECIMAL(10,2)
);

CREATE TABLE products (
    product_id  INTEGER PRIMARY KEY,
    code        CHAR(8) NOT NULL,
    title       VARCHAR(80) NOT NULL,
    description TEXT,
    unit_price  DECIMAL(10,2) NOT NULL,
    weight_kg   REAL,
    in_stock    BOOLEAN NOT NULL DEFAULT 1,
    picture     BLOB
);

CREATE TABLE orders (
    order_id    INTEGER PRIMARY KEY,
    customer_id INTEGER NOT NULL REFERENCES customers(customer_id),
    ordered_at  TIMESTAMP NOT NULL,
    shipped     BOOLEAN NOT NULL DEFAULT 0,
    total       DECIMAL(12,2),
    comment     TEXT
);

CREATE TABLE order_lines (
    order_id    INTEGER NOT NULL REFERENCES orders(order_id),
    line_no     SMALLINT NOT NULL,
    product_id  INTEGER NOT NULL REFERENCES products(product_id),
    quantity    INTEGER NOT NULL,
    unit_price  DECIMAL(10,2) NOT NULL,
    PRIMARY KEY (order_id, line_no)
);

CREATE TABLE "supplier contacts" (
    contact_id  INTEGER PRIMARY KEY,
    company     VARCHAR(60) NOT NULL,
    contact     VARCHAR(60),
    phone       VARCHAR(20),
    last_call   TIMESTAMP
);

INSERT INTO customers VALUES
 (1, 'Ada Lindqvist', 'ada@example.org', 'Prefers delivery before noon.', 1, '2021-03-14', 250.00),
 (2, 'Bruno Okafor', 'bruno@example.org', NULL, 1, '2022-07-01', 0.00),
 (3, 'Chiara Benedetti', NULL, 'Long-standing customer since the first catalogue.
Asks for invoices on paper.', 0, '2019-11-23', 1200.50),
 (4, 'Dmitri Sokolov', 'dmitri@example.org', '', 1, '2023-01-09', 75.25),
 (5, 'Émilie Durand', 'emilie@example.org', 'Ships to Lyon.', 1, '2024-05-30', NULL),
 (6, 'Farah Haddad', 'farah@example.org', NULL, 1, '2020-02-29', 310.00);

INSERT INTO products VALUES
 (1, 'PEN-0001', 'Fountain pen', 'Steel nib, blue ink cartridge included.', 24.90, 0.03, 1, X'89504E47'),
 (2, 'INK-0002', 'Ink bottle, 50 ml', 'Permanent black ink.', 8.50, 0.12, 1, NULL),
 (3, 'NTB-0003', 'Notebook A5', 'Dotted, 120 pages, thread bound.', 12.00, 0.25, 1, NULL),
 (4, 'DSK-0004', 'Desk blotter', NULL, 39.00, 1.40, 0, NULL),
 (5, 'QUI-0005', 'Quill set', 'Three goose quills and a penknife.', 55.00, 0.20, 1, X'00FF00FF');

INSERT INTO orders VALUES
 (1, 1, '2024-06-02 09:15:00', 1, 49.80, 'Gift wrap'),
 (2, 3, '2024-06-03 14:02:31', 1, 51.00, NULL),
 (3, 2, '2024-06-10 17:45:10', 0, 8.50, 'Call before delivery'),
 (4, 5, '2024-07-01 08:00:00', 0, 79.90, NULL),
 (5, 1, '2024-07-15 11:30:45', 1, 12.00, NULL);

INSERT INTO order_lines VALUES
 (1, 1, 1, 2, 24.90),
 (2, 1, 3, 1, 12.00),
 (2, 2, 4, 1, 39.00),
 (3, 1, 2, 1, 8.50),
 (4, 1, 1, 1, 24.90),
 (4, 2, 5, 1, 55.00),
 (5, 1, 3, 1, 12.00);

INSERT INTO "supplier contacts" VALUES
 (1, 'Nibworks Ltd', 'Grace Hopper', '+44 20 7946 0001', '2024-05-20 10:00:00'),
 (2, 'Papeterie du Nord', 'Luc Martin', '+33 3 20 00 00 00', NULL);

CREATE VIEW order_totals AS
SELECT o.order_id, c.name AS customer, o.ordered_at, SUM(l.quantity * l.unit_price) AS total
FROM orders o
JOIN customers c ON c.customer_id = o.customer_id
JOIN order_lines l ON l.order_id = o.order_id
GROUP BY o.order_id;
