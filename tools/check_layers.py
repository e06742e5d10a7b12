#!/usr/bin/env python3
"""Checks the include graph between the engine's modules, the game and the app.

Every C++ file under platform/, game/ and app/ belongs to a module: platform/<module> for files
under platform/<module>/, otherwise game or app. A module may include headers of its own layer
and of layers below it, never above. Prints the graph (each edge with how many includes make it;
--verbose lists them) and exits 1 naming file, line and modules on an upward include, an include
of a header that does not exist, a cycle between modules or a module missing from LAYERS.
Usage: tools/check_layers.py [--root DIR] [--verbose]
"""
import argparse
import os
import re
import sys

# Lowest first. A new module gets its place here on purpose: one not listed is an error.
LAYERS = [
    "platform/core",
    "platform/data",
    "platform/input",
    "platform/store",
    "platform/net",
    "platform/ads",
    "platform/audio",
    "platform/physics",
    "platform/render",
    "platform/ui",
    "platform/anim",
    "platform/gl",
    "platform/app",
    "platform/engine",
    "game",
    "app",
]

SOURCE_ROOTS = ("platform", "game", "app")
CPP_SUFFIXES = (".cpp", ".hpp", ".h", ".cc", ".hh", ".cxx", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def module_of(rel_path):
    """The module a repository-relative path belongs to, or None outside platform/, game/, app/."""
    parts = rel_path.split("/")
    if parts[0] == "platform":
        return "platform/" + parts[1] if len(parts) > 2 else "platform"
    if parts[0] in SOURCE_ROOTS:
        return parts[0]
    return None


def source_files(root):
    found = []
    for top in SOURCE_ROOTS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(CPP_SUFFIXES):
                    found.append(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    return found


def resolve(root, including, target):
    """Where the compiler finds a quoted include: beside the including file first, then from the
    repository root (the project's include directory). None when neither exists."""
    beside = os.path.normpath(os.path.join(os.path.dirname(including), target)).replace(os.sep, "/")
    for candidate in (beside, os.path.normpath(target).replace(os.sep, "/")):
        if not candidate.startswith("../") and os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def find_cycles(edges):
    """One shortest cycle through each tangle of modules that reach one another, as a list of
    modules starting and ending at the lowest one."""
    graph = {}
    for a, b in edges:
        graph.setdefault(a, set()).add(b)
        graph.setdefault(b, set())
    index, low, stack, on_stack, tangles = {}, {}, [], set(), []

    def visit(v):  # Tarjan's strongly connected components
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph[v], key=layer_key):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = set()
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.add(w)
                if w == v:
                    break
            if len(component) > 1:
                tangles.append(component)

    for v in sorted(graph, key=layer_key):
        if v not in index:
            visit(v)
    cycles = []
    for tangle in tangles:
        start = min(tangle, key=layer_key)
        came_from, queue = {start: None}, [start]
        while queue:  # breadth first, so the way back to start is the shortest
            v = queue.pop(0)
            if start in graph[v]:
                path = [v]
                while came_from[path[-1]] is not None:
                    path.append(came_from[path[-1]])
                cycles.append((list(reversed(path)) + [start], tangle))
                break
            for w in sorted(graph[v] & tangle, key=layer_key):
                if w not in came_from:
                    came_from[w] = v
                    queue.append(w)
    return cycles


def layer_key(module):
    return (LAYERS.index(module), "") if module in LAYERS else (len(LAYERS), module)


def check(root, out, err, verbose=False):
    """Prints the graph to out and every fault to err; returns the number of faults."""
    errors = []
    edges = {}  # (from, to) -> [(file, line, header)]
    files = source_files(root)
    unknown = {}  # module -> its first file, or failing that the first file including it
    for path in files:
        if module_of(path) not in LAYERS:
            unknown.setdefault(module_of(path), path)
    for path in files:
        src = module_of(path)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, text in enumerate(f, 1):
                m = INCLUDE.match(text)
                if not m:
                    continue
                header = resolve(root, path, m.group(1))
                if header is None:
                    errors.append('%s:%d: %s includes "%s", which does not exist' % (path, number, src, m.group(1)))
                    continue
                dst = module_of(header)
                if dst is None:
                    errors.append('%s:%d: %s includes "%s", which is in no module' % (path, number, src, header))
                    continue
                if dst == src:
                    continue
                edges.setdefault((src, dst), []).append((path, number, header))
                if src in LAYERS and dst in LAYERS and LAYERS.index(dst) > LAYERS.index(src):
                    errors.append('%s:%d: %s includes "%s" of %s, a higher layer' % (path, number, src, header, dst))
                elif dst not in LAYERS:
                    unknown.setdefault(dst, path)
    for module, path in sorted(unknown.items()):
        errors.append("%s: module %s has no place in LAYERS (tools/check_layers.py)" % (path, module))
    for cycle, tangle in find_cycles(edges):
        sites = ["%s:%d" % edges[(a, b)][0][:2] for a, b in zip(cycle, cycle[1:])]
        others = sorted(tangle - set(cycle), key=layer_key)
        errors.append("cycle %s (%s)%s" % (" -> ".join(cycle), ", ".join(sites),
                                            "; also tangled in it: " + ", ".join(others) if others else ""))

    out.write("Include graph between modules (from -> to: includes):\n")
    for (a, b), sites in sorted(edges.items(), key=lambda kv: (layer_key(kv[0][0]), layer_key(kv[0][1]))):
        out.write("  %s -> %s: %d\n" % (a, b, len(sites)))
        if verbose:
            for path, number, header in sites:
                out.write("      %s:%d  %s\n" % (path, number, header))
    for e in errors:
        err.write("error: %s\n" % e)
    if errors:
        err.write("%d layering error(s)\n" % len(errors))
    return len(errors)


def main():
    parser = argparse.ArgumentParser(description="Checks the include graph between modules.")
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                        help="repository root (default: the one holding this script)")
    parser.add_argument("--verbose", action="store_true", help="list the includes behind every edge")
    args = parser.parse_args()
    return 1 if check(os.path.abspath(args.root), sys.stdout, sys.stderr, args.verbose) else 0


if __name__ == "__main__":
    sys.exit(main())
