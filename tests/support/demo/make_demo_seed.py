#!/usr/bin/env python3
"""Writes demo_seed.json: a believable minimart and restaurant for the demo store.

Run again after changing it: python3 make_demo_seed.py > demo_seed.json
The output is deterministic (fixed random seed)."""
import json
import random

rng = random.Random(20241205)
BASE = 2024120500000000000  # 19-digit server ids


def sid(kind, n):
    return BASE + kind * 10_000_000 + n


def ean13(body12):
    digits = [int(c) for c in body12]
    total = sum(d * (3 if i % 2 else 1) for i, d in enumerate(digits))
    return body12 + str((10 - total % 10) % 10)


ACCOUNT = str(sid(0, 1))
MART = str(sid(1, 1))
RESTAURANT = str(sid(1, 2))
STAMP = "2024-12-01 08:00:00"

seed = {
    "storeCode": "demo",
    "signIn": {"domain": "demo", "userName": "owner", "password": "demo1234"},
    "account": {"account_id": ACCOUNT, "account_no": "DEMO01", "account_domain": "demo",
                "features": {"invoice_rules": True, "role_perm": True}},
    "users": [
        {"user_id": sid(2, 1), "user_name": "owner", "password": "demo1234", "user_full_name": "Nguyễn Văn Chủ",
         "user_type": "1", "roles_by_location": {MART: ["ADMIN"], RESTAURANT: ["ADMIN"]}},
        {"user_id": sid(2, 2), "user_name": "quanly", "password": "demo1234", "user_full_name": "Trần Thị Quản Lý",
         "user_type": "2", "roles_by_location": {MART: ["QLCH"], RESTAURANT: ["QLCH"]}},
        {"user_id": sid(2, 3), "user_name": "thungan", "password": "demo1234", "user_full_name": "Lê Văn Thu Ngân",
         "user_type": "3", "roles_by_location": {MART: ["NVTN"]}},
    ],
    "locations": [
        {"location_id": MART, "location_name": "Tạp hóa Minh Anh", "address": "12 Lê Lợi, Quận 1, TP.HCM",
         "phone": "028 3822 1234", "mobile": "0909 123 456", "location_type": "1", "location_type_key": "minimart",
         "location_type_name": "Cửa hàng tiện lợi", "is_default": "1", "disp_status": "1", "feature_groups": ["retail"]},
        {"location_id": RESTAURANT, "location_name": "Quán Phở Sài Gòn", "address": "45 Hai Bà Trưng, Quận 3, TP.HCM",
         "phone": "028 3933 5678", "mobile": "0912 345 678", "location_type": "2", "location_type_key": "restaurant",
         "location_type_name": "Nhà hàng", "is_default": "0", "disp_status": "1", "feature_groups": ["fnb"]},
    ],
    # Counter lock: PINs and cards the demo accepts; the store hashes them
    # into the offline staff bundle and never hands them out.
    "counter": {
        "pinSalt": "ZGVtby1waW4tc2FsdA==", "cardSalt": "ZGVtby1jYXJkLXNhbHQ=", "pinIterations": 1000,
        "staff": [
            {"user_id": sid(2, 1), "pin": "1111", "card": "CARD0001", "pin_status": "active",
             "role_names": ["Chủ cửa hàng"],
             "counter": ["counter.sell", "counter.discount", "counter.edit_price", "counter.void_draft",
                         "counter.return", "counter.open_drawer", "counter.view_others", "counter.close_session"]},
            {"user_id": sid(2, 2), "pin": "2222", "card": "CARD0002", "pin_status": "active",
             "role_names": ["Quản lý"],
             "counter": ["counter.sell", "counter.discount", "counter.edit_price", "counter.void_draft",
                         "counter.return", "counter.view_others", "counter.close_session"]},
            {"user_id": sid(2, 3), "pin": "3333", "card": "", "pin_status": "temporary",
             "role_names": ["Thu ngân"], "counter": ["counter.sell"]},
        ],
    },
    "stores": [
        {"store_id": str(sid(3, 1)), "location_id": MART, "is_default": "1", "store_name": "Kho chính"},
        {"store_id": str(sid(3, 2)), "location_id": MART, "is_default": "0", "store_name": "Kho phụ"},
        {"store_id": str(sid(3, 3)), "location_id": RESTAURANT, "is_default": "1", "store_name": "Kho bếp"},
    ],
}

# ---- Categories: a tree per store ----
categories = []
tree = {
    MART: {"Đồ uống": ["Bia", "Nước ngọt", "Nước suối"], "Thực phẩm": ["Mì gói", "Gia vị", "Đồ hộp"],
           "Hóa mỹ phẩm": ["Dầu gội", "Bột giặt"], "Tươi sống": ["Rau củ", "Trái cây", "Thịt cá"], "Dịch vụ": []},
    RESTAURANT: {"Món chính": ["Phở", "Cơm", "Bún"], "Món phụ": ["Gỏi cuốn", "Chả giò"], "Đồ uống quán": ["Cà phê", "Trà", "Sinh tố"]},
}
# Each store's default group takes a product saved without one, as on a real store.
default_group = {MART: "Thực phẩm", RESTAURANT: "Món chính"}
leaf_ids = {}
n = 0
for location, parents in tree.items():
    for parent, children in parents.items():
        n += 1
        parent_id = sid(4, n)
        categories.append({"product_category_id": parent_id, "parent_id": None, "category_name": parent,
                           "location_id": location, "disp_status": "1",
                           "is_default": "1" if default_group[location] == parent else "0"})
        leaf_ids[(location, parent)] = parent_id
        for child in children:
            n += 1
            categories.append({"product_category_id": sid(4, n), "parent_id": parent_id, "category_name": child,
                               "location_id": location, "disp_status": "1", "is_default": "0"})
            leaf_ids[(location, child)] = sid(4, n)
seed["categories"] = categories

# ---- Products ----
products = []
unit_seq = [0]
ean_seq = [0]


def next_ean():
    ean_seq[0] += 1
    return ean13("893" + "6045" + str(ean_seq[0]).rjust(5, "0"))


def unit(product_id, name, quantity, price, default=False, barcode=None, active=True):
    unit_seq[0] += 1
    row = {"product_unit_id": sid(6, unit_seq[0]), "product_id": product_id, "unit_name": name,
           "quantity": str(quantity), "price": str(price), "price_big_sale": str(price),
           "wholesale_price": str(int(price * 0.92) // 100 * 100), "default_unit": "1" if default else "0",
           "disp_status": "1" if active else "0"}
    if barcode:
        row["barcode"] = barcode
    return row


def product(location, category, name, price, unit_name="cái", extra_units=(), ptype="1", shown=True, code=None,
            weighed=False, balance="1"):
    pid = sid(5, len(products) + 1)
    code = code or "SP%05d" % (len(products) + 1)
    units = [unit(pid, unit_name, 1, price, default=True, barcode=None if weighed or ptype == "3" else next_ean())]
    for (uname, factor, uprice, active) in extra_units:
        units.append(unit(pid, uname, factor, uprice, barcode=next_ean(), active=active))
    row = {
        "product_id": pid, "product_code": code, "product_name": name, "product_type": ptype,
        "price": str(price), "price_big_sale": str(price), "wholesale_price": str(int(price * 0.92) // 100 * 100),
        "default_product_unit_id": units[0]["product_unit_id"], "default_unit": {"unit_name": unit_name},
        "default_product_category_id": leaf_ids[(location, category)], "default_category": {"category_name": category},
        "default_tax_category_id": "1", "tax_percent": "8" if ptype != "3" else "0",
        "disp_status": "1" if shown else "0", "location_id": location, "upd_dttm": STAMP,
        "product_balance_option": balance if ptype == "1" else "0",
        "product_unit_products": units,
    }
    if weighed:
        row["short_description"] = "Hàng cân ký"
    products.append(row)
    return row


beers = ["Bia Sài Gòn Xanh", "Bia Sài Gòn Special", "Bia 333", "Bia Tiger", "Bia Heineken", "Bia Larue", "Bia Hà Nội",
         "Bia Huda", "Bia Sapporo", "Bia Budweiser"]
for name in beers:
    price = rng.choice([11000, 12000, 13000, 15000, 17000, 19000])
    product(MART, "Bia", name + " lon 330ml", price, "lon",
            [("thùng 24", 24, price * 24 - 12000, True), ("lốc 6", 6, price * 6 - 2000, name != "Bia Larue")])
drinks = ["Coca-Cola", "Pepsi", "7Up", "Sting dâu", "Trà xanh Không Độ", "C2 chanh", "Number One", "Red Bull",
          "Nước cam Twister", "Sữa đậu nành Fami", "Trà Ô Long Tea+", "Mirinda cam", "Fanta nho", "Sprite",
          "Lipton chanh", "Revive chanh muối", "Aquarius", "Warrior nho", "Rockstar", "Monster"]
for name in drinks:
    price = rng.choice([8000, 10000, 12000, 15000])
    product(MART, "Nước ngọt", name + " chai", price, "chai", [("thùng 24", 24, price * 24 - 10000, True)])
for name in ["Lavie 500ml", "Aquafina 500ml", "Dasani 500ml", "Vĩnh Hảo 500ml", "La Vie 1.5L", "Aquafina 1.5L"]:
    price = rng.choice([5000, 6000, 10000, 12000])
    product(MART, "Nước suối", "Nước suối " + name, price, "chai", [("thùng 24", 24, price * 24 - 8000, True)])
noodles = ["Hảo Hảo tôm chua cay", "Omachi bò hầm", "Kokomi", "Mì Cung Đình", "Ba Miền", "Gấu Đỏ", "Đệ Nhất",
           "Mì ly Modern", "Phở Vifon", "Hủ tiếu Nam Vang", "Bún bò Huế ăn liền", "Miến Phú Hương"]
for name in noodles:
    price = rng.choice([4000, 5000, 7000, 9000])
    product(MART, "Mì gói", name, price, "gói", [("thùng 30", 30, price * 30 - 9000, True)])
spices = ["Nước mắm Nam Ngư", "Nước mắm Phú Quốc", "Nước tương Chinsu", "Dầu ăn Neptune 1L", "Dầu ăn Simply 1L",
          "Đường Biên Hòa 1kg", "Muối i-ốt", "Bột ngọt Ajinomoto", "Hạt nêm Knorr", "Tương ớt Chinsu", "Tiêu đen xay",
          "Sa tế tôm", "Giấm gạo", "Dầu hào Maggi"]
for name in spices:
    product(MART, "Gia vị", name, rng.choice([8000, 15000, 25000, 38000, 52000]), "chai")
canned = ["Cá mòi Ba Cô Gái", "Thịt hộp Hạ Long", "Pate Cột Đèn", "Sữa đặc Ông Thọ", "Sữa đặc Ngôi Sao Phương Nam",
          "Bắp non đóng hộp", "Cá ngừ Seaspimex", "Đậu Hà Lan hộp"]
for name in canned:
    product(MART, "Đồ hộp", name, rng.choice([18000, 24000, 29000, 35000]), "hộp")
for name in ["Dầu gội Clear", "Dầu gội Sunsilk", "Dầu gội Head & Shoulders", "Dầu xả Dove", "Sữa tắm Lifebuoy",
             "Kem đánh răng P/S", "Kem đánh răng Colgate", "Bàn chải Oral-B"]:
    product(MART, "Dầu gội", name, rng.choice([25000, 45000, 69000, 89000]), "chai")
for name in ["Bột giặt Omo 3kg", "Bột giặt Tide 2.5kg", "Nước giặt Ariel", "Nước xả Comfort", "Nước rửa chén Sunlight",
             "Nước lau sàn Vim"]:
    product(MART, "Bột giặt", name, rng.choice([39000, 79000, 129000, 175000]), "gói")
veg = ["Cà chua", "Khoai tây", "Cà rốt", "Hành tây", "Bắp cải", "Rau muống", "Cải ngọt", "Dưa leo", "Bí đỏ", "Ớt sừng"]
for i, name in enumerate(veg):
    product(MART, "Rau củ", name, rng.choice([15000, 20000, 25000, 32000]), "kg", code="CAN%03d" % (i + 1),
            weighed=True, balance="2")
fruit = ["Xoài cát Hòa Lộc", "Thanh long ruột đỏ", "Chuối già", "Cam sành", "Bưởi da xanh", "Sầu riêng Ri6",
         "Măng cụt", "Chôm chôm", "Nhãn xuồng", "Dưa hấu Long An"]
for i, name in enumerate(fruit):
    product(MART, "Trái cây", name, rng.choice([25000, 35000, 45000, 60000, 90000]), "kg",
            code="CAN%03d" % (len(veg) + i + 1), weighed=True, balance="2")
meat = ["Thịt ba rọi", "Thịt nạc vai", "Sườn non", "Thịt bò thăn", "Cá basa phi lê", "Tôm thẻ", "Mực ống", "Gà ta"]
for i, name in enumerate(meat):
    product(MART, "Thịt cá", name, rng.choice([120000, 160000, 220000, 280000]), "kg",
            code="CAN%03d" % (len(veg) + len(fruit) + i + 1), weighed=True, balance="2")
product(MART, "Dịch vụ", "Phí giao hàng", 15000, "lần", ptype="3", code="DV001")
product(MART, "Dịch vụ", "Gói quà", 10000, "lần", ptype="3", code="DV002")
product(MART, "Bia", "Bia thử nghiệm (ẩn)", 1000, "lon", shown=False, code="AN001")

# The restaurant's dishes
dishes = {
    "Phở": ["Phở bò tái", "Phở bò chín", "Phở bò viên", "Phở tái nạm gầu", "Phở gà", "Phở đặc biệt"],
    "Cơm": ["Cơm tấm sườn", "Cơm tấm bì chả", "Cơm gà xối mỡ", "Cơm chiên dương châu", "Cơm rang dưa bò"],
    "Bún": ["Bún bò Huế", "Bún chả Hà Nội", "Bún thịt nướng", "Bún riêu cua", "Bún mắm"],
    "Gỏi cuốn": ["Gỏi cuốn tôm thịt", "Bò bía", "Gỏi ngó sen"],
    "Chả giò": ["Chả giò rế", "Chả giò hải sản", "Nem nướng"],
    "Cà phê": ["Cà phê đen đá", "Cà phê sữa đá", "Bạc xỉu", "Cà phê muối", "Cà phê trứng"],
    "Trà": ["Trà đá", "Trà đào cam sả", "Trà tắc", "Trà sen vàng"],
    "Sinh tố": ["Sinh tố bơ", "Sinh tố xoài", "Nước ép cam", "Nước dừa tươi"],
}
kitchen = []
for category, names in dishes.items():
    for name in names:
        row = product(RESTAURANT, category, name, rng.choice([25000, 35000, 45000, 55000, 65000]),
                      "tô" if category in ("Phở", "Bún") else ("ly" if category in ("Cà phê", "Trà", "Sinh tố") else "phần"),
                      balance="0")
        kitchen.append((row["product_id"], category))
# A waiter's usual notes for a bowl of phở, as tags on the note pad (the
# short description, comma separated; more than nine so the pad pages).
PHO_NOTE_TAGS = "Không hành, Ít bánh, Nhiều bánh, Thêm giá, Không giá, Ít béo, Nhiều nước béo, Thêm trứng chần, " \
                "Tái riêng, Mang về"
for row in products:
    if row["location_id"] == RESTAURANT and row["default_category"]["category_name"] == "Phở":
        row["short_description"] = PHO_NOTE_TAGS

# Fill to about 300 products with more grocery lines.
snacks = ["Bánh quy Cosy", "Bánh Chocopie", "Bánh AFC", "Snack Oishi", "Snack Poca", "Kẹo Alpenliebe", "Bánh gạo One One",
          "Hạt điều rang muối", "Đậu phộng da cá", "Khô gà lá chanh", "Bánh tráng trộn", "Me ngào đường"]
i = 0
while len(products) < 300:
    name = snacks[i % len(snacks)] + ("" if i < len(snacks) else " loại %d" % (i // len(snacks) + 1))
    product(MART, "Đồ hộp", name, rng.choice([6000, 12000, 18000, 25000, 32000]), "gói",
            [("hộp 12", 12, 0, True)] if i % 3 == 0 else ())
    products[-1]["product_unit_products"][-1]["price"] = str(int(products[-1]["price"]) * 12 - 6000)
    i += 1
seed["products"] = products

# Stock of the stocked grocery products in the main store.
seed["stock"] = [{"product_id": p["product_id"], "store_id": str(sid(3, 1)), "available": str(rng.randint(0, 240))}
                 for p in products if p["location_id"] == MART and p["product_type"] == "1"][:120]

# ---- Customers ----
seed["customerCategories"] = [
    {"customer_category_id": "1", "category_name": "Khách lẻ", "disp_status": "1"},
    {"customer_category_id": "2", "category_name": "Khách sỉ", "disp_status": "1"},
    {"customer_category_id": "3", "category_name": "Thành viên vàng", "disp_status": "1"},
]
surnames = ["Nguyễn", "Trần", "Lê", "Phạm", "Hoàng", "Huỳnh", "Phan", "Vũ", "Võ", "Đặng", "Bùi", "Đỗ", "Hồ", "Ngô"]
middles = ["Văn", "Thị", "Hữu", "Minh", "Ngọc", "Thanh", "Quốc", "Thu", "Đức", "Kim"]
givens = ["An", "Bình", "Chi", "Dũng", "Giang", "Hà", "Hải", "Hạnh", "Hùng", "Lan", "Linh", "Long", "Mai", "Nam",
          "Phúc", "Quân", "Sơn", "Tâm", "Thảo", "Trang", "Tuấn", "Uyên", "Vy", "Yến"]
customers = [
    {"customer_id": sid(7, 1), "customer_code": "KL000", "customer_full_name": "Khách lẻ", "is_default": "1",
     "customer_category_id": "1", "disp_status": "1"},
    {"customer_id": sid(7, 2), "customer_code": "KL001", "customer_full_name": "Khách lẻ Tạp hóa Minh Anh",
     "is_default": "1", "location_id": MART, "customer_category_id": "1", "disp_status": "1"},
]
balances = []
cards = []
while len(customers) < 100:
    k = len(customers) + 1
    name = "%s %s %s" % (rng.choice(surnames), rng.choice(middles), rng.choice(givens))
    wholesale = k % 9 == 0
    row = {"customer_id": sid(7, k), "customer_code": "KH%04d" % k, "customer_full_name": name,
           "mobile": "09%08d" % rng.randint(0, 99_999_999), "address": "%d Nguyễn Trãi, Quận 5, TP.HCM" % k,
           "customer_category_id": "2" if wholesale else ("3" if k % 7 == 0 else "1"),
           "category_name": "Khách sỉ" if wholesale else ("Thành viên vàng" if k % 7 == 0 else "Khách lẻ"),
           "is_close_partner": "1" if wholesale else "0", "is_default": "0", "disp_status": "1", "upd_dttm": STAMP}
    if k % 5 == 0:
        row["contact_phone"] = "028%08d" % rng.randint(0, 99_999_999)
    if k % 11 == 0:
        row["mobile"] = "  "
    customers.append(row)
    balance = {"customer_id": row["customer_id"], "balance_amount": "0", "loan_amount": "0",
               "loyalty_point": str(rng.randint(0, 500))}
    if k % 6 == 0:
        balance["loan_amount"] = str(rng.choice([150000, 480000, 1250000]))
    if k % 8 == 0:
        balance["balance_amount"] = str(rng.choice([50000, 200000]))
    balances.append(balance)
    if k % 10 == 0:
        cards.append({"prepaid_card_id": sid(8, k), "card_code": "TT%06d" % k, "card_holder_name": name,
                      "prepaid_balance_amount": str(rng.choice([100000, 300000, 500000])),
                      "customer_id": row["customer_id"]})
seed["customers"] = customers
seed["balances"] = balances
seed["prepaidCards"] = cards

seed["loyalty"] = {"convert_cash": "100000", "exchange_cash": "1", "convert_point": "1", "exchange_point": "1000",
                   "disp_status": "1",
                   "loyalty_objects": [{"customer_category_id": "1", "disp_status": "1"},
                                       {"customer_category_id": "3", "disp_status": "1"}]}
beer_ids = ",".join(str(p["product_id"]) for p in products if p["product_name"].startswith("Bia ") and p["disp_status"] == "1")
seed["promotions"] = [
    {"promotion_program_id": sid(9, 1), "promotion_name": "Giảm 2.000đ mỗi lon bia", "discount_type": "1",
     "object_type": "0", "detail_ids": beer_ids, "begin_date": "2024-01-01 00:00:00", "end_date": "2030-12-31 23:59:59",
     "begin_time": "", "end_time": "", "discount_amount": "2000", "location_id": MART},
    {"promotion_program_id": sid(9, 2), "promotion_name": "Hóa đơn từ 500.000đ giảm 5%", "discount_type": "0",
     "object_type": "0", "begin_date": "2024-01-01 00:00:00", "end_date": "2030-12-31 23:59:59",
     "buy_minimum_amount": "500000", "discount_percent": "5", "location_id": MART},
    {"promotion_program_id": sid(9, 3), "promotion_name": "Giờ vàng cà phê 14h-16h", "discount_type": "1",
     "object_type": "2", "objects": [{"customer_category_id": "3"}],
     "details": [{"product_id": pid} for pid, cat in kitchen if cat == "Cà phê"],
     "begin_date": "2024-01-01 00:00:00", "end_date": "2030-12-31 23:59:59", "begin_time": "2024-01-01 14:00:00",
     "end_time": "2024-01-01 16:00:00", "discount_percent": "20", "location_id": RESTAURANT},
]

# ---- Restaurant layout and kitchen printers ----
areas = [{"area_id": sid(10, 1), "area_name": "Tầng trệt", "location_id": RESTAURANT, "disp_status": "1"},
         {"area_id": sid(10, 2), "area_name": "Sân thượng", "location_id": RESTAURANT, "disp_status": "1"}]
tables = []
for a, (area, count) in enumerate(((areas[0], 10), (areas[1], 6))):
    for t in range(count):
        tables.append({"table_id": sid(11, a * 100 + t + 1), "area_id": area["area_id"],
                       "table_name": ("Bàn %d" % (t + 1)) if a == 0 else ("ST%d" % (t + 1)),
                       "capacity": str(4 if t % 3 else 6), "disp_status": "1"})
seed["areas"] = areas
seed["tables"] = tables
printers = [("Bếp nóng", "127.0.0.21", "K80"), ("Quầy pha chế", "127.0.0.22", "K58")]  # "K58": 58 mm paper
routes = []
for pid, cat in kitchen:
    name, ip, paper = printers[1] if cat in ("Cà phê", "Trà", "Sinh tố") else printers[0]
    routes.append({"printer_id": sid(12, 1 if name == printers[0][0] else 2), "printer_name": name, "ip_address": ip,
                   "paper_size": paper, "product_id": pid, "disp_status": "1", "location_id": RESTAURANT})
seed["printers"] = routes

params = {
    "SP_SALE_VIEW_INVOICE": "1", "SP_SALE_VIEW_ORDER": "1", "SP_SELL_WHOLESALE": "1", "SP_PRODUCT_BARCODE": "1",
    "SP_SELL_EDIT_PRICE": "0", "SP_INVENTORY_SELL_REDUCTION": "1", "SP_INVENTORY_SELL_NEGATIVE": "0",
    "SP_PRINT_KITCHEN": "1", "SP_START_SESSION": "1", "SP_SELL_RETURN": "1", "SP_POS_PIN_UNLOCK": "1",
    "SP_SELL_DEBIT": "1", "CUSTOMER_LOAN_LIMIT": "1", "CUSTOMER_LOAN_LIMIT_AMOUNT": "2000000",
    "SP_PAYMENT_BY_BANK": "1", "SP_PAYMENT_BY_PREPAID": "1", "SP_PRINT_LOYALTY_POINT": "1",
    "SP_SELL_PRINT_NUMBER": "1", "SP_KITCHEN_PRINT_NUMBER": "1", "SP_FORMAT_NUMBER": "#,##0",
    "SP_SELL_VAT_OPTION": "0", "SP_SELL_VAT_VALUE": "8", "SP_BANK_BIN": "970436", "SP_BANK_NAME": "Vietcombank",
    "SP_BANK_ACCOUNT_NUMBER": "0071000123456", "SP_BANK_ACCOUNT_NAME": "NGUYEN VAN CHU",
    "SP_SELL_RECEIPT_TITLE": "HÓA ĐƠN BÁN HÀNG", "SP_SELL_RECEIPT_FOOTER": "Cảm ơn quý khách, hẹn gặp lại!",
    "SP_ORDER_RECEIPT_TITLE": "PHIẾU ORDER", "SP_SELL_DELETE_ORDER": "1",
}
seed["params"] = [{"param_name": k, "param_value": v} for k, v in params.items()]
seed["params"].append({"param_name": "SP_PRINT_KITCHEN", "param_value": "0", "location_id": MART})
# The minimart prints every receipt (Enter in the payment dialog prints) with its code as a barcode.
seed["params"].append({"param_name": "SP_SELL_PRINT_INVOICE", "param_value": "1", "location_id": MART})
seed["params"].append({"param_name": "SP_PRINT_INVOICE_BARCODE", "param_value": "1", "location_id": MART})

print(json.dumps(seed, ensure_ascii=False, separators=(",", ":")))
