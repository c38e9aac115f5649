#!/usr/bin/env python3
"""Three pseudo-terminals in raw mode fed the same stream of exclusive messages at the MIDI
wire rate (three bytes every 960 us): the program reads one, its peers (cat, a blocking
reader) the others, so the whole-process figures compare what each costs on the same
stream. Prints the terminals' paths on one line, then sends until it is ended."""
import os
import pty
import sys
import time
import tty

PACKET = 3
PACKET_TIME = 0.00096


def stream():
    seed = 1
    while True:
        body = bytes((i * 13 + seed) & 0x7F for i in range(300))
        yield b"\xF0\x7D" + body + b"\xF7"
        seed += 1


def main():
    ends = [pty.openpty() for _ in range(3)]
    for _, follower in ends:
        tty.setraw(follower)
    print(" ".join(os.ttyname(follower) for _, follower in ends), flush=True)
    due = time.monotonic()
    for message in stream():
        for at in range(0, len(message), PACKET):
            for leader, _ in ends:
                os.write(leader, message[at:at + PACKET])
            due += PACKET_TIME
            time.sleep(max(0.0, due - time.monotonic()))


if __name__ == "__main__":
    sys.exit(main())
