#!/usr/bin/env python3
"""Sums up the stacks libeggspire_heap_stacks.so recorded (bench/heap_count_stacks.c): the
allocations a frame of each call site, named by the program's innermost frame that is not the
standard library's (addr2line on PROGRAM) and the innermost library frames below it.
    bench/heap_stacks.py STACKS_FILE FRAMES PROGRAM [TOP]
FRAMES: the frames drawn between the file's two moments (seconds times the frame rate)."""
import collections
import os
import subprocess
import sys


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    path, frames, program = sys.argv[1], float(sys.argv[2]), sys.argv[3]
    top = int(sys.argv[4]) if len(sys.argv) > 4 else 25
    me = os.path.basename(program)
    with open(path) as f:
        head = f.readline().strip()
        stacks = []
        for line in f:
            fields = line.split()
            if fields:
                stacks.append((int(fields[0]), fields[1:]))
    own = sorted({frame.rsplit('+', 1)[1] for _, fr in stacks for frame in fr if frame.startswith(me + '+')})
    names = {}
    if own:
        out = subprocess.run(['addr2line', '-f', '-C', '-e', program] + own, capture_output=True, text=True,
                             check=True).stdout.splitlines()
        for i, offset in enumerate(own):
            names[offset] = out[2 * i].split('(')[0] + ' ' + os.path.basename(out[2 * i + 1])
    sites = collections.Counter()
    for count, fr in stacks:
        below = []
        caller = '(another thread)'
        for frame in fr:
            lib, _, offset = frame.rpartition('+')
            if lib == me:
                name = names.get(offset, frame)
                if not name.startswith(('std::', '__gnu', 'operator new')):
                    caller = name
                    break
            elif len(below) < 3:
                below.append(frame)
        sites[caller + '  <-  ' + ' '.join(below)] += count
    print(head, '= %.2f a frame over %g frames' % (sum(sites.values()) / frames, frames))
    for site, count in sites.most_common(top):
        print('%7.2f  %s' % (count / frames, site))


if __name__ == '__main__':
    main()
