#!/usr/bin/env python3
"""Writes tiny_le.kqd and tiny_be.kqd byte by byte: one channel, one mark, one
referenced file, one unit with a wrapped ring of three records holding two
scans. The files are committed; the tests build the same file with the fixture
builder and compare the bytes."""
import struct


def tiny(big):
    e = '>' if big else '<'
    p = lambda fmt, *v: struct.pack(e + fmt, *v)
    body = b''
    body += p('iiii', 1, 232, 4, 24)                      # channel block head
    body += p('ii', 2, 0) + b'T'.ljust(16, b'\0') + bytes(32) + b'V'.ljust(8, b'\0')
    body += p('iiii', 0, 0, 0, 1) + p('6q', 0, 0, 0, 0, 0, 0)
    body += p('iiqq', 1, 0, 50, 0) + p('iiqq', 0, 0, 0, 0) * 3
    body += p('ii', 0, 0)                                 # extra value, padding
    body += p('ii', 0, 16) + p('ii', 0, 136) + p('ii', 0, 16)  # constants, math, timers
    body += p('iiii', 0, 2592, 32, 80)                    # display groups
    body += p('ii', 1, 32) + p('hhiq', 0x381, -1, 0x0200FF00, 5050) + b'm'.ljust(16, b'\0')
    body += bytes([0x55]) * 16 + p('i', 1) + p('q', 6)   # referenced files
    body += p('i', 1)                                     # unit count
    comment = b'hi'
    header_size = 104 + len(comment) + len(body)
    head = b'KQ\0' + (b'\0' if big else b'\1')
    head += p('iIhh', header_size, 0x01020100, 1, 0)
    head += p('ii', 60, 0) + p('ii', 0, 6) + bytes(range(16)) + p('q', 7)
    head += p('ii', 1, 1) + p('qq', 5000, 5100) + p('iiii', 100, 0, 100, 100)
    head += p('ii', 0, len(comment)) + comment
    assert len(head) == 104 + len(comment)
    # Unit: ring of capacity 3, 20 bytes per scan, oldest at position 2.
    records = p('qiihh', 5100, 100, 100, 0, -5) + bytes(20) + p('qiihh', 5000, 100, 0, 1, 7)
    fifo_header = p('iiiiqq', 72, 0x31, 0, 100, 10, 11) + p('iiii', 100, 0, 100, 100)
    fifo_header += p('iiiiii', 1, 0, 20, 0, 2, 0)
    fifo = p('i', 4 + 72 + len(records)) + fifo_header + records
    unit = p('iiqii', 24, 0, 99, 0, 1) + fifo
    return head + body + p('i', 4 + len(unit)) + unit


for name, big in (('tiny_le.kqd', False), ('tiny_be.kqd', True)):
    with open(name, 'wb') as f:
        f.write(tiny(big))
