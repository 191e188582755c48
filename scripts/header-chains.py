#!/usr/bin/env python3
"""Plans the header self-containment check as chains of headers.

A header compiles on its own when it compiles as the first thing of a unit. It
also does, as far as its own text is concerned, when everything the unit holds
before it is among the headers it includes itself (directly or not): its text
then sees the same declarations as alone. A chain h1, h2, ... in which each
header includes all the earlier ones is therefore one unit that checks every
member: h1 is first, and what comes before hk lies in hk's own include closure.
The unit costs about as much as its last header alone, so the chains, each
grown downwards from a header that no other includes, check every header for
much less than a unit per header.

Headers on an include cycle, and headers with an include after their first line
of code, see different text in a different order; each is checked alone.

Prints one chain per line, headers separated by blanks, earliest first. Given
a file that lists changed headers (one per line, relative to ROOT), prints only
the chains that hold a header affected by them: a changed header, or one that
includes a changed header directly or not.
Usage: header-chains.py ROOT [CHANGED]   (headers are named relative to ROOT, as -IROOT finds them)
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def project_includes(path, known):
    """The project headers a header includes, and whether one comes after code."""
    found, late, seen_code, in_comment = [], False, False, False
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            text = line.strip()
            if in_comment:
                if "*/" in text:
                    in_comment = False
                    text = text.split("*/", 1)[1].strip()
                else:
                    continue
            if text.startswith("/*") and "*/" not in text:
                in_comment = True
                continue
            m = INCLUDE.match(text)
            if m:
                if m.group(1) in known:
                    found.append(m.group(1))
                    late = late or seen_code
            elif text and not text.startswith("#") and not text.startswith("//") and not text.startswith("/*"):
                seen_code = True
    return found, late


def closures(root):
    """The headers under root, each header's include closure (cycles included)
    and the headers that must be checked alone (late includes)."""
    headers = sorted(os.path.relpath(os.path.join(d, f), root)
                     for d, _, files in os.walk(root) for f in files if f.endswith(".h"))
    known = set(headers)
    direct, alone = {}, set()
    for h in headers:
        direct[h], late = project_includes(os.path.join(root, h), known)
        if late:
            alone.add(h)
    closure = {h: set(direct[h]) for h in headers}
    changed = True
    while changed:
        changed = False
        for h in headers:
            grown = set(closure[h])
            for i in closure[h]:
                grown |= closure[i]
            if grown != closure[h]:
                closure[h] = grown
                changed = True
    return headers, closure, alone


def affected(root, changed):
    """The headers whose check a change of the given headers can alter: the
    changed headers and every header that includes one of them."""
    headers, closure, _ = closures(root)
    changed = set(changed) & set(headers)
    return {h for h in headers if h in changed or closure[h] & changed}


def plan(root):
    headers, closure, alone = closures(root)
    alone = set(alone) | {h for h in headers if h in closure[h]}  # on a cycle

    chains = [[h] for h in sorted(alone)]
    covered = set(alone)
    included = {h: 0 for h in headers}
    for h in headers:
        for i in closure[h]:
            included[i] += 1
    while len(covered) < len(headers):
        rest = [h for h in headers if h not in covered]
        # Start from the largest header that no other includes, else the largest left.
        top = max(rest, key=lambda h: (included[h] == 0, len(closure[h]), h))
        chain, current = [top], top
        covered.add(top)
        while True:
            below = [h for h in closure[current] if h not in covered]
            if not below:
                break
            current = max(below, key=lambda h: (len(closure[h]), h))
            chain.append(current)
            covered.add(current)
        chains.append(chain[::-1])
    return chains


if __name__ == "__main__":
    chains = plan(sys.argv[1])
    if len(sys.argv) > 2:
        with open(sys.argv[2], encoding="utf-8") as f:
            wanted = affected(sys.argv[1], [line.strip() for line in f if line.strip()])
        chains = [chain for chain in chains if wanted.intersection(chain)]
    for chain in chains:
        print(" ".join(chain))
