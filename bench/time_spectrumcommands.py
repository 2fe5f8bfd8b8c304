#!/usr/bin/env python3
"""zintra-calc's spectrum commands beside their bare peers (bench/peers/).

Writes the inputs (a tab-separated export of 10,000 spectra x 401 points,
380-780 nm at 1 nm; a GRAMS SPC multifile of 1,000 subfiles x 401 points),
checks that each peer prints byte for byte what zintra-calc prints, then
runs zintra-calc and its peer RUNS times each, alternating, pinned to two
cores (taskset -c 0,1), and prints the median wall time and peak memory
(maximum resident set) of each and their ratio. Any further zintra-calc
given with --also (an older build) runs in the same alternation.

  bench/time_spectrumcommands.py BUILD_DIR [RUNS] [--also OTHER_ZINTRA_CALC]

BUILD_DIR is a Release build with -DZINTRA_BENCHMARKS=ON whose targets
zintra-calc, spectra-peer, grams-peer and make-spectrum-inputs are built.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run_once(command, memory_file):
    """Wall seconds and peak resident memory (MB) of one run, output discarded.
    GNU time reports the memory: a child's own rusage from Python would also
    count the interpreter's pages it was forked with."""
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        code = subprocess.call(["/usr/bin/time", "-f", "%M", "-o", memory_file, "taskset", "-c", "0,1"]
                               + command, stdout=null, stderr=null)
        wall = time.perf_counter() - start
    if code != 0:
        sys.exit(f"{' '.join(command)}: exit code {code}")
    with open(memory_file) as kilobytes:
        return wall, int(kilobytes.read().split()[-1]) / 1024


def output_of(command):
    return subprocess.run(command, stdout=subprocess.PIPE, check=True).stdout


def main():
    args = sys.argv[1:]
    also = []
    while "--also" in args:
        at = args.index("--also")
        also.append(args[at + 1])
        del args[at:at + 2]
    if not args:
        sys.exit(__doc__)
    build = args[0]
    runs = int(args[1]) if len(args) > 1 else 21
    calc = os.path.join(build, "tools", "zintra-calc")
    peers = os.path.join(build, "bench", "peers")
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([os.path.join(peers, "make-spectrum-inputs"), folder], check=True)
        text, grams = os.path.join(folder, "espectros.txt"), os.path.join(folder, "dia.spc")
        cases = [
            (f"--spectra, 10,000 spectra ({os.path.getsize(text) / 1e6:.1f} MB text)",
             [calc, "--spectra", text], [os.path.join(peers, "spectra-peer"), text],
             [[other, "--spectra", text] for other in also]),
            (f"--read-spectrum, GRAMS 1,000 x 401 ({os.path.getsize(grams) / 1e6:.1f} MB)",
             [calc, "--read-spectrum", grams], [os.path.join(peers, "grams-peer"), grams],
             [[other, "--read-spectrum", grams] for other in also]),
        ]
        for name, ours, peer, others in cases:
            if output_of(ours) != output_of(peer):
                sys.exit(f"{name}: the peer's output differs from zintra-calc's")
        for name, ours, peer, others in cases:
            commands = [ours, peer] + others
            figures = [[] for _ in commands]
            for _ in range(runs):
                for i, command in enumerate(commands):
                    figures[i].append(run_once(command, os.path.join(folder, "memory")))
            wall = [statistics.median(w for w, _ in f) * 1000 for f in figures]
            memory = [statistics.median(m for _, m in f) for f in figures]
            print(f"{name}, median of {runs}:")
            print(f"  zintra-calc {wall[0]:7.1f} ms {memory[0]:6.1f} MB")
            print(f"  bare peer   {wall[1]:7.1f} ms {memory[1]:6.1f} MB")
            print(f"  ratio       {wall[0] / wall[1]:7.2f}x   {memory[0] / memory[1]:5.2f}x")
            for i, other in enumerate(others, 2):
                print(f"  {other[0]} {wall[i]:7.1f} ms {memory[i]:6.1f} MB ({wall[i] / wall[1]:.2f}x)")


if __name__ == "__main__":
    main()
