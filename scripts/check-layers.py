#!/usr/bin/env python3
"""Checks that every #include in src/ follows the layer order of src/layers.txt.

A folder of src/ may include its own headers, those of the folders its line names and,
through them, whatever those may include. Every other include of another folder's header
is a wrong-way include: it is reported with the file, the line and the rule it breaks,
and the check fails. A folder of src/ without a line in layers.txt fails as well.

    scripts/check-layers.py [--root <tree with src/ and src/layers.txt>]
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([A-Za-z0-9_]+)/')
LINE = re.compile(r'^([a-z0-9_]+):(.*)$')


def read_layers(path, folders, shown):
    """Returns {folder: set of folders it names}, in file order, and a list of errors.
    Names that are not folders of src/ are other CMake targets and are skipped here."""
    layers, errors = {}, []
    with open(path, encoding="utf-8") as f:
        for number, text in enumerate(f, 1):
            text = text.split("#", 1)[0].strip()
            if not text:
                continue
            match = LINE.match(text)
            if not match:
                errors.append(f"{shown}:{number}: expected '<folder>: <folders it may use>'")
                continue
            name, uses = match.group(1), match.group(2).split()
            if name in layers:
                errors.append(f"{shown}:{number}: '{name}' is listed twice")
            named = set()
            for use in uses:
                if use in layers:
                    named.add(use)
                elif use in folders:
                    errors.append(f"{shown}:{number}: '{name}' uses '{use}', which is not listed above it "
                                  "(a library may only use those below it)")
            layers[name] = named
    return layers, errors


def closure(layers):
    """What each folder may include: itself, what it names, and what those may include."""
    allowed = {}
    for name, named in layers.items():  # file order: everything named is already closed
        reach = {name}
        for use in named:
            reach |= allowed[use]
        allowed[name] = reach
    return allowed


def check(root):
    src = os.path.join(root, "src")
    layers_file = os.path.join(src, "layers.txt")
    folders = sorted(d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d)))
    layers, errors = read_layers(layers_file, folders, "src/layers.txt")
    allowed = closure(layers)
    for folder in folders:
        if folder not in layers:
            errors.append(f"src/{folder}: not in src/layers.txt; add a line '{folder}: <folders it may use>'")
    for folder in folders:
        if folder not in allowed:
            continue
        for dirpath, _, files in os.walk(os.path.join(src, folder)):
            for file in sorted(files):
                if not file.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, file)
                rel = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, text in enumerate(f, 1):
                        match = INCLUDE.match(text)
                        if not match:
                            continue
                        target = match.group(1)
                        if target in layers and target not in allowed[folder]:
                            may = ", ".join(sorted(allowed[folder] - {folder})) or "nothing else"
                            errors.append(f"{rel}:{number}: {folder} must not include {target} "
                                          f"(\"{text.strip()}\"); per src/layers.txt {folder} may use: {may}")
    return errors


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    errors = check(args.root)
    for error in errors:
        print(error, file=sys.stderr)
    if errors:
        print(f"layer check: {len(errors)} problem(s); see the layer table in README.md", file=sys.stderr)
        return 1
    print("layer check: every include follows src/layers.txt")
    return 0


if __name__ == "__main__":
    sys.exit(main())
