#!/usr/bin/env python3
"""Checks that the includes under src/ run one way.

The core modules form a chain, board <- patterns <- geometry <- position <-
analysis: each may include only those before it. The common layer (common/:
the platform layer and the helpers both engines use) stands beside the chain
and includes nothing but itself, and no core module includes it, so the core
stays free of clocks and I/O. Of all the files under src/, only
common/real_streams.cpp includes operating-system headers. Each engine folder
includes the core, the common layer and its own folder only, never another
engine; only the reference itself reaches into the reference, and it may lean
on the classic engine it is the yardstick of.

The web page's entry points (web/, beside src/) wrap an engine's command
loop and hold no engine logic of their own: they include an engine folder's
headers, the common layer and their own, never a module of the core's chain
nor the reference.

Usage: check_includes.py SRC_DIR [WEB_DIR]     (exit 1 and one line per breach)
"""
import pathlib
import re
import sys

CORE_CHAIN = ["board", "patterns", "geometry", "position", "analysis"]
COMMON = "common"
ENGINE_FOLDERS = ["classic", "plus"]
# What each folder may include besides the core.
FOLDER_REACH = {
    COMMON: {COMMON},
    "classic": {"classic", COMMON},
    "plus": {"plus", COMMON},
    "reference": {"reference", "classic", COMMON},
}
# The one file that talks to the operating system, and the headers that do.
SYSTEM_FILE = "common/real_streams.cpp"
SYSTEM_HEADER = re.compile(
    r"^\s*#\s*include\s*<(windows\.h|unistd\.h|poll\.h|fcntl\.h|spawn\.h|signal\.h|csignal"
    r"|time\.h|ctime|chrono|pthread\.h|sys/[^>]+)>")

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def core_module(name):
    """The core module a header name stands for, or None."""
    if "/" in name:
        return None
    stem = name.rsplit(".", 1)[0]
    if stem in CORE_CHAIN:
        return stem
    return None


def includes(paths):
    """(path, line number, included name, its folder or None) of every quoted include."""
    for path in sorted(paths):
        if path.suffix not in (".h", ".cpp"):
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if match:
                name = match.group(1)
                yield path, number, name, name.split("/", 1)[0] if "/" in name else None


def breaches(src):
    found = []
    for path, number, name, target_folder in includes(src.rglob("*")):
        relative = path.relative_to(src)
        folder = relative.parts[0] if len(relative.parts) > 1 else None
        own = relative.stem
        where = f"{relative}:{number}: includes \"{name}\""
        module = core_module(name)
        if target_folder is None and module is None:
            found.append(f"{where}, which is no core header (name the folder)")
            continue
        if folder is None:
            # A core file.
            if target_folder == COMMON:
                found.append(f"{where}: the core stays off the common layer")
            elif target_folder is not None:
                found.append(f"{where}: the core includes no engine or reference")
            elif own in CORE_CHAIN and module != own:
                if CORE_CHAIN.index(module) > CORE_CHAIN.index(own):
                    found.append(f"{where}: {own} comes before {module} in the core's chain")
            continue
        if folder == COMMON and target_folder is None:
            found.append(f"{where}: the common layer includes nothing of the core")
        elif target_folder is not None and target_folder not in FOLDER_REACH.get(folder, {folder}):
            found.append(f"{where}: {folder}/ may not include {target_folder}/")
    return found


def system_breaches(src):
    """Operating-system headers anywhere under src/ but in the one file."""
    found = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or path.relative_to(src).as_posix() == SYSTEM_FILE:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = SYSTEM_HEADER.match(line)
            if match:
                found.append(f"{path.relative_to(src)}:{number}: includes <{match.group(1)}>: "
                             f"only {SYSTEM_FILE} talks to the operating system")
    return found


def web_breaches(web):
    found = []
    for path, number, name, target_folder in includes(web.glob("*")):
        where = f"web/{path.name}:{number}: includes \"{name}\""
        if target_folder is None:
            if core_module(name) is not None:
                found.append(f"{where}: an entry point reaches the core only through an engine")
            elif not (web / name).is_file():
                found.append(f"{where}, which is neither an engine's header nor one of web/")
        elif target_folder not in ENGINE_FOLDERS + [COMMON]:
            found.append(f"{where}: an entry point includes engines and the common layer only")
    return found


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    src = pathlib.Path(sys.argv[1])
    web = pathlib.Path(sys.argv[2]) if len(sys.argv) == 3 else None
    for folder in (src, web):
        if folder is not None and not folder.is_dir():
            print(f"{folder} is no folder", file=sys.stderr)
            return 2
    found = breaches(src) + system_breaches(src)
    if web is not None:
        found += web_breaches(web)
    for line in found:
        print(line)
    if found:
        return 1
    print("includes run one way")
    return 0


if __name__ == "__main__":
    sys.exit(main())
