#!/usr/bin/env python3
"""Waits until the simulated cameras' control socket reports streaming=1 (the preview has
shown a frame) and prints the milliseconds since START_NS (a `date +%s%N` taken just before
the launch), or "timeout" after 60 s with status 1. The status line is asked for every
5 ms from this one process, cheaper than a client per poll.
    wait_for_streaming.py SOCKET START_NS"""
import socket
import sys
import time

path, start = sys.argv[1], int(sys.argv[2])
deadline = time.time() + 60
while time.time() < deadline:
    try:
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        s.settimeout(0.5)
        s.connect(path)
        s.sendall(b"status\n")
        line = s.recv(4096).decode()
        s.close()
        if "streaming=1" in line:
            print((time.time_ns() - start) // 1_000_000)
            sys.exit(0)
    except OSError:
        pass
    time.sleep(0.005)
print("timeout")
sys.exit(1)
