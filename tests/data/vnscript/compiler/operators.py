a, b, x, y, f = 17, 5, 17, 5, 2.5
lines = [
    a + b * 3, x + y * 3, a // b, x // y, a % b, x % y, int(-a / b), a ** 3,
    x << 4, x >> 2, a & 12 | 2, x ^ y, ~x, f * 4, x * f,
    a > b and b > 2, x < y or x == 17, not x == 17, a if a < b else b,
    x in [1, 17, 3], "n" + str(x) + "!",
]
for value in lines:
    print(str(value).lower() if isinstance(value, bool) else value)
