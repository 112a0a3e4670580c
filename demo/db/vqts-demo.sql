-- Demo database of the VQTS lookup: configuration, customers, suppliers and
-- articles of a hardware wholesaler. Run with the sqlite3 shell on an empty
-- file:  sqlite3 vqts-demo.sqlite < vqts-demo.sql
-- The rows are generated from small word lists, always the same ones.

BEGIN;

-- Configuration ------------------------------------------------------------

CREATE TABLE TA_CONFIGURACION (
  CLAVE VARCHAR(50) NOT NULL PRIMARY KEY,
  VALOR VARCHAR(255)
);

-- Colours are numbers with red in the low byte, then green, then blue.
INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES
  ('TopConsArt', '300'),
  ('MostrarStockenConsultas', 'SI'),
  ('Stk_Nivel1', '8388608'),  -- navy: no reorder point, in stock
  ('Stk_Nivel2', '32768'),    -- green: above the reorder point
  ('Stk_Nivel3', '255'),      -- red: below the reorder point
  ('Stk_Nivel4', '8421504');  -- grey: at the reorder point, or no stock

-- Word lists ----------------------------------------------------------------

CREATE TEMP TABLE W_APELLIDOS AS
  SELECT key AS I, value AS V FROM json_each('["García","Fernández","González","Rodríguez",
    "López","Martínez","Sánchez","Pérez","Gómez","Martín","Jiménez","Ruiz","Hernández","Díaz",
    "Moreno","Muñoz","Álvarez","Romero","Alonso","Gutiérrez","Navarro","Torres","Domínguez",
    "Vázquez","Ramos","Gil","Ramírez","Serrano","Blanco","Suárez","Molina","Castro","Ortega",
    "Rubio","Núñez","Peña","Ibáñez","Cortés","Cañete","Zúñiga","Ordóñez"]');

CREATE TEMP TABLE W_NOMBRES AS
  SELECT key AS I, value AS V FROM json_each('["José","María","Antonio","Carmen","Manuel",
    "Lucía","Francisco","Ángela","Javier","Inés","Sergio","Begoña","Iñaki","Pilar","Jesús",
    "Rocío","Álvaro","Nuria","Andrés","Mónica","Rubén","Sofía","Óscar","Raquel"]');

CREATE TEMP TABLE W_RAZONES AS
  SELECT key AS I, value AS V FROM json_each('["Ferretería","Construcciones","Distribuciones",
    "Suministros","Reformas","Almacenes","Talleres","Comercial","Instalaciones","Carpintería",
    "Cerrajería","Electricidad"]');

CREATE TEMP TABLE W_FORMAS AS
  SELECT key AS I, value AS V FROM json_each('["S.L.","S.A.","e Hijos, S.L.","Hermanos, S.L.",
    "S.L.U.","y Asociados, S.L."]');

CREATE TEMP TABLE W_LOCALIDADES AS
  SELECT key AS I, json_extract(value, '$[0]') AS LOCALIDAD, json_extract(value, '$[1]') AS PROVINCIA
  FROM json_each('[["Málaga","Málaga"],["Córdoba","Córdoba"],["León","León"],["Cádiz","Cádiz"],
    ["Ávila","Ávila"],["Logroño","La Rioja"],["A Coruña","A Coruña"],
    ["Alcalá de Henares","Madrid"],["Móstoles","Madrid"],["Cáceres","Cáceres"],["Jaén","Jaén"],
    ["Almería","Almería"],["Castellón de la Plana","Castellón"],["San Sebastián","Gipuzkoa"],
    ["Gijón","Asturias"],["Cartagena","Murcia"],["Úbeda","Jaén"],["Mérida","Badajoz"],
    ["Valladolid","Valladolid"],["Zaragoza","Zaragoza"],["Alcorcón","Madrid"],
    ["Güímar","Santa Cruz de Tenerife"],["Peñíscola","Castellón"],["Béjar","Salamanca"]]');

CREATE TEMP TABLE W_CALLES AS
  SELECT key AS I, value AS V FROM json_each('["Calle Mayor","Avenida de Andalucía","Calle Real",
    "Plaza de España","Calle San Martín","Avenida de la Constitución","Calle Alcalá",
    "Paseo de la Estación","Calle del Río","Ronda de Poniente","Calle Núñez de Balboa",
    "Travesía de la Señora","Camino de los Almendros","Polígono Industrial El Cañaveral"]');

-- Customers -----------------------------------------------------------------

CREATE TABLE VT_CLIENTES (
  ID INTEGER PRIMARY KEY,
  CODIGO VARCHAR(10) NOT NULL,
  NOMBRE VARCHAR(60) NOT NULL,
  NIF VARCHAR(12),
  DOMICILIO VARCHAR(60),
  LOCALIDAD VARCHAR(40),
  PROVINCIA VARCHAR(30),
  TELEFONO VARCHAR(15),
  SALDO DECIMAL(14,2) NOT NULL DEFAULT 0,
  Dada_De_Baja SMALLINT NOT NULL DEFAULT 0,
  FECHAHORA_GRABACION DATETIME,
  FECHAHORA_MODIFICACION DATETIME
);

-- One customer in three is a person (first name and two surnames), the rest
-- are companies; one in thirteen is struck off.
WITH RECURSIVE SEQ(K) AS (SELECT 1 UNION ALL SELECT K + 1 FROM SEQ WHERE K < 320)
INSERT INTO VT_CLIENTES
  (CODIGO, NOMBRE, NIF, DOMICILIO, LOCALIDAD, PROVINCIA, TELEFONO, SALDO, Dada_De_Baja,
   FECHAHORA_GRABACION, FECHAHORA_MODIFICACION)
SELECT
  printf('C%05d', K),
  CASE WHEN K % 3 = 0
    THEN (SELECT V FROM W_NOMBRES WHERE I = (K * 7) % 24) || ' '
      || (SELECT V FROM W_APELLIDOS WHERE I = (K * 11) % 41) || ' '
      || (SELECT V FROM W_APELLIDOS WHERE I = (K * 17 + 5) % 41)
    ELSE (SELECT V FROM W_RAZONES WHERE I = (K * 5) % 12) || ' '
      || (SELECT V FROM W_APELLIDOS WHERE I = (K * 13) % 41) || ' '
      || (SELECT V FROM W_FORMAS WHERE I = (K * 3) % 6)
  END,
  CASE WHEN K % 3 = 0
    THEN printf('%08d', (K * 104729) % 100000000)
      || substr('TRWAGMYFPDXBNJZSQVHLCKE', (K * 104729) % 100000000 % 23 + 1, 1)
    ELSE 'B' || printf('%08d', (K * 7919 + 1234567) % 100000000)
  END,
  (SELECT V FROM W_CALLES WHERE I = (K * 3) % 14) || ', ' || ((K * 37) % 180 + 1),
  L.LOCALIDAD,
  L.PROVINCIA,
  '9' || printf('%08d', (K * 7368787 + 10203040) % 100000000),
  ((K * 2654435761) % 500000 - 100000) / 100.0,
  CASE WHEN K % 13 = 0 THEN 1 ELSE 0 END,
  datetime('2022-01-10 09:00:00', '+' || ((K * 37) % 700) || ' days', '+' || ((K * 53) % 480) || ' minutes'),
  datetime('2024-03-01 08:30:00', '+' || ((K * 29) % 300) || ' days', '+' || ((K * 61) % 540) || ' minutes')
FROM SEQ JOIN W_LOCALIDADES AS L ON L.I = (K * 7) % 24;

-- Suppliers -----------------------------------------------------------------

CREATE TABLE VT_PROVEEDORES (
  ID INTEGER PRIMARY KEY,
  CODIGO VARCHAR(10) NOT NULL,
  NOMBRE VARCHAR(60) NOT NULL,
  NIF VARCHAR(12),
  CONTACTO VARCHAR(40),
  LOCALIDAD VARCHAR(40),
  TELEFONO VARCHAR(15),
  Dada_De_Baja SMALLINT NOT NULL DEFAULT 0,
  FECHAHORA_GRABACION DATETIME,
  FECHAHORA_MODIFICACION DATETIME
);

WITH
  RAMOS(I, V) AS (SELECT key, value FROM json_each('["Herrajes","Pinturas","Maderas",
    "Material Eléctrico","Fontanería","Tornillería","Aceros","Plásticos","Iluminación",
    "Química Industrial"]')),
  ZONAS(I, V) AS (SELECT key, value FROM json_each('["del Norte","del Sur","de Levante","Ibérica",
    "Cantábrica","Andaluza","Castellana","Gallega","Aragonesa","Balear","Canaria",
    "Mediterránea"]'))
INSERT INTO VT_PROVEEDORES
  (CODIGO, NOMBRE, NIF, CONTACTO, LOCALIDAD, TELEFONO, Dada_De_Baja,
   FECHAHORA_GRABACION, FECHAHORA_MODIFICACION)
SELECT
  printf('P%04d', K),
  RAMO || ' ' || ZONA || ', ' || (SELECT V FROM W_FORMAS WHERE I = K % 2),
  'A' || printf('%08d', (K * 6151 + 2468013) % 100000000),
  (SELECT V FROM W_NOMBRES WHERE I = (K * 5) % 24) || ' '
    || (SELECT V FROM W_APELLIDOS WHERE I = (K * 19) % 41),
  (SELECT LOCALIDAD FROM W_LOCALIDADES WHERE I = (K * 11) % 24),
  '9' || printf('%08d', (K * 4870847 + 30405060) % 100000000),
  CASE WHEN K % 17 = 0 THEN 1 ELSE 0 END,
  datetime('2021-06-01 10:00:00', '+' || ((K * 41) % 900) || ' days'),
  datetime('2024-01-15 12:00:00', '+' || ((K * 23) % 400) || ' days')
FROM (SELECT R.I * 12 + Z.I + 1 AS K, R.V AS RAMO, Z.V AS ZONA FROM RAMOS AS R, ZONAS AS Z)
ORDER BY K;

-- Articles ------------------------------------------------------------------

CREATE TABLE MA_ARTICULOS (
  ID INTEGER PRIMARY KEY,
  CODIGO VARCHAR(15) NOT NULL,
  DESCRIPCION VARCHAR(80) NOT NULL,
  RUBRO VARCHAR(30),
  MARCA VARCHAR(30),
  UNIDAD VARCHAR(5),
  PRECIO_COSTO DECIMAL(12,4),
  PRECIO_VENTA DECIMAL(12,2),
  PUNTOPEDIDO DECIMAL(12,2) NOT NULL DEFAULT 0,
  Stock DECIMAL(12,2) NOT NULL DEFAULT 0,
  SUSPENDIDO SMALLINT NOT NULL DEFAULT 0,
  FECHAHORA_GRABACION DATETIME,
  FECHAHORA_MODIFICACION DATETIME
);

-- Products: name, group, unit, base cost.
CREATE TEMP TABLE W_PRODUCTOS AS
  SELECT key AS I, json_extract(value, '$[0]') AS NOMBRE, json_extract(value, '$[1]') AS RUBRO,
         json_extract(value, '$[2]') AS UNIDAD, json_extract(value, '$[3]') AS COSTO
  FROM json_each('[
    ["Tornillo rosca chapa 4,2 x 19 mm (caja 100 u.)","Tornillería","CJ",3.10],
    ["Tornillo para madera 4 x 40 mm (caja 200 u.)","Tornillería","CJ",5.60],
    ["Tornillo métrico M6 x 30 (caja 50 u.)","Tornillería","CJ",4.25],
    ["Tuerca hexagonal M8 (caja 100 u.)","Tornillería","CJ",3.80],
    ["Arandela plana M10 (caja 100 u.)","Tornillería","CJ",2.15],
    ["Clavo de acero 2,5 x 50 mm (1 kg)","Tornillería","KG",4.90],
    ["Taco de nailon 8 mm (bolsa 50 u.)","Tornillería","BL",2.40],
    ["Perno de anclaje 10 x 100 mm","Tornillería","UN",0.95],
    ["Varilla roscada M8 x 1 m","Tornillería","UN",1.70],
    ["Remache de aluminio 4 x 10 mm (caja 100 u.)","Tornillería","CJ",3.35],
    ["Martillo de carpintero 500 g","Herramientas","UN",9.80],
    ["Destornillador plano 6 x 150 mm","Herramientas","UN",3.20],
    ["Destornillador de estrella PH2","Herramientas","UN",3.40],
    ["Llave inglesa 250 mm","Herramientas","UN",12.60],
    ["Alicate universal 180 mm","Herramientas","UN",8.75],
    ["Cinta métrica 5 m","Herramientas","UN",4.10],
    ["Nivel de burbuja 60 cm","Herramientas","UN",11.30],
    ["Sierra de arco para metal","Herramientas","UN",10.90],
    ["Cúter profesional 18 mm","Herramientas","UN",3.95],
    ["Juego de llaves Allen (9 piezas)","Herramientas","JG",6.50],
    ["Taladro percutor 750 W","Herramientas","UN",54.00],
    ["Broca para hormigón 8 mm","Herramientas","UN",1.85],
    ["Cable unipolar 1,5 mm² (rollo 100 m)","Electricidad","RL",28.40],
    ["Cable unipolar 2,5 mm² (rollo 100 m)","Electricidad","RL",44.90],
    ["Cable manguera 3 x 1,5 mm²","Electricidad","M",0.95],
    ["Bombilla LED E27 9 W luz cálida","Electricidad","UN",1.90],
    ["Bombilla LED GU10 5 W luz neutra","Electricidad","UN",1.75],
    ["Enchufe schuko empotrable","Electricidad","UN",2.30],
    ["Interruptor simple empotrable","Electricidad","UN",2.10],
    ["Regleta de 5 tomas con interruptor","Electricidad","UN",7.40],
    ["Cinta aislante 19 mm x 20 m","Electricidad","UN",0.80],
    ["Diferencial 2P 40 A 30 mA","Electricidad","UN",19.50],
    ["Tubo de PVC 40 mm x 3 m","Fontanería","UN",4.60],
    ["Codo de PVC 90° 40 mm","Fontanería","UN",0.55],
    ["Grifo monomando de lavabo","Fontanería","UN",32.00],
    ["Latiguillo flexible 1/2\" 40 cm","Fontanería","UN",2.70],
    ["Llave de paso 1/2\"","Fontanería","UN",5.20],
    ["Cinta de teflón 12 mm","Fontanería","UN",0.45],
    ["Sifón de botella para lavabo","Fontanería","UN",4.85],
    ["Manguera de riego 15 m","Fontanería","UN",13.90],
    ["Pintura plástica blanca mate 15 l","Pintura","UN",38.50],
    ["Esmalte sintético negro brillante 750 ml","Pintura","UN",9.10],
    ["Imprimación antioxidante 4 l","Pintura","UN",24.70],
    ["Barniz para madera satinado 750 ml","Pintura","UN",10.40],
    ["Brocha plana 50 mm","Pintura","UN",2.60],
    ["Rodillo antigota 22 cm","Pintura","UN",4.30],
    ["Cinta de carrocero 36 mm x 45 m","Pintura","UN",1.95],
    ["Lija de agua grano 240","Pintura","UN",0.60],
    ["Disolvente universal 1 l","Pintura","UN",3.70],
    ["Candado de latón 40 mm","Cerrajería","UN",6.90],
    ["Bisagra de acero 80 mm","Cerrajería","UN",1.25],
    ["Cerradura de embutir","Cerrajería","UN",14.80],
    ["Bombín de seguridad 30 x 30","Cerrajería","UN",17.60],
    ["Pomo de puerta con llave","Cerrajería","UN",12.20],
    ["Cerrojo de sobreponer 100 mm","Cerrajería","UN",3.90],
    ["Muelle cierrapuertas","Cerrajería","UN",21.40],
    ["Silicona neutra transparente 300 ml","Adhesivos","UN",3.60],
    ["Adhesivo de contacto 250 ml","Adhesivos","UN",4.20],
    ["Cola blanca para madera 1 kg","Adhesivos","UN",4.75],
    ["Espuma de poliuretano 750 ml","Adhesivos","UN",5.90],
    ["Masilla reparadora 250 g","Adhesivos","UN",2.85],
    ["Pegamento instantáneo 3 g","Adhesivos","UN",1.40],
    ["Guantes de nitrilo (caja 100 u.)","Seguridad","CJ",6.80],
    ["Gafas de protección","Seguridad","UN",3.15],
    ["Casco de obra","Seguridad","UN",5.50],
    ["Mascarilla FFP2 (caja 20 u.)","Seguridad","CJ",7.20],
    ["Protector auditivo de diadema","Seguridad","UN",8.90],
    ["Botas de seguridad S3 talla 42","Seguridad","PR",36.00],
    ["Tijera de podar","Jardinería","UN",9.60],
    ["Azada con mango de fresno","Jardinería","UN",15.30],
    ["Regadera de 10 l","Jardinería","UN",6.40],
    ["Sustrato universal 50 l","Jardinería","SC",5.10],
    ["Césped artificial 2 x 1 m","Jardinería","UN",18.90],
    ["Pulverizador a presión 5 l","Jardinería","UN",12.75]
  ]');

CREATE TEMP TABLE W_MARCAS AS
  SELECT json_extract(value, '$[0]') AS RUBRO, json_extract(value, '$[1]') AS MARCA,
         json_extract(value, '$[2]') AS FACTOR
  FROM json_each('[
    ["Tornillería","Cañada",1.0],["Tornillería","Ibertorn",0.9],["Tornillería","Fijaciones Peñalara",1.15],
    ["Tornillería","Metalúrgica Duero",1.05],["Tornillería","Roscas Ávila",0.95],["Tornillería","Nortefix",1.2],
    ["Herramientas","Herramex",1.0],["Herramientas","Ferrotec",1.25],["Herramientas","Ibertool",0.9],
    ["Herramientas","Aceros Guadarrama",1.1],["Herramientas","Útiles Moncayo",0.95],["Herramientas","Toledana",1.3],
    ["Electricidad","Lumínica",1.0],["Electricidad","Electro Ávila",0.9],["Electricidad","Voltaria",1.2],
    ["Electricidad","Cablerías del Ebro",1.05],["Electricidad","Iberluz",0.95],
    ["Fontanería","Aguas del Sur",1.0],["Fontanería","Hidrotec",1.15],["Fontanería","Grifería Cántabra",1.3],
    ["Fontanería","Tubos Jalón",0.9],["Fontanería","Caudal",1.05],
    ["Pintura","Pinturas Guadiana",1.0],["Pintura","Colorín",0.85],["Pintura","Esmaltes Júcar",1.2],
    ["Pintura","Tintes Bética",1.1],["Pintura","Acuarela",0.95],["Pintura","Pigmentos Órbigo",1.25],
    ["Cerrajería","Llaves Tajo",1.0],["Cerrajería","Segurlock",1.3],["Cerrajería","Herrajes Miño",0.9],
    ["Cerrajería","Candados Sil",1.1],["Cerrajería","Cerraduras Alcántara",1.2],
    ["Adhesivos","Proquímica",1.0],["Adhesivos","Fijatodo",0.9],["Adhesivos","Selladores Duero",1.15],
    ["Adhesivos","Pegamentos Segura",1.05],["Adhesivos","Adhesa",0.95],["Adhesivos","Químicas del Genil",1.2],
    ["Seguridad","Protecta",1.0],["Seguridad","Segurobra",1.1],["Seguridad","Laboral Íbera",0.9],
    ["Seguridad","Escudo",1.2],["Seguridad","Vigía",0.95],["Seguridad","Cautela",1.05],
    ["Jardinería","Huerta Viva",1.0],["Jardinería","Jardines del Turia",1.15],["Jardinería","Vergel",0.9],
    ["Jardinería","Agrícola Segura",1.05],["Jardinería","Campiña",0.95],["Jardinería","Sembrador",1.1]
  ]');

-- Every product under every brand of its group, numbered in that order. The
-- stock levels cycle through every colour of the list: no reorder point and
-- in stock; above, below and at the reorder point; nothing in stock.
INSERT INTO MA_ARTICULOS
  (CODIGO, DESCRIPCION, RUBRO, MARCA, UNIDAD, PRECIO_COSTO, PRECIO_VENTA, PUNTOPEDIDO, Stock,
   SUSPENDIDO, FECHAHORA_GRABACION, FECHAHORA_MODIFICACION)
SELECT
  upper(substr(RUBRO, 1, 3)) || '-' || printf('%04d', K),
  NOMBRE || ' ' || MARCA,
  RUBRO, MARCA, UNIDAD,
  round(COSTO * FACTOR, 4),
  round(COSTO * FACTOR * 1.45, 2),
  PP,
  CASE K % 8
    WHEN 0 THEN (K * 17) % 90 + 1
    WHEN 1 THEN (K * 23) % 40 + 0.5
    WHEN 5 THEN PP - 1 - K % 9
    WHEN 6 THEN PP
    WHEN 7 THEN CASE WHEN K % 16 = 15 THEN -2 ELSE 0 END
    ELSE PP + 1 + (K * 7) % 60
  END,
  CASE WHEN K % 23 = 0 THEN 1 ELSE 0 END,
  datetime('2020-09-01 08:00:00', '+' || ((K * 31) % 1200) || ' days'),
  datetime('2024-02-01 09:00:00', '+' || ((K * 13) % 350) || ' days')
FROM (
  SELECT *, CASE WHEN K % 8 IN (0, 1, 7) THEN 0 ELSE 10 + K % 20 END AS PP
  FROM (
    SELECT row_number() OVER (ORDER BY P.I, M.MARCA) AS K, P.NOMBRE, P.RUBRO, P.UNIDAD, P.COSTO,
           M.MARCA, M.FACTOR
    FROM W_PRODUCTOS AS P JOIN W_MARCAS AS M ON M.RUBRO = P.RUBRO
  )
)
ORDER BY K;

CREATE VIEW V_MA_ARTICULOS AS
  SELECT ID, CODIGO, DESCRIPCION, RUBRO, MARCA, UNIDAD, PRECIO_COSTO, PRECIO_VENTA, PUNTOPEDIDO,
         Stock, SUSPENDIDO, FECHAHORA_GRABACION, FECHAHORA_MODIFICACION
  FROM MA_ARTICULOS;

-- Articles for orders: the lookup keeps a quantity per row in "**Cantidad**".
CREATE VIEW V_MA_ARTICULOS_PEDIDO AS
  SELECT CODIGO, DESCRIPCION, UNIDAD, PRECIO_VENTA, PUNTOPEDIDO, Stock,
         '0.00' AS "**Cantidad**"
  FROM MA_ARTICULOS
  WHERE SUSPENDIDO = 0;

COMMIT;
