"""Inputs for the float agreement check of scripts/test-web.sh, hex-encoded, one a line.

The edge cases of the unit tests' stream oracle, then numbers that are hard to round: halfway
points between neighbouring floats (normal and subnormal, exactly and a hair to either side),
the limits of the float range, long mantissas, and random decimals of every magnitude. The same
seed gives the same inputs on every run.
"""

import random
import struct
import sys
from decimal import Decimal, getcontext

getcontext().prec = 200


def float_of_bits(bits):
    return struct.unpack("<f", struct.pack("<I", bits))[0]


def exact(bits):
    """The exact decimal value of a float given by its bits."""
    return Decimal(float_of_bits(bits))


def inputs():
    yield from [
        "", " ", "+", "-", ".", "+.", "-.", "e5", ".e5", "-e5", "+-5", "--5", "- 5", "0", "-0",
        "+0", "000123", "00.5", "-.5", "+.5", "5.", ".5", "1.e5", "5.e", "5.e+", "1e", "1e+",
        "1e-", "1E5", "1e+5", "1e-5", "1e5e", "1e5.3", "1.5.3", "..5", "1e+-5", "1ee5", "1,5",
        "1 2", " \t\v\f\r1.25", "\n-7", "0x1p3", "0X10", "inf", "-inf", "nan", "infinity",
        "1e-50", "-1e-50", "1e-40", "1.4e-45", "-1.4e-45", "7e-46", "7.1e-46", "1.17549435e-38",
        "1.1754942e-38", "1e39", "-1e39", "3.4028235e38", "3.4028236e38",
        "3.4028235677973366e38", "340282356779733661637539395458142568448",
        "340282356779733661637539395458142568447.999", "1.000000059604644775390625",
        "0e99999999999999999999", "1e99999999999999999999", "1e-99999999999999999999",
        "-1e-99999999999999999999", "9" * 800, "0." + "9" * 800, "." + "0" * 50 + "1",
        "12345678901234567890123456789", "0.1", "0.2", "0.3", "16777217", "16777216.5",
        "2.5e-1 rest", "1.0/2", "6.0e", "9e-", "4e+x",
    ]
    rng = random.Random(20240611)
    # Halfway points between neighbouring floats, and a hair either side of them, in plain and
    # exponent notation: where a conversion that rounds twice, or rounds ties the wrong way, shows.
    special = [0, 1, 2, 3, 0x7FFFFF, 0x800000, 0x800001, 0x7F7FFFFE, 0x7F7FFFFF]
    for bits in special + [rng.randrange(0, 0x7F800000) for _ in range(3000)]:
        low, high = exact(bits), exact(bits + 1) if bits < 0x7F7FFFFF else exact(bits) * 2
        middle = (low + high) / 2
        for value in (middle, middle * (1 + Decimal("1e-30")), middle * (1 - Decimal("1e-30"))):
            text = format(value, "e")
            yield text
            yield "-" + text
        yield format(low, "f") if low > Decimal("1e-10") and low < Decimal("1e20") else str(low)
    # Random decimals: short and long mantissas, every exponent a float can reach and beyond.
    for _ in range(20000):
        digits = "".join(rng.choice("0123456789") for _ in range(rng.choice([1, 3, 7, 9, 17, 40])))
        point = rng.randrange(len(digits) + 1)
        text = rng.choice(["", "-", "+"]) + digits[:point] + "." + digits[point:]
        if rng.randrange(2):
            text += rng.choice("eE") + str(rng.randrange(-70, 60))
        yield text


for text in inputs():
    sys.stdout.write(text.encode().hex() + "\n")
