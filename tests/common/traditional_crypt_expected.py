#!/usr/bin/env python3
"""Prints the expected key states and cipher bytes of traditional_crypt_test.cpp.

Written from the published description of the traditional ZIP cipher, apart
from the C++ code, so that the test and the library cannot share a mistake.
Run it and paste its output into the test's tables when a case is added.
"""


def crc_table():
    table = []
    for n in range(256):
        c = n
        for _ in range(8):
            c = (0xEDB88320 ^ (c >> 1)) if c & 1 else c >> 1
        table.append(c)
    return table


TABLE = crc_table()


def update(keys, byte):
    k0, k1, k2 = keys
    k0 = (k0 >> 8) ^ TABLE[(k0 ^ byte) & 0xFF]
    k1 = ((k1 + (k0 & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF
    k2 = (k2 >> 8) ^ TABLE[(k2 ^ (k1 >> 24)) & 0xFF]
    return (k0, k1, k2)


def stream_byte(keys):
    t = (keys[2] | 2) & 0xFFFF
    return ((t * (t ^ 1)) >> 8) & 0xFF


def init(password):
    keys = (0x12345678, 0x23456789, 0x34567890)
    for b in password:
        keys = update(keys, b)
    return keys


def encrypt(keys, data):
    out = bytearray()
    for b in data:
        out.append(b ^ stream_byte(keys))
        keys = update(keys, b)
    return keys, bytes(out)


def c_text(data):
    return '"' + ''.join('\\x%02X' % b for b in data) + '"'


def keys_text(keys):
    return '{0x%08X, 0x%08X, 0x%08X}' % keys


PASSWORDS = [b"", b"a", b"secret", b"P\xe4ss w\xf6rd\xff", bytes(range(1, 40))]
PLAINTEXTS = [(b"secret", b"Hello, World!\n"), (b"P\xe4ss w\xf6rd\xff", bytes(range(256))[::37] + b"\x00" * 5)]

print("// Key states after crypt_init(password).")
for pw in PASSWORDS:
    print("{std::string(%s, %d), %s}," % (c_text(pw), len(pw), keys_text(init(pw))))
print("// Cipher bytes and key states after encrypting a plain text.")
for pw, plain in PLAINTEXTS:
    keys, cipher = encrypt(init(pw), plain)
    print("{std::string(%s, %d), std::string(%s, %d), std::string(%s, %d), %s}," %
          (c_text(pw), len(pw), c_text(plain), len(plain), c_text(cipher), len(cipher), keys_text(keys)))
