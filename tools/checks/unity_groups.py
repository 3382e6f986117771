#!/usr/bin/env python3
"""Sorts each target's sources into unity batches whose files leave each other's meaning alone.

CMake's own batching takes the files in order, so a file whose file-local helper shares a name
with a neighbour's could only be compiled alone. Here each file joins the first batch of its
target that has room and that it does not clash with (the clashes unity_batches.py finds: that
check still runs on what CMake writes), and starts a new batch when there is none. Files that
clash with nobody keep their order, so the batches stay as they were while no clash appears.

    tools/checks/unity_groups.py <targets file> <output file> <batch size>

The targets file has a line per target: its name, a tab, its sources (absolute paths, in the
target's order) separated by ";". The output is CMake code that gives every source its
UNITY_GROUP, the batch's number, for targets built with UNITY_BUILD_MODE GROUP. A file alone in
its batch gets no group and compiles by itself.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import unity_batches  # noqa: E402


def group(tree, sources, size):
    """The batches of one target: lists of its sources, each file in the first one it fits."""
    batches = []
    for source in sources:
        for batch in batches:
            if len(batch) < size and not unity_batches.check_batch(tree, batch + [source]):
                batch.append(source)
                break
        else:
            batches.append([source])
    return batches


def cmake_path(path):
    return path.replace("\\", "/").replace('"', '\\"')


def main():
    targets_file, output, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
    tree = unity_batches.Tree()
    lines = ["# Written by tools/checks/unity_groups.py at configure time.\n"]
    for line in open(targets_file, encoding="utf-8"):
        target, _, sources = line.rstrip("\n").partition("\t")
        if not sources:
            continue
        for number, batch in enumerate(group(tree, sources.split(";"), size)):
            if len(batch) < 2:
                continue
            files = " ".join(f'"{cmake_path(s)}"' for s in batch)
            lines.append(f"set_source_files_properties({files} TARGET_DIRECTORY {target} "
                         f"PROPERTIES UNITY_GROUP {number})\n")
    text = "".join(lines)
    # An unchanged file keeps its time, so nothing that depends on it runs again.
    if not os.path.exists(output) or open(output, encoding="utf-8").read() != text:
        with open(output, "w", encoding="utf-8") as out:
            out.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
