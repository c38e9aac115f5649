#!/usr/bin/python3
"""A stand-in instrument on a pseudo-terminal, for the end-to-end tests.

Prints the path of the terminal's far end (where the program connects) on its first line,
answers the request F0 7D 10 01 F7 with a bank of exclusive messages, and writes every byte
it receives after the request, active sensing left out, to the file named on the command line.
"""
import os
import select
import sys
import termios
import tty

REQUEST = bytes([0xF0, 0x7D, 0x10, 0x01, 0xF7])


def bank():
    messages = []
    for voice in range(8):
        data = bytes((voice * 7 + i) % 0x80 for i in range(64))
        messages.append(bytes([0xF0, 0x7D, 0x10, 0x40, voice]) + data + bytes([0xF7]))
    return b"".join(messages)


def main():
    received_path = sys.argv[1]
    controller, device = os.openpty()
    tty.setraw(device)
    tty.setraw(controller)
    print(os.ttyname(device), flush=True)
    heard = b""
    answered = False
    while True:
        ready, _, _ = select.select([controller], [], [], 60)
        if not ready:
            return
        try:
            chunk = os.read(controller, 4096)
        except OSError:
            return  # the program closed its end
        heard += chunk.replace(b"\xfe", b"")
        if not answered and REQUEST in heard:
            answered = True
            heard = heard[heard.index(REQUEST) + len(REQUEST):]
            os.write(controller, bank())
            termios.tcdrain(controller)
        with open(received_path, "wb") as received:
            received.write(heard)


if __name__ == "__main__":
    main()
